import QtQuick

// A picture of a context menu's content, lifted above the page while its actions show: drawn a
// little larger, with rounded corners and a soft shadow.
Item {
    id: lifted
    property url source
    property real radius: 12
    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        y: 4
        radius: lifted.radius
        color: Qt.rgba(0, 0, 0, 0.12)
    }
    Image {
        anchors.fill: parent
        source: lifted.source
        smooth: true
        fillMode: Image.Stretch
    }
    scale: 1.0
    NumberAnimation on scale { id: grow; from: 1.0; to: 1.06; duration: 200; easing.type: Easing.OutCubic; running: false }
    Component.onCompleted: grow.start()
}
