import QtQuick
import QtQuick.Templates as T

// Shows a tooltip after the pointer rests on the area for `delay` milliseconds.
Item {
    id: root
    property string text
    property int delay: 800
    property color color: "#616161"
    property color textColor: "white"

    HoverHandler { id: hover }

    T.ToolTip {
        id: tip
        parent: root
        visible: hover.hovered && root.text.length > 0
        delay: root.delay
        text: root.text
        y: root.height + 4
        padding: 6
        contentItem: Text {
            text: tip.text
            color: root.textColor
            font.pixelSize: 12
        }
        background: Rectangle {
            radius: 4
            color: root.color
        }
    }
}
