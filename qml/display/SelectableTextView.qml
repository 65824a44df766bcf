import QtQuick

// Text the user can select with the pointer and the keyboard. Reports taps and every change of
// the selection (with what caused it) through the relay; spans that react are links as in
// RichTextView.
TextEdit {
    id: root
    property QtObject relay
    property string cause: "unknown"
    property bool showCursor: false
    property color caretColor: color
    property real caretWidth: 2
    property real caretHeight: -1
    property var handLinks: []
    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    font.pixelSize: 14
    cursorVisible: showCursor && activeFocus
    cursorDelegate: Rectangle {
        width: root.caretWidth
        height: root.caretHeight > 0 ? root.caretHeight : root.cursorRectangle.height
        color: root.caretColor
        visible: root.showCursor
    }

    function report() {
        if (relay)
            relay.fire("selection", { "start": selectionStart, "end": selectionEnd, "cursor": cursorPosition,
                                      "cause": cause })
    }
    onSelectionStartChanged: Qt.callLater(report)
    onSelectionEndChanged: Qt.callLater(report)
    onLinkActivated: (link) => { if (relay) relay.fire("span_tap", link) }
    onLinkHovered: (link) => { if (relay) relay.fire("span_hover", link) }
    Keys.onPressed: (event) => { root.cause = "keyboard"; event.accepted = false }

    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: if (pressed) root.cause = "tap"
        onCanceled: root.cause = "drag"
        onLongPressed: root.cause = "longPress"
        onTapped: (eventPoint, button) => {
            root.cause = tapCount > 1 ? "doubleTap" : "tap"
            if (root.relay)
                root.relay.fire("tap")
        }
    }
    HoverHandler {
        cursorShape: root.hoveredLink !== "" && root.handLinks.indexOf(root.hoveredLink) >= 0
                     ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
