import QtQuick

// The default drag handle of a reorderable list item: two short bars, darker while dragging.
Item {
    id: root
    property color color: "#49454f"
    property bool active: false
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
}
