/*
 * Declares one factory per input control; each takes the ControlWidget the control belongs to and
 * returns a ControlView that the caller owns.
 */
#pragma once

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createTextFieldControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoTextFieldControl(ControlWidget *widget);
std::unique_ptr<ControlView> createAutofillGroupControl(ControlWidget *widget);
std::unique_ptr<ControlView> createAutoCompleteControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSearchBarControl(ControlWidget *widget);
