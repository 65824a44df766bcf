#pragma once

// Factories of the button family: the Material buttons, the icon buttons, the floating action
// button, the iOS-style button, the chip and the segmented button.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createIconButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createFloatingActionButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createChipControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSegmentedButtonControl(ControlWidget *widget);
