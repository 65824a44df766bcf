/*
 * Registers each display factory under the control type name it serves, so, for example, a control
 * of type "Icon" gets its view from createIconControl.
 */
#include "controls/display/display_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(display)
{
    table.add("Text"_L1, createTextControl);
    table.add("Icon"_L1, createIconControl);
    table.add("Image"_L1, createImageControl);
    table.add("CircleAvatar"_L1, createCircleAvatarControl);
    table.add("ProgressBar"_L1, createProgressBarControl);
    table.add("ProgressRing"_L1, createProgressRingControl);
    table.add("CupertinoActivityIndicator"_L1, createCupertinoActivityIndicatorControl);
    table.add("Shimmer"_L1, createShimmerControl);
}
