import QtQuick

// The default drag handle of a reorderable list item: two short bars, darker while dragging,
// ringed while it holds the keyboard focus (Ctrl+arrows move the item then).
Item {
    id: root
    property color color: "#49454f"
    property bool active: false
    property bool focused: false
    implicitWidth: 40
    implicitHeight: 24
    Column {
        anchors.centerIn: parent
        spacing: 4
        Repeater {
            model: 2
            Rectangle { width: 18; height: 2; radius: 1; color: root.color; opacity: root.active ? 1 : 0.7 }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 32
        height: 24
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: root.color
        visible: root.focused
    }
}
