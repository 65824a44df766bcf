import QtQuick
import QtQuick.Templates as T

// The one-line editor of the text fields: text, caret, selection, the hint while empty, the
// edit menu on right click, and the input reported to the view ("edited" for user edits only,
// "submit" on Enter, "selection", "focus", "blur", "click").
T.TextField {
    id: field
    property QtObject relay
    property string hint
    property color hintColor: "gray"
    property font hintFont: field.font
    property int hintMaxLines: 1
    property int hintFadeDuration: 20
    property color cursorColor: "black"
    property real cursorWidth: 2
    property real cursorHeight: -1
    property real cursorRadius: 0
    property bool showCursor: true
    property bool animateCursor: false
    property bool dark: false
    property bool menuEnabled: true
    readonly property Item editor: field
    padding: 0
    background: null
    selectByMouse: true
    verticalAlignment: TextInput.AlignVCenter
    implicitWidth: 40
    implicitHeight: Math.max(contentHeight, hintText.visible ? hintText.implicitHeight : 0,
                             fontMetrics.height)
    FontMetrics { id: fontMetrics; font: field.font }

    cursorDelegate: FieldCaret {
        objectName: "caret"
        editor: field
        show: field.showCursor
        animate: field.animateCursor
        width: field.cursorWidth
        height: field.cursorHeight > 0 ? field.cursorHeight : fontMetrics.height
        y: (field.cursorRectangle.height - height) / 2
        radius: field.cursorRadius
        color: field.cursorColor
    }

    Text {
        id: hintText
        anchors.fill: parent
        objectName: "fieldHint"
        readonly property bool shown: field.hint.length > 0 && field.length === 0 && field.preeditText.length === 0
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: field.hintFadeDuration } }
        text: field.hint
        font: field.hintFont
        color: field.hintColor
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: field.horizontalAlignment
        elide: Text.ElideRight
        maximumLineCount: field.hintMaxLines
    }

    EditMenu {
        id: menu
        editor: field
        dark: field.dark
        obscured: field.echoMode !== TextInput.Normal
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: field.menuEnabled && field.enabled
        onTapped: eventPoint => {
            field.forceActiveFocus()
            menu.openAt(eventPoint.position.x, eventPoint.position.y)
        }
    }

    // With navigation on, Up, Down and Escape go to the view (an options list) instead.
    property bool navigation: false
    Keys.onUpPressed: event => { event.accepted = navigation; if (navigation && relay) relay.fire("up") }
    Keys.onDownPressed: event => { event.accepted = navigation; if (navigation && relay) relay.fire("down") }
    Keys.onEscapePressed: event => { event.accepted = navigation; if (navigation && relay) relay.fire("escape") }
    onTextEdited: if (relay) relay.fire("edited")
    onAccepted: if (relay) relay.fire("submit")
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")
    onCursorPositionChanged: if (relay) relay.fire("selection")
    onSelectionStartChanged: if (relay) relay.fire("selection")
    onSelectionEndChanged: if (relay) relay.fire("selection")
    onPressed: if (relay) relay.fire("click")
}
