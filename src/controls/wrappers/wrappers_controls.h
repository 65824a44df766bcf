/*
 * Declares one factory per wrapper control type; each takes the hosting ControlWidget and returns
 * a new ControlView for it, and wrappers_family.cpp installs them by type name.
 */
#pragma once

// Factories of the wrappers family: lines, sketches and frames around one child.

#include <memory>

// Forward declarations are enough here, since only pointers and unique_ptr return types of these
// classes appear.
class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createDividerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createVerticalDividerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createPlaceholderControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSafeAreaControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCardControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSelectionAreaControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSemanticsControl(ControlWidget *widget);
std::unique_ptr<ControlView> createMergeSemanticsControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTransparentPointerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createShaderMaskControl(ControlWidget *widget);
std::unique_ptr<ControlView> createAnimatedSwitcherControl(ControlWidget *widget);
