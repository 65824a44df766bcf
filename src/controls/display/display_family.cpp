#include "controls/display/display_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(display)
{
    table.add("Text"_L1, createTextControl);
}
