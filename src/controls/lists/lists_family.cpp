/*
 * Registers the four list control types under their type names, each with the factory that builds
 * its view.
 */
#include "controls/lists/lists_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(lists)
{
    table.add("ListView"_L1, createListViewControl);
    table.add("GridView"_L1, createGridViewControl);
    table.add("ReorderableListView"_L1, createReorderableListViewControl);
    table.add("ReorderableDragHandle"_L1, createReorderableDragHandleControl);
}
