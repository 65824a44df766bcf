import QtQuick

// The fill, border and corners of a box.
Rectangle {
    property bool circle: false
    property real cornerRadius: 0
    radius: circle ? Math.min(width, height) / 2 : cornerRadius
    color: "transparent"
    border.width: 0
}
