#pragma once

// Factories of the tables family: Material data tables.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createDataTableControl(ControlWidget *widget);
