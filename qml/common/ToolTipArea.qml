import QtQuick
import QtQuick.Templates as T
import Vorn.Painting

// Shows a tooltip after the pointer rests on the area for `delay` milliseconds, or on a tap
// (triggerMode "tap"), and hides it `exitDelay` ms after the pointer leaves. The bubble
// is drawn by the box painter (`paint`, a BoxPaint from the view).
Item {
    id: root
    property string text
    property int delay: 800
    property int timeout: -1
    property int exitDelay: 100
    property var paint
    property color textColor: "white"
    property font textFont: Qt.font({ pixelSize: 12 })
    property int textAlignment: Text.AlignLeft
    property real leftPadding: 8
    property real topPadding: 4
    property real rightPadding: 8
    property real bottomPadding: 4
    property real leftMargin: 0
    property real topMargin: 0
    property real rightMargin: 0
    property real bottomMargin: 0
    property real minWidth: 0
    property real maxWidth: 1e6   // literals, not Infinity: an initial value from C++ must not be overridden by a binding
    property real minHeight: 24
    property real maxHeight: 1e6
    property bool preferBelow: true
    property real verticalOffset: 24
    property string triggerMode: "longpress"   // "manual", "longpress" or "tap"
    property int cursorShape: -1               // a Qt.CursorShape, or -1 for the content's own
    property bool hoverShown: false
    property bool forced: false
    readonly property alias shown: tip.visible

    HoverHandler {
        id: hover
        cursorShape: root.cursorShape >= 0 ? root.cursorShape : Qt.ArrowCursor
        onHoveredChanged: {
            if (hovered) {
                exitTimer.stop()
                root.hoverShown = root.triggerMode !== "manual"
            } else {
                exitTimer.restart()
            }
        }
    }
    Timer {
        id: exitTimer
        interval: root.exitDelay
        onTriggered: { root.hoverShown = false; root.forced = false }
    }
    TapHandler {
        // Only for a tooltip shown by taps: a tap handler over the content keeps its controls
        // from seeing the click. With the pointer on a desktop, "longpress" shows on hover.
        enabled: root.triggerMode === "tap"
        grabPermissions: PointerHandler.TakeOverForbidden
        onTapped: root.forced = !root.forced || !tip.visible
    }

    T.ToolTip {
        id: tip
        parent: root
        // Shown by the binding alone: a popup that closed itself would break it.
        closePolicy: T.Popup.NoAutoClose
        visible: (root.hoverShown || root.forced) && root.text.length > 0
        delay: root.forced ? 0 : root.delay
        timeout: root.timeout
        text: root.text
        leftPadding: root.leftPadding
        topPadding: root.topPadding
        rightPadding: root.rightPadding
        bottomPadding: root.bottomPadding
        leftMargin: root.leftMargin
        topMargin: root.topMargin
        rightMargin: root.rightMargin
        bottomMargin: root.bottomMargin
        // The templates give a popup no implicit size: the bubble fits its text and padding.
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        width: Math.min(Math.max(implicitWidth, root.minWidth), root.maxWidth)
        height: Math.min(Math.max(implicitHeight, root.minHeight), root.maxHeight)
        x: (root.width - width) / 2
        // Centred on the area, vertical offset from its centre, below unless asked otherwise.
        y: root.preferBelow ? root.height / 2 + root.verticalOffset
                            : root.height / 2 - root.verticalOffset - height
        contentItem: Text {
            text: tip.text
            color: root.textColor
            font: root.textFont
            wrapMode: Text.Wrap
            horizontalAlignment: root.textAlignment
            verticalAlignment: Text.AlignVCenter
        }
        background: BoxDecoration { boxPaint: root.paint }
    }
}
