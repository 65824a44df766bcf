#include "controls/menus/menus_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(menus)
{
    table.add("ListTile"_L1, createListTileControl);
    table.add("CupertinoListTile"_L1, createCupertinoListTileControl);
}
