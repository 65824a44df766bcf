import QtQuick

// The outline of a segmented button's group (a stadium) and the lines between its segments.
Rectangle {
    property color lineColor: "transparent"
    property real lineWidth: 0
    property real cornerRadius: 0 // negative: a stadium
    radius: cornerRadius < 0 ? Math.min(width, height) / 2 : cornerRadius
    color: "transparent"
    border.color: lineColor
    border.width: lineWidth
}
