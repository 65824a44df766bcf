#pragma once

// Factories of the display family: texts.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createTextControl(ControlWidget *widget);
