import QtQuick

// The divider entry of a menu: a line across the middle of 16 pixels.
Item {
    property color color: "#cac4d0"
    implicitWidth: 112
    implicitHeight: 16
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: parent.color
    }
}
