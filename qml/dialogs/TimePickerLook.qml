import QtQuick
import QtQuick.Templates as T

// The Material 3 time picker dialog: the help text, the hour and the minute in two large boxes
// (the one being set is highlighted) with the AM/PM choice on a 12-hour clock, then the dial
// (hours, with an inner ring for 12 to 23 on a 24-hour clock, then minutes) or the text entry;
// the entry-mode switch, Cancel and OK at the end. Portrait stacks the boxes over the dial,
// landscape puts them beside it. Clicking or dragging on the dial sets the hour, then moves on to
// the minutes; arrow keys step the part being set. Answers through the relay: "done"
// {hour, minute}, "cancel", "entry_mode" (the new mode's name).
Rectangle {
    id: picker
    property QtObject relay
    property var colors
    property string fontFamily
    property string localeName
    property var texts
    property string entryMode: "dial"
    property string orientation // "portrait", "landscape", or "" to follow the window's shape
    property int hour: 0
    property int minute: 0
    property bool use24: false
    property var dialIcon
    property var inputIcon
    readonly property Item firstFocus: inputMode ? hourField.field : dial

    readonly property var loc: Qt.locale(localeName)
    readonly property bool inputMode: entryMode === "input" || entryMode === "inputOnly"
    readonly property bool switchable: entryMode === "dial" || entryMode === "input"
    readonly property bool landscape: !inputMode && (orientation === "landscape"
                                      || (orientation === "" && Window.width > Window.height && Window.height < 560))
    property bool settingMinute: false
    property string inputError

    implicitWidth: landscape ? 584 : 328
    implicitHeight: body.implicitHeight
    radius: 28
    color: colors.surface
    clip: true
    Accessible.role: Accessible.Dialog
    Accessible.name: helpText.text

    function text(key, fallback) { return texts[key] !== undefined ? texts[key] : fallback }
    function pad2(n) { return n < 10 ? "0" + n : String(n) }
    readonly property int shownHour: use24 ? hour : (hour % 12 === 0 ? 12 : hour % 12)
    readonly property bool pm: hour >= 12
    function setPm(on) { if (on !== pm) hour = (hour + 12) % 24 }

    function switchMode() {
        const next = inputMode ? "dial" : "input"
        if (inputMode) {
            const typed = readFields(false)
            if (typed) { hour = typed.hour; minute = typed.minute }
        } else {
            hourField.text = use24 ? pad2(hour) : String(shownHour)
            minuteField.text = pad2(minute)
            inputError = ""
        }
        entryMode = next
        if (relay)
            relay.fire("entry_mode", next)
        Qt.callLater(() => firstFocus.forceActiveFocus())
    }
    function readFields(showErrors) {
        const h = /^\s*\d{1,2}\s*$/.test(hourField.text) ? parseInt(hourField.text, 10) : -1
        const m = /^\s*\d{1,2}\s*$/.test(minuteField.text) ? parseInt(minuteField.text, 10) : -1
        const hourOk = use24 ? h >= 0 && h <= 23 : h >= 1 && h <= 12
        if (!hourOk || m < 0 || m > 59) {
            if (showErrors)
                inputError = text("error_invalid_text", "Enter a valid time")
            return null
        }
        inputError = ""
        return { hour: use24 ? h : (h % 12) + (pm ? 12 : 0), minute: m }
    }
    function confirm() {
        if (inputMode) {
            const typed = readFields(true)
            if (!typed)
                return
            hour = typed.hour
            minute = typed.minute
        }
        if (relay)
            relay.fire("done", { hour: hour, minute: minute })
    }
    function cancel() { if (relay) relay.fire("cancel") }

    // One large box of the hour or the minute; a click makes it the part being set.
    component Segment: T.AbstractButton {
        id: segment
        property bool current: false
        width: 96
        height: 80
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        background: Rectangle {
            radius: 8
            color: segment.current ? picker.colors.hourMinuteSelected : picker.colors.hourMinute
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: picker.colors.onSurface
                opacity: segment.pressed ? 0.12 : segment.hovered ? 0.08 : 0
            }
        }
        contentItem: Text {
            text: segment.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: picker.fontFamily
            font.pixelSize: 52
            color: segment.current ? picker.colors.hourMinuteSelectedText : picker.colors.hourMinuteText
        }
    }
    // AM or PM in the period choice.
    component Period: T.AbstractButton {
        id: period
        property bool current: false
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        Accessible.selected: current
        background: Rectangle {
            color: period.current ? picker.colors.period : "transparent"
            Rectangle {
                anchors.fill: parent
                color: picker.colors.onSurface
                opacity: period.pressed ? 0.12 : (period.hovered || period.visualFocus) ? 0.08 : 0
            }
        }
        contentItem: Text {
            text: period.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: picker.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
            color: period.current ? picker.colors.periodText : picker.colors.onSurfaceVariant
        }
    }

    // The hour and minute boxes (or fields) with the period choice, as one block.
    component TimeRow: Row {
        spacing: 0
        Segment {
            objectName: "hourBox"
            visible: !picker.inputMode
            text: picker.use24 ? picker.pad2(picker.hour) : String(picker.shownHour)
            current: !picker.settingMinute
            Accessible.name: picker.text("hour_label_text", "Hour") + " " + text
            onClicked: picker.settingMinute = false
        }
        Text {
            width: 24
            height: 80
            visible: !picker.inputMode
            text: ":"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: picker.fontFamily
            font.pixelSize: 52
            color: picker.colors.onSurface
        }
        Segment {
            objectName: "minuteBox"
            visible: !picker.inputMode
            text: picker.pad2(picker.minute)
            current: picker.settingMinute
            Accessible.name: picker.text("minute_label_text", "Minute") + " " + text
            onClicked: picker.settingMinute = true
        }
    }

    // The dialog takes every click that its parts do not, so none reaches the barrier.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        id: body
        width: parent.width

        Text {
            id: helpText
            x: 24
            topPadding: 24
            bottomPadding: 20
            text: picker.text("help_text", picker.inputMode ? "Enter time" : "Select time")
            font.family: picker.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: picker.colors.onSurfaceVariant
        }

        Flow {
            id: content
            x: 24
            width: parent.width - 48
            spacing: 36
            flow: Flow.LeftToRight

            // Hour and minute: boxes in the dial mode, fields in the input mode; the period.
            Column {
                spacing: 12
                Grid {
                    columns: picker.landscape ? 1 : 3
                    spacing: 12
                    TimeRow {}
                    Row {
                        visible: picker.inputMode
                        spacing: 0
                        PickerField {
                            id: hourField
                            objectName: "hourField"
                            width: 96
                            colors: picker.colors
                            fontFamily: picker.fontFamily
                            fontSize: 44
                            centred: true
                            label: ""
                            Accessible.name: picker.text("hour_label_text", "Hour")
                            text: picker.use24 ? picker.pad2(picker.hour) : String(picker.shownHour)
                        }
                        Text {
                            width: 24
                            height: hourField.height
                            text: ":"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: picker.fontFamily
                            font.pixelSize: 52
                            color: picker.colors.onSurface
                        }
                        PickerField {
                            id: minuteField
                            objectName: "minuteField"
                            width: 96
                            colors: picker.colors
                            fontFamily: picker.fontFamily
                            fontSize: 44
                            centred: true
                            label: ""
                            Accessible.name: picker.text("minute_label_text", "Minute")
                            text: picker.pad2(picker.minute)
                        }
                    }
                    // AM over PM, or side by side in landscape.
                    Rectangle {
                        id: periods
                        visible: !picker.use24
                        width: picker.landscape ? 216 : 52
                        height: picker.landscape ? 40 : 80
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: picker.colors.outline
                        clip: true
                        Grid {
                            anchors.fill: parent
                            anchors.margins: 1
                            columns: picker.landscape ? 2 : 1
                            Period {
                                objectName: "amButton"
                                width: picker.landscape ? parent.width / 2 : parent.width
                                height: picker.landscape ? parent.height : parent.height / 2
                                text: picker.loc.amText
                                current: !picker.pm
                                onClicked: picker.setPm(false)
                            }
                            Period {
                                objectName: "pmButton"
                                width: picker.landscape ? parent.width / 2 : parent.width
                                height: picker.landscape ? parent.height : parent.height / 2
                                text: picker.loc.pmText
                                current: picker.pm
                                onClicked: picker.setPm(true)
                            }
                        }
                    }
                }
                Row {
                    visible: picker.inputMode
                    spacing: 24
                    Text {
                        width: 96
                        text: picker.text("hour_label_text", "Hour")
                        font.family: picker.fontFamily
                        font.pixelSize: 12
                        color: picker.colors.onSurfaceVariant
                    }
                    Text {
                        width: 96
                        text: picker.text("minute_label_text", "Minute")
                        font.family: picker.fontFamily
                        font.pixelSize: 12
                        color: picker.colors.onSurfaceVariant
                    }
                }
                Text {
                    visible: picker.inputError !== ""
                    text: picker.inputError
                    font.family: picker.fontFamily
                    font.pixelSize: 12
                    color: picker.colors.error
                }
            }

            // The dial: 256 across, numbers on a ring, the hand to the one set.
            Item {
                visible: !picker.inputMode
                width: picker.landscape ? 256 : content.width
                height: visible ? 256 + (picker.landscape ? 0 : 12) : 0
                FocusScope {
                    id: dial
                    objectName: "dial"
                    width: 256
                    height: 256
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    activeFocusOnTab: true
                    // The focus ring shows once the keyboard is used.
                    property bool keyboardUsed: false
                    Accessible.role: Accessible.Dial
                    Accessible.name: picker.settingMinute ? picker.text("minute_label_text", "Minute")
                                                          : picker.text("hour_label_text", "Hour")
                    Accessible.description: picker.settingMinute ? picker.pad2(picker.minute) : String(picker.shownHour)
                    readonly property real outer: 104
                    readonly property real inner: 68
                    // The values on the dial with their angle (0 at the top, clockwise) and ring.
                    readonly property var marks: {
                        const out = []
                        if (picker.settingMinute) {
                            for (let i = 0; i < 12; ++i)
                                out.push({ value: i * 5, label: picker.pad2(i * 5), angle: i * 30, radius: outer })
                        } else if (picker.use24) {
                            for (let i = 0; i < 12; ++i) {
                                out.push({ value: i, label: picker.pad2(i), angle: i * 30, radius: outer })
                                out.push({ value: i + 12, label: String(i + 12), angle: i * 30, radius: inner })
                            }
                        } else {
                            for (let i = 0; i < 12; ++i)
                                out.push({ value: i === 0 ? 12 : i, label: String(i === 0 ? 12 : i), angle: i * 30, radius: outer })
                        }
                        return out
                    }
                    readonly property real handAngle: picker.settingMinute ? picker.minute * 6 : (picker.hour % 12) * 30
                    readonly property real handRadius: !picker.settingMinute && picker.use24 && picker.hour >= 12 ? inner : outer

                    function setFrom(x, y, released) {
                        const dx = x - width / 2, dy = y - height / 2
                        let angle = Math.atan2(dx, -dy) * 180 / Math.PI
                        if (angle < 0)
                            angle += 360
                        if (picker.settingMinute) {
                            picker.minute = Math.round(angle / 6) % 60
                        } else {
                            const step = Math.round(angle / 30) % 12
                            const innerRing = picker.use24 && Math.sqrt(dx * dx + dy * dy) < (outer + inner) / 2
                            picker.hour = picker.use24 ? step + (innerRing ? 12 : 0) : step + (picker.pm ? 12 : 0)
                            if (released)
                                picker.settingMinute = true
                        }
                    }
                    Keys.onPressed: (event) => {
                        const delta = event.key === Qt.Key_Up || event.key === Qt.Key_Right ? 1
                                    : event.key === Qt.Key_Down || event.key === Qt.Key_Left ? -1 : 0
                        if (delta === 0)
                            return
                        event.accepted = true
                        keyboardUsed = true
                        if (picker.settingMinute)
                            picker.minute = (picker.minute + delta + 60) % 60
                        else
                            picker.hour = (picker.hour + delta + 24) % 24
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: picker.colors.dial
                        border.width: dial.activeFocus && dial.keyboardUsed ? 2 : 0
                        border.color: picker.colors.primary
                    }
                    // The hand: a line from the centre to the selector circle.
                    Rectangle {
                        x: dial.width / 2 - 1
                        y: dial.height / 2 - dial.handRadius
                        width: 2
                        height: dial.handRadius
                        color: picker.colors.hand
                        transformOrigin: Item.Bottom
                        rotation: dial.handAngle
                    }
                    Rectangle {
                        x: dial.width / 2 - 4
                        y: dial.height / 2 - 4
                        width: 8
                        height: 8
                        radius: 4
                        color: picker.colors.hand
                    }
                    Rectangle {
                        objectName: "selector"
                        width: 48
                        height: 48
                        radius: 24
                        color: picker.colors.hand
                        x: dial.width / 2 + dial.handRadius * Math.sin(dial.handAngle * Math.PI / 180) - 24
                        y: dial.height / 2 - dial.handRadius * Math.cos(dial.handAngle * Math.PI / 180) - 24
                    }
                    Repeater {
                        model: dial.marks
                        Text {
                            readonly property bool chosen: picker.settingMinute ? modelData.value === picker.minute
                                                                                : modelData.value === picker.hour
                                                                                  || (!picker.use24 && modelData.value === picker.shownHour)
                            x: dial.width / 2 + modelData.radius * Math.sin(modelData.angle * Math.PI / 180) - width / 2
                            y: dial.height / 2 - modelData.radius * Math.cos(modelData.angle * Math.PI / 180) - height / 2
                            width: 48
                            height: 48
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: modelData.label
                            font.family: picker.fontFamily
                            font.pixelSize: modelData.radius === dial.outer ? 16 : 14
                            color: chosen ? picker.colors.onPrimary : picker.colors.dialText
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onPressed: (mouse) => { dial.forceActiveFocus(); dial.setFrom(mouse.x, mouse.y, false) }
                        onPositionChanged: (mouse) => dial.setFrom(mouse.x, mouse.y, false)
                        onReleased: (mouse) => dial.setFrom(mouse.x, mouse.y, true)
                    }
                }
            }
        }

        // The entry-mode switch at the start, Cancel and OK at the end.
        Item {
            width: parent.width
            height: 72
            PickerButton {
                objectName: "modeSwitch"
                visible: picker.switchable
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: (picker.inputMode ? picker.dialIcon.text : picker.inputIcon.text) || "?"
                glyphFont: (picker.inputMode ? picker.dialIcon.font : picker.inputIcon.font) || ""
                color: picker.colors.modeIcon
                Accessible.name: picker.inputMode ? "Switch to dial" : "Switch to text input"
                onClicked: picker.switchMode()
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                PickerButton {
                    objectName: "cancelButton"
                    text: picker.text("cancel_text", "Cancel")
                    fontFamily: picker.fontFamily
                    color: picker.colors.primary
                    onClicked: picker.cancel()
                }
                PickerButton {
                    objectName: "confirmButton"
                    text: picker.text("confirm_text", "OK")
                    fontFamily: picker.fontFamily
                    color: picker.colors.primary
                    onClicked: picker.confirm()
                }
            }
        }
    }
}
