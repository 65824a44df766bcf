import QtQuick

// A soft drop shadow: translucent rounded boxes, each a little larger than the last.
Item {
    id: root
    property color color: "black"
    property real blur: 0
    property real spread: 0
    property point offset: Qt.point(0, 0)
    property real radius: 0
    Repeater {
        model: 4
        Rectangle {
            readonly property real grow: root.spread + root.blur * (index + 1) / 8
            x: root.offset.x - grow
            y: root.offset.y - grow
            width: root.width + 2 * grow
            height: root.height + 2 * grow
            radius: root.radius + grow
            color: root.color
            opacity: 0.3 / (index + 1)
        }
    }
}
