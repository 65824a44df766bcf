import QtQuick
import QtQuick.Shapes

// A layout sketch: the box's outline and both its diagonals.
Shape {
    id: root
    property color color: "#455A64"
    property real strokeWidth: 2
    ShapePath {
        strokeColor: root.color
        strokeWidth: root.strokeWidth
        fillColor: "transparent"
        startX: root.strokeWidth / 2; startY: root.strokeWidth / 2
        PathLine { x: root.width - root.strokeWidth / 2; y: root.strokeWidth / 2 }
        PathLine { x: root.width - root.strokeWidth / 2; y: root.height - root.strokeWidth / 2 }
        PathLine { x: root.strokeWidth / 2; y: root.height - root.strokeWidth / 2 }
        PathLine { x: root.strokeWidth / 2; y: root.strokeWidth / 2 }
        PathLine { x: root.width - root.strokeWidth / 2; y: root.height - root.strokeWidth / 2 }
        PathMove { x: root.width - root.strokeWidth / 2; y: root.strokeWidth / 2 }
        PathLine { x: root.strokeWidth / 2; y: root.height - root.strokeWidth / 2 }
    }
}
