import QtQuick

// The raised surface of a menu: a rounded box in the menu color over a soft shadow of its
// elevation. The entries are laid out by the view on top.
Item {
    id: surface
    property color color: "white"
    property color shadowColor: "black"
    property real elevation: 3
    property real radius: 4
    property color borderColor: "transparent"
    property real borderWidth: 0
    Repeater {
        model: 3
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * surface.elevation / 2
            x: -spread / 2
            y: -spread / 4 + surface.elevation / 2
            width: surface.width + spread
            height: surface.height + spread
            radius: surface.radius + spread / 2
            color: surface.shadowColor
            opacity: surface.elevation > 0 ? 0.06 : 0
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: surface.color
        border.color: surface.borderColor
        border.width: surface.borderWidth
    }
}
