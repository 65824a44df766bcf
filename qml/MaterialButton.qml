import QtQuick
import QtQuick.Templates as T

// The behaviour and container of a Material 3 button: one rounded box whose color carries the
// state layer (hover 8 %, press 12 % of the content color). The label is laid out by the view
// on top of it; an elevation shadow, when there is one, is a separate item below.
T.Button {
    id: control
    property QtObject relay
    property color containerColor: "transparent"
    property color contentColor: "black"
    property color outlineColor: "transparent"
    property bool longPressReports: false
    property bool hoverReports: false
    readonly property real stateOpacity: !enabled ? 0 : down ? 0.12 : (hovered || visualFocus) ? 0.08 : 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    onClicked: if (relay) relay.fire("click")
    onPressAndHold: if (longPressReports && relay) relay.fire("long_press")
    onHoveredChanged: if (hoverReports && relay) relay.fire("hover", hovered)
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")

    background: Rectangle {
        radius: height / 2
        border.color: control.outlineColor
        border.width: control.outlineColor.a > 0 ? 1 : 0
        color: control.stateOpacity === 0 ? control.containerColor
             : control.containerColor.a === 0 ? Qt.rgba(control.contentColor.r, control.contentColor.g, control.contentColor.b, control.stateOpacity)
             : Qt.tint(control.containerColor, Qt.rgba(control.contentColor.r, control.contentColor.g, control.contentColor.b, control.stateOpacity))
    }
}
