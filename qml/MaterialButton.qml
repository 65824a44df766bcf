import QtQuick
import QtQuick.Templates as T

// The behaviour and background of a Material 3 button. The label is laid out by the view on
// top of it, so this draws only the container, the outline and the state layer.
T.Button {
    id: control
    property QtObject relay
    property color containerColor: "transparent"
    property color contentColor: "black"
    property color outlineColor: "transparent"
    property real elevation: 0
    property color shadowColor: "black"
    property bool longPressReports: false
    property bool hoverReports: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    onClicked: if (relay) relay.fire("click")
    onPressAndHold: if (longPressReports && relay) relay.fire("long_press")
    onHoveredChanged: if (hoverReports && relay) relay.fire("hover", hovered)
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")

    background: Item {
        Rectangle {
            visible: control.elevation > 0 && control.enabled
            x: 0
            y: control.elevation
            width: parent.width
            height: parent.height
            radius: height / 2
            color: control.shadowColor
            opacity: 0.18
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.containerColor
            border.color: control.outlineColor
            border.width: control.outlineColor.a > 0 ? 1 : 0
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: control.contentColor
                opacity: !control.enabled ? 0 : control.down ? 0.12 : (control.hovered || control.visualFocus) ? 0.08 : 0
            }
        }
    }
}
