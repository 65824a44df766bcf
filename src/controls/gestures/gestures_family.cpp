#include "controls/gestures/gestures_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(gestures)
{
    table.add("GestureDetector"_L1, createGestureDetectorControl);
}
