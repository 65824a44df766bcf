import QtQuick

// The ring around a ReorderableDragHandle that holds the keyboard focus (Ctrl+arrows then move
// its item), just outside the handle's content.
Rectangle {
    property color ringColor: "#625b71"
    anchors.fill: parent
    anchors.margins: -3
    z: 1
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: ringColor
}
