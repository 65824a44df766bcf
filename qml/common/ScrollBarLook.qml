import QtQuick
import QtQuick.Templates as T

// The scroll bar of a scroll area: a thin rounded thumb in the on-surface color that shows while
// the area scrolls or the pointer is over it (or always), and widens under the pointer. Dragging
// the thumb or pressing the track reports the new position through the relay.
T.ScrollBar {
    id: bar
    property QtObject relay
    property bool verticalBar: true
    property bool alwaysOn: false
    property bool scrolling: false
    property real thickness: 10
    property color thumbColor: "#49454f"
    readonly property bool shown: alwaysOn || scrolling || hovered || pressed

    orientation: verticalBar ? Qt.Vertical : Qt.Horizontal
    policy: T.ScrollBar.AlwaysOn
    minimumSize: 0.05
    hoverEnabled: true
    padding: hovered || pressed ? 1 : 3
    visible: thickness > 0 && size < 1
    implicitWidth: verticalBar ? thickness : 0
    implicitHeight: verticalBar ? 0 : thickness

    onPositionChanged: if (pressed && relay) relay.fire("moved", position)

    contentItem: Rectangle {
        radius: Math.min(width, height) / 2
        color: bar.thumbColor
        opacity: !bar.shown ? 0 : bar.pressed ? 0.75 : bar.hovered ? 0.6 : 0.45
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
