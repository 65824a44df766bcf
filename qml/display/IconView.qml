import QtQuick

// One icon glyph at its size and color, with its shadows (copies of the glyph in the shadow's
// color, a blurred shadow as a few fainter copies spread round its offset),
// mirrored when the glyph asks for it in right-to-left.
Item {
    id: root
    property string glyph
    property string family
    property real size: 24
    property color color: "black"
    property bool mirrored: false
    // [{color, x, y, opacity}]
    property var shadows
    implicitWidth: size
    implicitHeight: size
    transform: Scale { xScale: root.mirrored ? -1 : 1; origin.x: root.width / 2 }

    Repeater {
        model: root.shadows
        Text {
            x: (root.width - width) / 2 + modelData.x
            y: (root.height - height) / 2 + modelData.y
            text: root.glyph
            font.family: root.family
            font.pixelSize: root.size
            color: modelData.color
            opacity: modelData.opacity
            textFormat: Text.PlainText
        }
    }
    Text {
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        text: root.glyph
        font.family: root.family
        font.pixelSize: root.size
        color: root.color
        textFormat: Text.PlainText
    }
}
