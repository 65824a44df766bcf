/*
 * Registers the five layout control names, Column, Row, Stack, Container and ResponsiveRow, each
 * with the factory that builds its view.
 */
#include "controls/layout/layout_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(layout)
{
    table.add("Column"_L1, createColumnControl);
    table.add("Row"_L1, createRowControl);
    table.add("Stack"_L1, createStackControl);
    table.add("Container"_L1, createContainerControl);
    table.add("ResponsiveRow"_L1, createResponsiveRowControl);
}
