import QtQuick

// The surface of a data table row (or of its heading): the row color of the interaction state,
// the line above it, and the pointer: a click selects ("select"), a long press reports
// ("long_press"); Enter and Space select a focused row.
Item {
    id: row
    property QtObject relay
    property color color: "transparent"
    property color hoverColor: color
    property color pressedColor: color
    property color focusColor: color
    property color lineColor: "transparent"
    property real lineWidth: 0
    property bool selectable: false
    property bool longPressable: false
    readonly property bool interactive: enabled && (selectable || longPressable)
    activeFocusOnTab: interactive
    Accessible.role: Accessible.Row

    Rectangle {
        anchors.fill: parent
        color: !row.interactive ? row.color
             : tap.pressed ? row.pressedColor
             : row.activeFocus ? row.focusColor
             : hover.hovered ? row.hoverColor : row.color
    }
    Rectangle {
        width: parent.width
        height: row.lineWidth
        color: row.lineColor
        visible: row.lineWidth > 0
    }
    HoverHandler {
        id: hover
        enabled: row.interactive
        cursorShape: row.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        id: tap
        enabled: row.interactive
        onTapped: if (row.selectable && row.relay) row.relay.fire("select")
        onLongPressed: if (row.longPressable && row.relay) row.relay.fire("long_press")
    }
    Keys.onReturnPressed: if (selectable && relay) relay.fire("select")
    Keys.onEnterPressed: if (selectable && relay) relay.fire("select")
    Keys.onSpacePressed: if (selectable && relay) relay.fire("select")
}
