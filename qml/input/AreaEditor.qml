import QtQuick
import QtQuick.Templates as T

// The multi-line editor of the text fields: a text area that grows from minLines to maxLines
// (0: no limit) and scrolls beyond, with the caret kept in view. Reports like the one-line
// editor, except that edits come as "changed" (the view tells its own changes apart) and, with
// submitOnEnter, Enter without Shift sends "submit" and inserts nothing.
Flickable {
    id: flick
    property QtObject relay
    property alias editor: area
    property string hint
    property color hintColor: "gray"
    property font hintFont: area.font
    property int hintMaxLines: 0
    property int hintFadeDuration: 20
    property color cursorColor: "black"
    property real cursorWidth: 2
    property real cursorHeight: -1
    property real cursorRadius: 0
    property bool showCursor: true
    property bool animateCursor: false
    property bool dark: false
    property bool menuEnabled: true
    property int minLines: 1
    property int maxLines: 0
    property bool fillHeight: false
    property bool submitOnEnter: false
    readonly property real lineHeight: fontMetrics.height
    implicitWidth: 40
    implicitHeight: {
        const lines = Math.max(1, minLines)
        const lo = lines * lineHeight
        const hi = maxLines > 0 ? Math.max(lo, maxLines * lineHeight) : Infinity
        return Math.min(hi, Math.max(lo, area.implicitHeight))
    }
    contentWidth: width
    contentHeight: Math.max(area.implicitHeight, height)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    FontMetrics { id: fontMetrics; font: area.font }

    function keepCaretInView() {
        const r = area.cursorRectangle
        if (r.y < contentY)
            contentY = r.y
        else if (r.y + r.height > contentY + height)
            contentY = r.y + r.height - height
    }

    T.TextArea {
        id: area
        width: flick.width
        height: Math.max(implicitHeight, flick.height)
        padding: 0
        background: null
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        onCursorRectangleChanged: flick.keepCaretInView()

        cursorDelegate: FieldCaret {
            objectName: "caret"
            editor: area
            show: flick.showCursor
            animate: flick.animateCursor
            width: flick.cursorWidth
            height: flick.cursorHeight > 0 ? flick.cursorHeight : fontMetrics.height
            radius: flick.cursorRadius
            color: flick.cursorColor
        }

        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            objectName: "fieldHint"
            readonly property bool shown: flick.hint.length > 0 && area.length === 0 && area.preeditText.length === 0
            opacity: shown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: flick.hintFadeDuration } }
            text: flick.hint
            font: flick.hintFont
            color: flick.hintColor
            wrapMode: Text.Wrap
            horizontalAlignment: area.horizontalAlignment
            elide: Text.ElideRight
            maximumLineCount: flick.hintMaxLines > 0 ? flick.hintMaxLines : 1000
        }

        EditMenu {
            id: menu
            editor: area
            dark: flick.dark
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: flick.menuEnabled && area.enabled
            onTapped: eventPoint => {
                area.forceActiveFocus()
                menu.openAt(eventPoint.position.x, eventPoint.position.y)
            }
        }

        Keys.onPressed: event => {
            if (flick.submitOnEnter && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    && !(event.modifiers & Qt.ShiftModifier)) {
                event.accepted = true
                if (!event.isAutoRepeat && flick.relay)
                    flick.relay.fire("submit")
            }
        }
        Keys.onReleased: event => {
            if (flick.submitOnEnter && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    && !(event.modifiers & Qt.ShiftModifier))
                event.accepted = true
        }
        onTextChanged: if (flick.relay) flick.relay.fire("changed")
        onActiveFocusChanged: if (flick.relay) flick.relay.fire(activeFocus ? "focus" : "blur")
        onCursorPositionChanged: if (flick.relay) flick.relay.fire("selection")
        onSelectionStartChanged: if (flick.relay) flick.relay.fire("selection")
        onSelectionEndChanged: if (flick.relay) flick.relay.fire("selection")
        onPressed: if (flick.relay) flick.relay.fire("click")
    }
}
