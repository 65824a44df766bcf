#pragma once

// Factories of the expansion family: tiles that open to show children, lists of panels.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createExpansionTileControl(ControlWidget *widget);
std::unique_ptr<ControlView> createExpansionPanelListControl(ControlWidget *widget);
