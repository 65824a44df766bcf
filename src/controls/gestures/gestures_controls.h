/*
 * Declares one factory per gesture control type. Each factory takes the widget being built and
 * returns a new view owned by the caller, so a family table can map type names to these functions.
 */
#pragma once

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createGestureDetectorControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDraggableControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDragTargetControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDismissibleControl(ControlWidget *widget);
std::unique_ptr<ControlView> createInteractiveViewerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createKeyboardListenerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createWindowDragAreaControl(ControlWidget *widget);
std::unique_ptr<ControlView> createScreenshotControl(ControlWidget *widget);
