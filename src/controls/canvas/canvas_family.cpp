/*
 * Registers the Canvas control type name with its view factory.
 */
#include "controls/canvas/canvas_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(canvas)
{
    table.add("Canvas"_L1, createCanvasControl);
}
