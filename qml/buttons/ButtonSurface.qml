import QtQuick
import QtQuick.Templates as T

// The pressable surface of the icon buttons, floating action buttons, iOS-style buttons, chips
// and segments: a rounded box whose color carries the state layer of the current interaction
// state, an optional outline and shadow, and a focus ring on keyboard focus only. The content is
// laid out by the view on top of it. Input goes to the view through the relay: "click",
// "long_press", "hover" (true/false), "focus", "blur".
T.Button {
    id: control
    property QtObject relay
    property color containerColor: "transparent"
    // State layers as [normal, hovered, focused, pressed].
    property var overlayColors: ["transparent", "transparent", "transparent", "transparent"]
    property color outlineColor: "transparent"
    property real outlineWidth: 0
    property real radius: -1           // negative: half the height (a stadium)
    // Corners drawn square (segments inside a group): 1 top-left, 2 top-right, 4 bottom-left,
    // 8 bottom-right.
    property int squareCorners: 0
    property real elevation: 0
    property color shadowColor: "black"
    property color focusColor: "transparent"
    property real pressedOpacity: 1    // iOS-style: content and surface fade while pressed
    property QtObject fadeTarget       // the content item the view laid out on top
    property bool on: false            // selected (toggle buttons, chips, segments)
    property bool hoverReports: false
    property bool longPressReports: false
    readonly property real cornerRadius: radius < 0 ? height / 2 : Math.min(radius, height / 2, width / 2)
    readonly property color overlay: !enabled || overlayColors.length < 4 ? "transparent"
        : down ? overlayColors[3] : visualFocus ? overlayColors[2] : hovered ? overlayColors[1] : overlayColors[0]
    readonly property color fill: overlay.a === 0 ? containerColor
        : containerColor.a === 0 ? overlay : Qt.tint(containerColor, overlay)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    opacity: down ? pressedOpacity : 1
    // A checkable template flips "checked" by itself on a click; the view decides: it is put
    // back to "on" (what accessibility reads as checked) after every click.
    onOnChanged: checked = on
    onDownChanged: if (fadeTarget) fadeTarget.opacity = down ? pressedOpacity : 1

    onClicked: {
        if (relay)
            relay.fire("click")
        checked = on
    }
    Keys.onReturnPressed: if (relay) relay.fire("click")
    Keys.onEnterPressed: if (relay) relay.fire("click")
    onPressAndHold: if (longPressReports && relay) relay.fire("long_press")
    onHoveredChanged: if (hoverReports && relay) relay.fire("hover", hovered)
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")

    contentItem: null
    background: Item {
        Rectangle {
            visible: control.elevation > 0
            anchors.fill: parent
            anchors.topMargin: control.elevation / 2
            anchors.bottomMargin: -control.elevation
            anchors.leftMargin: -control.elevation / 4
            anchors.rightMargin: -control.elevation / 4
            radius: control.cornerRadius + control.elevation / 2
            color: control.shadowColor
            opacity: 0.16
        }
        Rectangle {
            anchors.fill: parent
            radius: control.cornerRadius
            color: control.fill
            border.width: control.outlineWidth
            border.color: control.outlineColor
        }
        Repeater {
            model: 4
            Rectangle {
                required property int index
                visible: (control.squareCorners & (1 << index)) !== 0
                width: control.cornerRadius
                height: control.cornerRadius
                x: index % 2 === 0 ? 0 : parent.width - width
                y: index < 2 ? 0 : parent.height - height
                color: control.fill
            }
        }
        Rectangle {
            visible: control.visualFocus
            anchors.fill: parent
            anchors.margins: -3
            radius: control.cornerRadius + 3
            color: "transparent"
            border.width: 2
            border.color: control.focusColor
        }
    }
}
