import QtQuick

// The caret of the text editors: it blinks, or fades out and in when animated, and is shown at
// full strength again whenever it moves.
Rectangle {
    id: caret
    property Item editor
    property bool show: true
    property bool animate: false
    property bool blinkOn: true
    readonly property bool active: show && !!editor && editor.activeFocus && !editor.readOnly
    visible: active && (animate || blinkOn)

    Timer {
        running: caret.active && !caret.animate
        repeat: true
        interval: 500
        onTriggered: caret.blinkOn = !caret.blinkOn
        onRunningChanged: caret.blinkOn = true
    }
    SequentialAnimation on opacity {
        id: fade
        running: caret.active && caret.animate
        loops: Animation.Infinite
        onRunningChanged: if (!running) caret.opacity = 1
        NumberAnimation { from: 1; to: 0; duration: 500; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0; to: 1; duration: 500; easing.type: Easing.InOutQuad }
    }
    Connections {
        target: caret.editor
        function onCursorPositionChanged() {
            caret.blinkOn = true
            if (fade.running)
                fade.restart()
        }
    }
}
