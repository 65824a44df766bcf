#pragma once

// Factories of the layout family: flex lines, stacks, containers and responsive rows.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createColumnControl(ControlWidget *widget);
std::unique_ptr<ControlView> createRowControl(ControlWidget *widget);
std::unique_ptr<ControlView> createStackControl(ControlWidget *widget);
std::unique_ptr<ControlView> createContainerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createResponsiveRowControl(ControlWidget *widget);
