/*
 * Registers the four page-family control type names with their factory functions, so each name
 * builds its own control.
 */
#include "controls/page/page_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(page)
{
    table.add("Page"_L1, createPageControl);
    table.add("View"_L1, createViewControl);
    table.add("Pagelet"_L1, createPageletControl);
    table.add("VornApp"_L1, createVornAppControl);
}
