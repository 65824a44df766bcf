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
    property real outlineWidth: 1
    // Per-state container colors and state layers; the view sets every one (plain values, no
    // bindings: a write from C++ does not replace a binding).
    property color hoveredContainerColor: "transparent"
    property color pressedContainerColor: "transparent"
    property color focusedContainerColor: "transparent"
    property color hoveredOverlay: "transparent"
    property color pressedOverlay: "transparent"
    property color focusedOverlay: "transparent"
    property bool longPressReports: false
    property bool hoverReports: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    onClicked: if (relay) relay.fire("click")
    onPressAndHold: if (longPressReports && relay) relay.fire("long_press")
    onHoveredChanged: if (hoverReports && relay) relay.fire("hover", hovered)
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")

    background: Rectangle {
        radius: height / 2
        border.color: control.outlineColor
        border.width: control.outlineColor.a > 0 ? control.outlineWidth : 0
        // The container of the current state with its state layer on top.
        color: {
            const c = control
            const base = !c.enabled ? c.containerColor : c.down ? c.pressedContainerColor
                       : c.hovered ? c.hoveredContainerColor : c.visualFocus ? c.focusedContainerColor : c.containerColor
            const layer = !c.enabled ? null : c.down ? c.pressedOverlay
                        : c.hovered ? c.hoveredOverlay : c.visualFocus ? c.focusedOverlay : null
            if (!layer || layer.a === 0)
                return base
            return base.a === 0 ? layer : Qt.tint(base, layer)
        }
    }
}
