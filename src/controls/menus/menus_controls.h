/*
 * Declares one factory per control type of the menus family. Each factory takes the ControlWidget
 * that hosts a control and returns a new ControlView that the caller owns. A caller only ever
 * holds the ControlView base, so a view's class can stay inside its own file, as the popup menu
 * views do in an unnamed namespace. A new control needs three things: a declaration here, a
 * definition in its own file, and an entry in the family's name table.
 */
#pragma once

// Factories of the tabs, menus, pickers and list tiles.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createListTileControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoListTileControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTabsControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTabBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTabControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTabBarViewControl(ControlWidget *widget);
// Both are defined in popup_menu_controls.cpp, where their views share one base class that builds
// and opens a MenuPopup.
std::unique_ptr<ControlView> createPopupMenuButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createContextMenuControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDropdownControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDropdownM2Control(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoSegmentedButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoSlidingSegmentedButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoPickerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoDatePickerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoTimerPickerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoContextMenuControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoContextMenuActionControl(ControlWidget *widget);
std::unique_ptr<ControlView> createMenuBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSubmenuButtonControl(ControlWidget *widget);
std::unique_ptr<ControlView> createMenuItemButtonControl(ControlWidget *widget);
