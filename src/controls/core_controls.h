/*
 * Declares factories that each build the ControlView for one kind of control around a given
 * ControlWidget and return it as a unique_ptr, so the caller owns the new view. Forward
 * declarations are enough here, which keeps the view classes themselves out of this header.
 */
#pragma once

// Factories of the view implementations written so far, used by the core extension's table.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createPageControl(ControlWidget *widget);
std::unique_ptr<ControlView> createViewControl(ControlWidget *widget);
std::unique_ptr<ControlView> createColumnControl(ControlWidget *widget);
std::unique_ptr<ControlView> createRowControl(ControlWidget *widget);
std::unique_ptr<ControlView> createStackControl(ControlWidget *widget);
std::unique_ptr<ControlView> createContainerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTextControl(ControlWidget *widget);
std::unique_ptr<ControlView> createButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createVornAppControl(ControlWidget *widget);
