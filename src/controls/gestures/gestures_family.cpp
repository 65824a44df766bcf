/*
 * Registers each gesture control type name with its factory in the family's table, so building a
 * control of that type calls the matching create function declared in gestures_controls.h.
 */
#include "controls/gestures/gestures_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(gestures)
{
    table.add("GestureDetector"_L1, createGestureDetectorControl);
    table.add("Draggable"_L1, createDraggableControl);
    table.add("DragTarget"_L1, createDragTargetControl);
    table.add("Dismissible"_L1, createDismissibleControl);
    table.add("InteractiveViewer"_L1, createInteractiveViewerControl);
    table.add("KeyboardListener"_L1, createKeyboardListenerControl);
    table.add("WindowDragArea"_L1, createWindowDragAreaControl);
    table.add("Screenshot"_L1, createScreenshotControl);
}
