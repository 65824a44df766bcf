#pragma once

// Factories of the tabs, menus, pickers and list tiles.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createListTileControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoListTileControl(ControlWidget *widget);
