#pragma once

// Factories of the layout family: flex lines, stacks and containers.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createColumnControl(ControlWidget *widget);
std::unique_ptr<ControlView> createRowControl(ControlWidget *widget);
std::unique_ptr<ControlView> createStackControl(ControlWidget *widget);
std::unique_ptr<ControlView> createContainerControl(ControlWidget *widget);
