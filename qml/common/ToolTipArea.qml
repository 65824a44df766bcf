import QtQuick
import QtQuick.Templates as T

// Shows a tooltip after the pointer rests on the area for `delay` milliseconds.
Item {
    id: root
    property string text
    property int delay: 800
    property int timeout: -1
    property color color: "#616161"
    property real radius: 4
    property color textColor: "white"
    property font textFont: Qt.font({ pixelSize: 12 })
    property int textAlignment: Text.AlignLeft
    property real padding: 6
    property bool preferBelow: true
    property real verticalOffset: 24
    readonly property alias shown: tip.visible

    HoverHandler { id: hover }

    T.ToolTip {
        id: tip
        parent: root
        visible: hover.hovered && root.text.length > 0
        delay: root.delay
        timeout: root.timeout
        text: root.text
        padding: root.padding
        x: (root.width - width) / 2
        // Centred on the area, vertical offset from its centre, below unless asked otherwise.
        y: root.preferBelow ? root.height / 2 + root.verticalOffset
                            : root.height / 2 - root.verticalOffset - height
        contentItem: Text {
            text: tip.text
            color: root.textColor
            font: root.textFont
            horizontalAlignment: root.textAlignment
        }
        background: Rectangle {
            radius: root.radius
            color: root.color
        }
    }
}
