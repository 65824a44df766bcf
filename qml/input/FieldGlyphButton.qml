import QtQuick

// A glyph that acts when tapped: the password reveal toggle and the clear button of the text
// fields. Fires `action` on the relay; takes no keyboard focus (the field keeps it).
Item {
    id: button
    property QtObject relay
    property string action
    property string glyph
    property string family
    property real glyphSize: 24
    property color color: "black"
    property real boxWidth: 48
    property real boxHeight: 48
    property real rightPadding: 0
    implicitWidth: boxWidth + rightPadding
    implicitHeight: boxHeight
    Text {
        x: (button.boxWidth - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        text: button.glyph
        font.family: button.family
        font.pixelSize: button.glyphSize
        color: button.color
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (button.relay) button.relay.fire(button.action)
    }
}
