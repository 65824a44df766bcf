import QtQuick

// A check box: Material 3 (an 18-pixel box in a 40-pixel state layer) or iOS-style (a rounded
// 18-pixel box). The mark is a glyph of the icon font the view passes.
ToggleLook {
    id: control
    property color fillColor: "transparent"   // box while checked (or mixed)
    property color checkColor: "white"
    property color borderColor: "black"
    property real borderWidth: 2
    property real boxRadius: 2
    property real boxSize: 18
    property string checkGlyph
    property string mixedGlyph
    property string glyphFamily
    implicitWidth: cupertino ? 28 : 40
    implicitHeight: implicitWidth

    Rectangle {
        visible: !control.cupertino
        anchors.fill: parent
        radius: width / 2
        color: control.overlay
    }
    Rectangle {
        id: box
        anchors.centerIn: parent
        width: control.boxSize
        height: control.boxSize
        radius: control.boxRadius
        color: control.on || control.mixed ? control.fillColor : "transparent"
        border.width: control.on || control.mixed ? 0 : control.borderWidth
        border.color: control.borderColor
        Text {
            anchors.centerIn: parent
            visible: control.on || control.mixed
            text: control.mixed ? control.mixedGlyph : control.checkGlyph
            font.family: control.glyphFamily
            font.pixelSize: control.boxSize
            color: control.checkColor
        }
    }
    Rectangle {
        visible: control.visualFocus
        anchors.centerIn: parent
        width: control.cupertino ? box.width + 6 : parent.width
        height: width
        radius: control.cupertino ? box.radius + 3 : width / 2
        color: "transparent"
        border.width: 2
        border.color: control.focusColor
    }
}
