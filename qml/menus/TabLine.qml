import QtQuick

// A flat line of the tab bar: the indicator under the selected tab and the divider under the bar.
// Only the top corners of the indicator are rounded (squareBottom).
Item {
    id: line
    property color color: "transparent"
    property real radius: 0
    property bool squareBottom: false
    clip: true
    Rectangle {
        width: parent.width
        height: parent.height + (line.squareBottom ? line.radius : 0)
        radius: line.radius
        color: line.color
    }
}
