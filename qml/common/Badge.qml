import QtQuick

Rectangle {
    id: root
    property string text
    property color textColor: "white"
    property real smallSize: 6
    property real largeSize: 16
    implicitHeight: text.length > 0 ? largeSize : smallSize
    implicitWidth: text.length > 0 ? Math.max(largeSize, label.implicitWidth + 8) : smallSize
    radius: height / 2
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.textColor
        font.pixelSize: 11
    }
}
