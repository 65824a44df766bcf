import QtQuick

// Fills its parent and tells the relay when the pointer comes over it ("hover") and leaves
// ("unhover"), passively: what lies under it still gets the pointer.
Item {
    property QtObject relay
    anchors.fill: parent
    HoverHandler {
        onHoveredChanged: if (parent.relay) parent.relay.fire(hovered ? "hover" : "unhover")
    }
}
