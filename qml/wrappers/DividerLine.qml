import QtQuick

// A line across a divider's box: centred in the box's cross extent, inset at its ends.
Item {
    id: root
    property bool vertical: false
    property real extent: 16
    property real thickness: 1
    property real leadingIndent: 0
    property real trailingIndent: 0
    property real radius: 0
    property color color: "grey"
    implicitWidth: vertical ? extent : 0
    implicitHeight: vertical ? 0 : extent
    Rectangle {
        x: root.vertical ? (root.width - width) / 2 : root.leadingIndent
        y: root.vertical ? root.leadingIndent : (root.height - height) / 2
        width: root.vertical ? root.thickness : Math.max(0, root.width - root.leadingIndent - root.trailingIndent)
        height: root.vertical ? Math.max(0, root.height - root.leadingIndent - root.trailingIndent) : root.thickness
        radius: root.radius
        color: root.color
    }
}
