#pragma once

// Factories of the toggles: check boxes, radios and their group, switches and sliders, in their
// Material and iOS-style looks, and the adaptive views that pick between the two.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createCheckboxControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoCheckboxControl(ControlWidget *widget);
std::unique_ptr<ControlView> createRadioGroupControl(ControlWidget *widget);
std::unique_ptr<ControlView> createRadioControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoRadioControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSwitchControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoSwitchControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSliderControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoSliderControl(ControlWidget *widget);
std::unique_ptr<ControlView> createRangeSliderControl(ControlWidget *widget);
