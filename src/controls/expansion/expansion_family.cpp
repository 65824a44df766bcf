/*
 * Registers both expansion controls by name with the factories that create their views.
 */
#include "controls/expansion/expansion_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(expansion)
{
    table.add("ExpansionTile"_L1, createExpansionTileControl);
    table.add("ExpansionPanelList"_L1, createExpansionPanelListControl);
}
