#pragma once

// Factories of the button family: the Material buttons and the adaptive button.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createButtonControl(ControlWidget *widget);
