import QtQuick
import QtQuick.Templates as T

// A button of the pickers: a text on a pill (Cancel, OK) or a glyph on a circle (entry-mode
// switch, month steps), with a state layer for hover, focus and press. Return presses it, as
// Space does.
T.AbstractButton {
    id: button
    property color color: "blue"
    property string glyph
    property string glyphFont
    property string fontFamily
    readonly property bool round: glyph !== ""
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: round ? 40 : Math.max(48, label.implicitWidth + 24)
    implicitHeight: 40
    opacity: enabled ? 1 : 0.38
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: height / 2
        color: button.color
        opacity: button.pressed ? 0.12 : (button.hovered || button.visualFocus) ? 0.08 : 0
    }
    contentItem: Text {
        id: label
        text: button.round ? button.glyph : button.text
        font.family: button.round ? button.glyphFont : button.fontFamily
        font.pixelSize: button.round ? 24 : 14
        font.weight: button.round ? Font.Normal : Font.Medium
        color: button.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
