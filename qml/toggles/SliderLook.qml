import QtQuick
import QtQuick.Templates as T

// A slider: Material 3 (4-pixel track, 20-pixel round thumb with a state layer, tick marks for
// divisions, a value bubble while dragging; with "year2023" a 16-pixel track and a bar thumb)
// or iOS-style (4-pixel track, white 28-pixel thumb with a shadow). Dragging and keys report
// "change_start", "change" and "change_end" with the value; the view writes the value back.
T.Slider {
    id: control
    property QtObject relay
    property bool cupertino: false
    property bool year2023: false
    property int divisions: 0
    property color activeColor: "blue"
    property color inactiveColor: "lightgray"
    property color thumbColor: "blue"
    property color secondaryColor: "transparent"
    property real secondaryValue: NaN
    property color tickActiveColor: "white"
    property color tickInactiveColor: "gray"
    property var overlayColors: ["transparent", "transparent", "transparent", "transparent"]
    property color focusColor: "transparent"
    property color bubbleColor: "blue"
    property color bubbleTextColor: "white"
    property string bubbleText
    property bool tapToSlide: true
    property bool slideOnTrack: true
    // What the accessibility bridge reads.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    readonly property real keyStep: divisions > 0 ? (to - from) / divisions : (to - from) / 20
    readonly property color overlay: !enabled ? "transparent" : pressed ? overlayColors[3]
        : visualFocus ? overlayColors[2] : hovered ? overlayColors[1] : overlayColors[0]
    readonly property real trackHeight: year2023 ? 16 : 4
    stepSize: divisions > 0 ? (to - from) / divisions : 0
    snapMode: divisions > 0 ? T.Slider.SnapAlways : T.Slider.NoSnap
    live: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 200
    implicitHeight: cupertino ? 44 : year2023 ? 44 : 40
    padding: cupertino ? 14 : 20
    topPadding: 0
    bottomPadding: 0

    function fraction(v) { return to === from ? 0 : Math.max(0, Math.min(1, (v - from) / (to - from))) }
    function report(name) { if (relay) relay.fire(name, value) }
    // The value the view last set; a value written from outside (an assistive tool) is reported
    // like a key step.
    property real committed: NaN
    property bool stepping: false
    function step(target) {
        const v = Math.max(Math.min(from, to), Math.min(Math.max(from, to), target))
        if (v === value)
            return
        stepping = true
        report("change_start")
        value = v
        report("change")
        report("change_end")
        stepping = false
    }
    function stepBy(direction) { step(value + direction * keyStep) }
    onValueChanged: {
        if (pressed || stepping || isNaN(committed) || value === committed)
            return
        stepping = true
        report("change_start")
        report("change")
        report("change_end")
        stepping = false
    }

    // "change_start" always comes first, whether the press or the first move is seen first.
    property bool dragging: false
    function begin() { if (!dragging) { dragging = true; report("change_start") } }
    onPressedChanged: {
        if (pressed) {
            begin()
        } else if (dragging) {
            dragging = false
            report("change_end")
        }
    }
    onMoved: { begin(); report("change") }
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")
    Keys.onPressed: event => {
        const k = event.key
        if (k === Qt.Key_Right || k === Qt.Key_Up) step(value + keyStep)
        else if (k === Qt.Key_Left || k === Qt.Key_Down) step(value - keyStep)
        else if (k === Qt.Key_PageUp) step(value + (to - from) / 10)
        else if (k === Qt.Key_PageDown) step(value - (to - from) / 10)
        else if (k === Qt.Key_Home) step(from)
        else if (k === Qt.Key_End) step(to)
        else return
        event.accepted = true
    }

    background: Item {
        x: control.leftPadding
        y: (control.height - height) / 2
        width: control.availableWidth
        height: control.trackHeight
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.inactiveColor
        }
        Rectangle {
            visible: !control.cupertino && !isNaN(control.secondaryValue)
            width: parent.width * control.fraction(control.secondaryValue)
            height: parent.height
            radius: height / 2
            color: control.secondaryColor
        }
        Rectangle {
            width: parent.width * control.visualPosition
            height: parent.height
            radius: height / 2
            color: control.activeColor
        }
        Repeater {
            model: control.cupertino || control.divisions <= 0 ? 0 : control.divisions + 1
            Rectangle {
                required property int index
                width: 2
                height: 2
                radius: 1
                x: Math.max(0, Math.min(parent.width - 2, parent.width * index / control.divisions - 1))
                y: (parent.height - height) / 2
                color: index / control.divisions <= control.visualPosition ? control.tickActiveColor
                                                                            : control.tickInactiveColor
            }
        }
    }

    handle: Item {
        x: control.leftPadding + control.visualPosition * control.availableWidth - width / 2
        y: (control.height - height) / 2
        width: 40
        height: 40
        Rectangle {
            visible: !control.cupertino && !control.year2023
            anchors.fill: parent
            radius: width / 2
            color: control.overlay
        }
        Rectangle {
            visible: control.cupertino
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 1.5
            width: 29
            height: 29
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.15)
        }
        Rectangle {
            anchors.centerIn: parent
            width: control.year2023 ? (control.pressed ? 2 : 4) : control.cupertino ? 28 : 20
            height: control.year2023 ? 44 : width
            radius: width / 2
            color: control.thumbColor
        }
        Rectangle {
            visible: control.visualFocus
            anchors.centerIn: parent
            width: control.year2023 ? 10 : control.cupertino ? 34 : 40
            height: control.year2023 ? 50 : width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: control.focusColor
        }
        // The value bubble above the thumb while dragging or focused by keyboard.
        Rectangle {
            visible: control.bubbleText.length > 0 && (control.pressed || control.visualFocus)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 4
            width: Math.max(28, bubbleLabel.implicitWidth + 16)
            height: 28
            radius: 14
            color: control.bubbleColor
            Text {
                id: bubbleLabel
                anchors.centerIn: parent
                text: control.bubbleText
                color: control.bubbleTextColor
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
    }
}
