import QtQuick

// The dimmed page under an open drawer; a press anywhere on it closes the drawer.
Rectangle {
    property QtObject relay
    color: "black"
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: if (parent.relay) parent.relay.fire("tap")
        onWheel: wheel.accepted = true
    }
}
