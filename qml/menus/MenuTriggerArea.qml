import QtQuick

// Watches the pointer over a context menu's content without taking it from the content: a press
// of one of downButtons reports "down", a long press of one of longPressButtons (or a long touch,
// as the primary button) reports "long_press"; both with "buttons", "x" and "y".
Item {
    id: area
    property QtObject relay
    property int downButtons: Qt.RightButton | Qt.MiddleButton
    property int longPressButtons: 0
    property int heldButtons: 0

    PointHandler {
        enabled: area.downButtons !== 0
        acceptedButtons: area.downButtons
        onActiveChanged: if (active && area.relay)
            area.relay.fire("down", { "buttons": point.pressedButtons, "x": point.position.x, "y": point.position.y })
    }
    TapHandler {
        enabled: area.longPressButtons !== 0
        acceptedButtons: area.longPressButtons
        onPressedChanged: if (pressed) area.heldButtons = point.pressedButtons || Qt.LeftButton
        onLongPressed: if (area.relay)
            area.relay.fire("long_press", { "buttons": area.heldButtons, "x": point.position.x, "y": point.position.y })
    }
}
