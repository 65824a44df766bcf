import QtQuick
import QtQuick.Templates as T

// The Material 3 range slider: one track, two round thumbs, the active part between them.
// Dragging reports "change_start", "change" (with [start, end]) and "change_end".
T.RangeSlider {
    id: control
    property QtObject relay
    property int divisions: 0
    property color activeColor: "blue"
    property color inactiveColor: "lightgray"
    property color thumbColor: "blue"
    property color tickActiveColor: "white"
    property color tickInactiveColor: "gray"
    property var overlayColors: ["transparent", "transparent", "transparent", "transparent"]
    property color focusColor: "transparent"
    property color bubbleColor: "blue"
    property color bubbleTextColor: "white"
    property string startText
    property string endText
    property bool stepping: false // set by the view while it writes
    readonly property real keyStep: divisions > 0 ? (to - from) / divisions : (to - from) / 20
    stepSize: divisions > 0 ? (to - from) / divisions : 0
    snapMode: divisions > 0 ? T.RangeSlider.SnapAlways : T.RangeSlider.NoSnap
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 200
    implicitHeight: 40
    leftPadding: 20
    rightPadding: 20

    function values() { return [first.value, second.value] }
    function report(name) { if (relay) relay.fire(name, values()) }
    // Keys move the thumb that has focus (the first one unless the second was last dragged).
    property bool secondActive: false
    function step(delta, toEdge) {
        const t = secondActive ? second : first
        const lo = secondActive ? first.value : from
        const hi = secondActive ? to : second.value
        const v = toEdge !== undefined ? toEdge : Math.max(lo, Math.min(hi, t.value + delta))
        if (v === t.value)
            return
        report("change_start")
        t.value = Math.max(lo, Math.min(hi, v))
        report("change")
        report("change_end")
    }

    property bool dragging: false
    function begin() { if (!dragging) { dragging = true; report("change_start") } }
    function pressChanged(down) {
        if (down) {
            begin()
        } else if (dragging) {
            dragging = false
            report("change_end")
        }
    }
    function stepBy(direction) { step(direction * keyStep) }
    first.onPressedChanged: { secondActive = false; pressChanged(first.pressed) }
    second.onPressedChanged: { secondActive = true; pressChanged(second.pressed) }
    first.onMoved: { begin(); report("change") }
    second.onMoved: { begin(); report("change") }
    Keys.onPressed: event => {
        const k = event.key
        if (k === Qt.Key_Right || k === Qt.Key_Up) step(keyStep)
        else if (k === Qt.Key_Left || k === Qt.Key_Down) step(-keyStep)
        else if (k === Qt.Key_Home) step(0, secondActive ? first.value : from)
        else if (k === Qt.Key_End) step(0, secondActive ? to : second.value)
        else if (k === Qt.Key_Tab && !secondActive) secondActive = true
        else return
        event.accepted = true
    }

    background: Item {
        x: control.leftPadding
        y: (control.height - height) / 2
        width: control.availableWidth
        height: 4
        Rectangle { anchors.fill: parent; radius: 2; color: control.inactiveColor }
        Rectangle {
            x: parent.width * control.first.visualPosition
            width: parent.width * (control.second.visualPosition - control.first.visualPosition)
            height: parent.height
            color: control.activeColor
        }
        Repeater {
            model: control.divisions <= 0 ? 0 : control.divisions + 1
            Rectangle {
                required property int index
                readonly property real at: index / control.divisions
                width: 2; height: 2; radius: 1
                x: Math.max(0, Math.min(parent.width - 2, parent.width * at - 1))
                y: 1
                color: at >= control.first.visualPosition && at <= control.second.visualPosition
                       ? control.tickActiveColor : control.tickInactiveColor
            }
        }
    }

    component Thumb: Item {
        id: thumb
        required property QtObject node
        required property string label
        required property bool focusedThumb
        x: control.leftPadding + node.visualPosition * control.availableWidth - width / 2
        y: (control.height - height) / 2
        width: 40
        height: 40
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: !control.enabled ? "transparent" : thumb.node.pressed ? control.overlayColors[3]
                 : thumb.node.hovered ? control.overlayColors[1] : "transparent"
        }
        Rectangle {
            anchors.centerIn: parent
            width: 20; height: 20; radius: 10
            color: control.thumbColor
        }
        Rectangle {
            visible: control.visualFocus && thumb.focusedThumb
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: control.focusColor
        }
        Rectangle {
            visible: thumb.label.length > 0 && thumb.node.pressed
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 4
            width: Math.max(28, text.implicitWidth + 16)
            height: 28
            radius: 14
            color: control.bubbleColor
            Text {
                id: text
                anchors.centerIn: parent
                text: thumb.label
                color: control.bubbleTextColor
                font.pixelSize: 12
            }
        }
    }
    first.handle: Thumb { node: control.first; label: control.startText; focusedThumb: !control.secondActive }
    second.handle: Thumb { node: control.second; label: control.endText; focusedThumb: control.secondActive }
}
