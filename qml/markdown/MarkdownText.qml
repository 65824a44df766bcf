import QtQuick

// A run of a Markdown document (or a code block) as rich text made by the view. Links are
// reported by their number ("link"), a tap elsewhere as "tap", and every change of the selection
// (with what caused it) as "selection" while the text is selectable.
TextEdit {
    id: root
    property QtObject relay
    property bool selectable: false
    property string cause: "unknown"
    readOnly: true
    selectByMouse: selectable
    selectByKeyboard: selectable
    activeFocusOnPress: selectable
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.RichText
    font.pixelSize: 14
    cursorVisible: false
    cursorDelegate: Item {}

    function report() {
        if (relay && selectable)
            relay.fire("selection", { "start": selectionStart, "end": selectionEnd, "text": selectedText,
                                      "cursor": cursorPosition, "cause": cause })
    }
    onSelectionStartChanged: Qt.callLater(report)
    onSelectionEndChanged: Qt.callLater(report)
    onLinkActivated: (link) => { if (relay && selectable) relay.fire("link", link) }
    Keys.onPressed: (event) => { root.cause = "keyboard"; event.accepted = false }

    // Selectable text: the editor takes the pointer (selection, links); taps beside links are
    // seen by a passive tap handler.
    TapHandler {
        enabled: root.selectable
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: if (pressed) root.cause = "tap"
        onCanceled: root.cause = "drag"
        onLongPressed: root.cause = "longPress"
        onTapped: {
            root.cause = tapCount > 1 ? "doubleTap" : "tap"
            if (root.relay && root.linkAt(point.position.x, point.position.y) === "")
                root.relay.fire("tap")
        }
    }
    // Text that is not selectable: a click is a link's or the text's.
    MouseArea {
        anchors.fill: parent
        enabled: !root.selectable
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: (mouse) => {
            if (!root.relay)
                return
            const link = root.linkAt(mouse.x, mouse.y)
            if (link !== "")
                root.relay.fire("link", link)
            else
                root.relay.fire("tap")
        }
    }
    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor
                   : root.selectable ? Qt.IBeamCursor : Qt.ArrowCursor
    }
}
