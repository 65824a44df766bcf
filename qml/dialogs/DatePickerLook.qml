import QtQuick
import QtQuick.Templates as T

// The Material 3 date picker dialog, and its range form ("range"): a header with the help text,
// the chosen date (or range) in large type and the entry-mode switch; below it the calendar (a
// month grid with month steps, or the list of years) or the text entry; Cancel and OK (Save for a
// range) at the end. Dates travel as ISO texts ("2026-08-17"), which also compare in date order.
// The look keeps the choice in progress and answers through the relay: "done" {start, end},
// "cancel", "entry_mode" (the new mode's name). Month and day names and the typed format follow
// the locale.
Rectangle {
    id: picker
    property QtObject relay
    property var colors
    property string fontFamily
    property string localeName
    property var texts
    property bool range: false
    property string entryMode: "calendar"
    property string firstDate: "1900-01-01"
    property string lastDate: "2050-01-01"
    property string today
    property string start
    property string end
    property bool yearView: false
    property var calendarIcon
    property var inputIcon
    property var previousIcon
    property var nextIcon
    readonly property Item firstFocus: inputMode ? startField.field : grid

    readonly property var loc: Qt.locale(localeName)
    readonly property bool inputMode: entryMode === "input" || entryMode === "inputOnly"
    readonly property bool switchable: entryMode === "calendar" || entryMode === "input"
    // The month on show (month 1 to 12) and the day the keyboard is on.
    property int shownYear: parts(start)[0]
    property int shownMonth: parts(start)[1]
    property string focusDate: start
    property string startError
    property string endError

    implicitWidth: inputMode ? 328 : 360
    implicitHeight: column.implicitHeight
    radius: 28
    color: colors.surface
    clip: true
    Accessible.role: Accessible.Dialog
    Accessible.name: header.help

    function text(key, fallback) { return texts[key] !== undefined ? texts[key] : fallback }
    function pad(n, width) { let s = String(n); while (s.length < width) s = "0" + s; return s }
    function iso(y, m, d) { return pad(y, 4) + "-" + pad(m, 2) + "-" + pad(d, 2) }
    function parts(s) { const p = (s || today || "2000-01-01").split("-"); return [parseInt(p[0], 10), parseInt(p[1], 10), parseInt(p[2], 10)] }
    function jsDate(s) { const p = parts(s); const d = new Date(2000, p[1] - 1, p[2]); d.setFullYear(p[0]); return d }
    function fromJs(d) { return iso(d.getFullYear(), d.getMonth() + 1, d.getDate()) }
    function addDays(s, n) { const d = jsDate(s); d.setDate(d.getDate() + n); return fromJs(d) }
    function addMonths(s, n) {
        const p = parts(s)
        const index = p[0] * 12 + p[1] - 1 + n
        const y = Math.floor(index / 12), m = index % 12 + 1
        return iso(y, m, Math.min(p[2], daysIn(y, m)))
    }
    function daysIn(y, m) { const d = new Date(2000, m, 0); d.setFullYear(y, m, 0); return d.getDate() }
    function selectable(s) { return s >= firstDate && s <= lastDate }
    function format(s, f) { return jsDate(s).toLocaleDateString(loc, f) }
    // The short date format of the locale with a four-digit year, and its hint ("mm/dd/yyyy").
    readonly property string typedFormat: loc.dateFormat(Locale.ShortFormat).replace(/y+/, "yyyy").replace(/d+/, "dd").replace(/M+/, "MM")
    readonly property string typedHint: typedFormat.toLowerCase()
    function formatTyped(s) { return s ? format(s, typedFormat) : "" }
    // A typed date as ISO text, or "" when it does not follow the format.
    function parseTyped(t) {
        // Also without the leading zeros ("7/4/2026").
        for (const f of [typedFormat, typedFormat.replace("dd", "d").replace("MM", "M")]) {
            const d = Date.fromLocaleDateString(loc, t.trim(), f)
            if (!isNaN(d.getTime()))
                return fromJs(d)
        }
        return ""
    }

    function show(s) { const p = parts(s); shownYear = p[0]; shownMonth = p[1] }
    function stepMonth(n) {
        const next = addMonths(iso(shownYear, shownMonth, 1), n)
        if (next.substring(0, 7) < firstDate.substring(0, 7) || next.substring(0, 7) > lastDate.substring(0, 7))
            return
        show(next)
        focusDate = clampDate(addMonths(focusDate, n))
    }
    function clampDate(s) { return s < firstDate ? firstDate : s > lastDate ? lastDate : s }
    function pick(s) {
        if (!selectable(s))
            return
        focusDate = s
        if (!range) {
            start = s
        } else if (!start || end !== "" || s < start) {
            start = s
            end = ""
        } else {
            end = s
        }
    }
    function switchMode() {
        const next = inputMode ? "calendar" : "input"
        if (inputMode) {
            const typed = readFields(false)
            if (typed) { start = typed.start; end = typed.end; if (start) show(start) }
        } else {
            startField.text = formatTyped(start)
            endField.text = formatTyped(end)
            startError = ""
            endError = ""
        }
        entryMode = next
        if (relay)
            relay.fire("entry_mode", next)
        Qt.callLater(() => firstFocus.forceActiveFocus())
    }
    // The typed dates, or null with the errors shown (when showErrors).
    function readFields(showErrors) {
        const invalid = text("error_invalid_text", "Out of range.")
        const badFormat = text("error_format_text", "Invalid format.")
        function check(t) {
            const s = parseTyped(t)
            if (s === "")
                return { value: "", error: badFormat }
            return selectable(s) ? { value: s, error: "" } : { value: "", error: invalid }
        }
        const a = check(startField.text)
        const b = range ? check(endField.text) : { value: "", error: "" }
        let rangeError = ""
        if (range && a.error === "" && b.error === "" && b.value < a.value)
            rangeError = text("error_invalid_range_text", "Invalid range.")
        if (showErrors) {
            startError = a.error
            endError = b.error !== "" ? b.error : rangeError
        }
        if (a.error !== "" || b.error !== "" || rangeError !== "")
            return null
        return { start: a.value, end: b.value }
    }
    function confirm() {
        if (inputMode) {
            const typed = readFields(true)
            if (!typed)
                return
            start = typed.start
            end = typed.end
        }
        if (relay)
            relay.fire("done", { start: start, end: end !== "" ? end : start })
    }
    function cancel() { if (relay) relay.fire("cancel") }

    // The dialog takes every click that its parts do not, so none reaches the barrier.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        id: column
        width: parent.width

        // Header: help text, the choice in large type, the entry-mode switch.
        Item {
            id: header
            readonly property string help: picker.text("help_text", picker.range ? "Select range" : "Select date")
            width: parent.width
            height: picker.inputMode ? 108 : 120
            Rectangle {
                anchors.fill: parent
                color: picker.colors.headerBackground
            }
            Text {
                x: 24
                y: 16
                text: header.help
                font.family: picker.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                color: picker.colors.headerForeground
            }
            Text {
                id: headline
                objectName: "headline"
                x: 24
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                width: parent.width - 24 - 64
                elide: Text.ElideRight
                text: {
                    if (!picker.range)
                        return picker.start ? picker.format(picker.start, "ddd, MMM d") : picker.text("help_text", "Select date")
                    const a = picker.start ? picker.format(picker.start, "MMM d") : picker.text("field_start_label_text", "Start Date")
                    const b = picker.end ? picker.format(picker.end, "MMM d") : picker.text("field_end_label_text", "End Date")
                    return a + " – " + b
                }
                font.family: picker.fontFamily
                font.pixelSize: picker.range ? 24 : 32
                color: picker.colors.headerForeground
            }
            PickerButton {
                objectName: "modeSwitch"
                visible: picker.switchable
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: headline.verticalCenter
                glyph: (picker.inputMode ? picker.calendarIcon.text : picker.inputIcon.text) || "?"
                glyphFont: (picker.inputMode ? picker.calendarIcon.font : picker.inputIcon.font) || ""
                color: picker.colors.headerForeground
                Accessible.name: picker.inputMode ? "Switch to calendar" : "Switch to input"
                onClicked: picker.switchMode()
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: picker.colors.divider
            }
        }

        // Calendar: month and year with the steps, then the day grid or the years.
        Item {
            id: calendar
            visible: !picker.inputMode
            width: parent.width
            height: visible ? 52 + 336 : 0
            Item {
                width: parent.width
                height: 52
                PickerButton {
                    objectName: "yearToggle"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: picker.format(picker.iso(picker.shownYear, picker.shownMonth, 1), "MMMM yyyy") + (picker.yearView ? "  ▴" : "  ▾")
                    fontFamily: picker.fontFamily
                    color: picker.colors.onSurfaceVariant
                    onClicked: picker.yearView = !picker.yearView
                }
                Row {
                    visible: !picker.yearView
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    PickerButton {
                        objectName: "previousMonth"
                        glyph: picker.previousIcon.text || "‹"
                        glyphFont: picker.previousIcon.font || ""
                        color: picker.colors.onSurfaceVariant
                        enabled: picker.iso(picker.shownYear, picker.shownMonth, 1).substring(0, 7) > picker.firstDate.substring(0, 7)
                        Accessible.name: "Previous month"
                        onClicked: picker.stepMonth(-1)
                    }
                    PickerButton {
                        objectName: "nextMonth"
                        glyph: picker.nextIcon.text || "›"
                        glyphFont: picker.nextIcon.font || ""
                        color: picker.colors.onSurfaceVariant
                        enabled: picker.iso(picker.shownYear, picker.shownMonth, 1).substring(0, 7) < picker.lastDate.substring(0, 7)
                        Accessible.name: "Next month"
                        onClicked: picker.stepMonth(1)
                    }
                }
            }

            // The month: weekday initials, then six weeks. Arrow keys move between days,
            // Page Up and Page Down between months, Space and Return pick the day.
            FocusScope {
                id: grid
                objectName: "dayGrid"
                visible: !picker.yearView
                y: 52
                x: 12
                width: 336
                height: 336
                activeFocusOnTab: true
                // The day the keyboard is on shows once the keyboard moved it.
                property bool keyboardUsed: false
                readonly property bool showsFocus: activeFocus && keyboardUsed
                readonly property int offset: {
                    const first = picker.jsDate(picker.iso(picker.shownYear, picker.shownMonth, 1))
                    return (first.getDay() - picker.loc.firstDayOfWeek + 7) % 7
                }
                Keys.onPressed: (event) => {
                    const moves = { [Qt.Key_Left]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: -7, [Qt.Key_Down]: 7 }
                    let next = ""
                    if (moves[event.key] !== undefined)
                        next = picker.addDays(picker.focusDate, moves[event.key])
                    else if (event.key === Qt.Key_PageUp)
                        next = picker.addMonths(picker.focusDate, -1)
                    else if (event.key === Qt.Key_PageDown)
                        next = picker.addMonths(picker.focusDate, 1)
                    else if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        picker.pick(picker.focusDate)
                    else
                        return
                    event.accepted = true
                    keyboardUsed = true
                    if (next !== "" && picker.selectable(next)) {
                        picker.focusDate = next
                        picker.show(next)
                    }
                }
                Row {
                    Repeater {
                        model: 7
                        Text {
                            width: 48
                            height: 48
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: picker.loc.dayName((picker.loc.firstDayOfWeek + index) % 7, Locale.NarrowFormat)
                            font.family: picker.fontFamily
                            font.pixelSize: 16
                            color: picker.colors.onSurface
                        }
                    }
                }
                Grid {
                    y: 48
                    columns: 7
                    Repeater {
                        model: 42
                        T.AbstractButton {
                            id: day
                            readonly property int number: index - grid.offset + 1
                            readonly property bool inMonth: number >= 1 && number <= picker.daysIn(picker.shownYear, picker.shownMonth)
                            readonly property string date: inMonth ? picker.iso(picker.shownYear, picker.shownMonth, number) : ""
                            readonly property bool isEnd: inMonth && (date === picker.start || date === picker.end)
                            readonly property bool between: inMonth && picker.range && picker.end !== ""
                                                            && date > picker.start && date < picker.end
                            objectName: date !== "" ? "day-" + date : ""
                            width: 48
                            height: 48
                            enabled: inMonth && picker.selectable(date)
                            focusPolicy: Qt.NoFocus
                            hoverEnabled: true
                            Accessible.name: inMonth ? picker.format(date, "dddd, MMMM d, yyyy") : ""
                            Accessible.ignored: !inMonth
                            Accessible.selected: isEnd
                            onClicked: {
                                picker.pick(date)
                                grid.forceActiveFocus()
                            }
                            background: Item {
                                // The band of a range runs under the days between its ends.
                                Rectangle {
                                    visible: day.between || (day.isEnd && picker.range && picker.end !== "" && picker.start !== picker.end)
                                    x: day.isEnd && day.date === picker.start ? parent.width / 2 : 0
                                    width: day.isEnd ? parent.width / 2 : parent.width
                                    y: 4
                                    height: 40
                                    color: picker.colors.rangeBand
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 40
                                    height: 40
                                    radius: 20
                                    color: day.isEnd ? picker.colors.primary : "transparent"
                                    border.width: !day.isEnd && day.date === picker.today ? 1 : 0
                                    border.color: picker.colors.primary
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 40
                                    height: 40
                                    radius: 20
                                    color: day.isEnd ? picker.colors.onPrimary : picker.colors.onSurface
                                    opacity: !day.enabled ? 0 : day.pressed ? 0.12
                                             : (day.hovered || (grid.showsFocus && day.date === picker.focusDate)) ? 0.08 : 0
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    visible: grid.showsFocus && day.date === picker.focusDate
                                    width: 44
                                    height: 44
                                    radius: 22
                                    color: "transparent"
                                    border.width: 2
                                    border.color: picker.colors.primary
                                }
                            }
                            contentItem: Text {
                                text: day.inMonth ? day.number : ""
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.family: picker.fontFamily
                                font.pixelSize: 16
                                color: day.isEnd ? picker.colors.onPrimary
                                       : day.between ? picker.colors.onSecondaryContainer
                                       : day.date === picker.today ? picker.colors.primary : picker.colors.onSurface
                                opacity: day.enabled ? 1 : 0.38
                            }
                        }
                    }
                }
            }

            // The years, three a row, the one on show marked.
            GridView {
                id: years
                objectName: "yearGrid"
                visible: picker.yearView
                y: 52
                x: 12
                width: 336
                height: 336
                clip: true
                cellWidth: 112
                cellHeight: 52
                readonly property int firstYear: picker.parts(picker.firstDate)[0]
                model: picker.parts(picker.lastDate)[0] - firstYear + 1
                onVisibleChanged: if (visible) positionViewAtIndex(picker.shownYear - firstYear, GridView.Center)
                delegate: T.AbstractButton {
                    id: yearButton
                    readonly property int year: years.firstYear + index
                    readonly property bool current: year === picker.shownYear
                    objectName: "year-" + year
                    width: 112
                    height: 52
                    hoverEnabled: true
                    text: String(year)
                    onClicked: {
                        picker.shownYear = year
                        picker.focusDate = picker.clampDate(picker.iso(year, picker.shownMonth, Math.min(picker.parts(picker.focusDate)[2], picker.daysIn(year, picker.shownMonth))))
                        picker.yearView = false
                    }
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 72
                        height: 36
                        radius: 18
                        color: yearButton.current ? picker.colors.primary
                               : Qt.rgba(picker.colors.onSurface.r, picker.colors.onSurface.g, picker.colors.onSurface.b,
                                         yearButton.hovered ? 0.08 : 0)
                    }
                    contentItem: Text {
                        text: yearButton.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: picker.fontFamily
                        font.pixelSize: 16
                        color: yearButton.current ? picker.colors.onPrimary : picker.colors.onSurfaceVariant
                    }
                }
            }
        }

        // Text entry: one field, or the start and the end of a range.
        Column {
            visible: picker.inputMode
            width: parent.width
            topPadding: 20
            bottomPadding: 8
            spacing: 20
            PickerField {
                id: startField
                objectName: "startField"
                x: 24
                width: parent.width - 48
                colors: picker.colors
                fontFamily: picker.fontFamily
                label: picker.range ? picker.text("field_start_label_text", "Start Date") : picker.text("field_label_text", "Date")
                hint: picker.range ? picker.text("field_start_hint_text", picker.typedHint) : picker.text("field_hint_text", picker.typedHint)
                error: picker.startError
                text: picker.formatTyped(picker.start)
            }
            PickerField {
                id: endField
                objectName: "endField"
                visible: picker.range
                x: 24
                width: parent.width - 48
                colors: picker.colors
                fontFamily: picker.fontFamily
                label: picker.text("field_end_label_text", "End Date")
                hint: picker.text("field_end_hint_text", picker.typedHint)
                error: picker.endError
                text: picker.formatTyped(picker.end)
            }
        }

        // Cancel and OK (Save for a range in the calendar).
        Item {
            width: parent.width
            height: 64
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
                    text: picker.range && !picker.inputMode ? picker.text("save_text", "Save") : picker.text("confirm_text", "OK")
                    fontFamily: picker.fontFamily
                    color: picker.colors.primary
                    onClicked: picker.confirm()
                }
            }
        }
    }
}
