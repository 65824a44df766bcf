import QtQuick

// Pointer input of an interactive box: taps, long presses and hover, reported to the view.
MouseArea {
    property QtObject relay
    property bool clickable: false
    property bool longPressable: false
    property bool hoverReports: false
    hoverEnabled: hoverReports
    cursorShape: clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
    onClicked: if (clickable && relay) relay.fire("click")
    onPressed: mouse => { if (relay) relay.fire("tap_down", Qt.point(mouse.x, mouse.y)) }
    onPressAndHold: if (longPressable && relay) relay.fire("long_press")
    onEntered: if (hoverReports && relay) relay.fire("hover", true)
    onExited: if (hoverReports && relay) relay.fire("hover", false)
}
