/*
 * Maps each control type name of the menus family to its factory from menus_controls.h. The
 * mapping is filled in the body opened by VORN_CONTROL_FAMILY, which works on a table. A control
 * whose type string equals a key gets its view from that factory. A key must therefore match the
 * name the control arrives with exactly, and a type with no key gets no view from this family.
 */
#include "controls/menus/menus_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(menus)
{
    table.add("ListTile"_L1, createListTileControl);
    table.add("CupertinoListTile"_L1, createCupertinoListTileControl);
    table.add("Tabs"_L1, createTabsControl);
    table.add("TabBar"_L1, createTabBarControl);
    table.add("Tab"_L1, createTabControl);
    table.add("TabBarView"_L1, createTabBarViewControl);
    // "PopupMenuItem" has no entry here; these two views find such controls among their list
    // children by comparing the type name.
    table.add("PopupMenuButton"_L1, createPopupMenuButtonControl);
    table.add("ContextMenu"_L1, createContextMenuControl);
    table.add("Dropdown"_L1, createDropdownControl);
    table.add("DropdownM2"_L1, createDropdownM2Control);
    table.add("CupertinoSegmentedButton"_L1, createCupertinoSegmentedButtonControl);
    table.add("CupertinoSlidingSegmentedButton"_L1, createCupertinoSlidingSegmentedButtonControl);
    table.add("CupertinoPicker"_L1, createCupertinoPickerControl);
    table.add("CupertinoDatePicker"_L1, createCupertinoDatePickerControl);
    table.add("CupertinoTimerPicker"_L1, createCupertinoTimerPickerControl);
    table.add("CupertinoContextMenu"_L1, createCupertinoContextMenuControl);
    table.add("CupertinoContextMenuAction"_L1, createCupertinoContextMenuActionControl);
    table.add("MenuBar"_L1, createMenuBarControl);
    table.add("SubmenuButton"_L1, createSubmenuButtonControl);
    table.add("MenuItemButton"_L1, createMenuItemButtonControl);
}
