import QtQuick

// An item that only carries accessibility (name, role, states, actions) for what lies under it:
// a picture, or the content of a semantics wrapper. Draws nothing and takes no input.
Item {
    anchors.fill: parent
}
