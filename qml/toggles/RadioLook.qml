import QtQuick
import QtQuick.Templates as T

// A radio: Material 3 (a 20-pixel ring with a 10-pixel dot in a 40-pixel state layer) or
// iOS-style (an 18-pixel disc with a white centre, or a check mark in the check-mark style).
// Input and state as in ToggleLook; a radio template, so that accessibility reads a radio.
T.RadioButton {
    id: control
    property QtObject relay
    property bool cupertino: false
    property bool on: false
    property bool mixed: false
    property bool animate: false // set by the view once the first values are in
    // State layers as [normal, hovered, focused, pressed].
    property var overlayColors: ["transparent", "transparent", "transparent", "transparent"]
    property color focusColor: "transparent"
    readonly property color overlay: !enabled || overlayColors.length < 4 ? "transparent"
        : down ? overlayColors[3] : visualFocus ? overlayColors[2] : hovered ? overlayColors[1] : overlayColors[0]
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    autoExclusive: false
    onOnChanged: checked = on
    padding: 0
    background: null
    contentItem: null

    onClicked: {
        if (relay)
            relay.fire("click")
        checked = on
    }
    Keys.onReturnPressed: if (relay) relay.fire("click")
    Keys.onEnterPressed: if (relay) relay.fire("click")
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")
    property color activeColor: "blue"        // ring and dot while selected
    property color inactiveColor: "gray"      // ring while not selected
    property color innerColor: "white"        // iOS-style: the centre of the selected disc
    property color fillColor: "transparent"   // iOS-style: the disc while not selected
    property bool checkmarkStyle: false
    property string checkGlyph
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
        id: ring
        visible: !control.checkmarkStyle
        anchors.centerIn: parent
        width: control.cupertino ? 18 : 20
        height: width
        radius: width / 2
        color: control.cupertino ? (control.on ? control.activeColor : control.fillColor) : "transparent"
        border.width: control.cupertino ? (control.on ? 0 : 1) : 2
        border.color: control.on ? control.activeColor : control.inactiveColor
        Rectangle {
            anchors.centerIn: parent
            visible: control.on
            width: control.cupertino ? 7 : 10
            height: width
            radius: width / 2
            color: control.cupertino ? control.innerColor : control.activeColor
        }
    }
    Text {
        anchors.centerIn: parent
        visible: control.checkmarkStyle && control.on
        text: control.checkGlyph
        font.family: control.glyphFamily
        font.pixelSize: 20
        color: control.activeColor
    }
    Rectangle {
        visible: control.visualFocus
        anchors.centerIn: parent
        width: control.cupertino ? 24 : parent.width
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: control.focusColor
    }
}
