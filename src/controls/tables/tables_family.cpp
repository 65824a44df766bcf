/*
 * Registers createDataTableControl as the "DataTable" control of this family.
 */
#include "controls/tables/tables_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(tables)
{
    table.add("DataTable"_L1, createDataTableControl);
}
