import QtQuick

// The input of one wheel of an iOS-style picker, over it: a drag ("drag" with the pixels moved,
// "release" with the speed in pixels per second), the mouse wheel ("wheel" with the rows to
// move), a click ("tap" with its y), and the Up and Down keys ("step"). Shows a thin ring
// around the middle row while it has the focus from the keyboard.
// Assistive tools see a spin box: its value is the row in the middle, from "minimumValue" to
// "maximumValue" (the view keeps them current); a value they write turns the wheel ("set").
Item {
    id: input
    property QtObject relay
    property real rowHeight: 32
    property color ringColor: "blue"
    property bool interactive: true
    property real value: 0
    property real minimumValue: 0
    property real maximumValue: 0
    readonly property real stepSize: 1
    // The row the view last set; any other value was written from outside.
    property real committed: 0
    property bool pointerFocus: false // the focus came with a click: no ring
    activeFocusOnTab: interactive

    onValueChanged: if (value !== committed && relay) relay.fire("set", value)
    onActiveFocusChanged: if (!activeFocus) pointerFocus = false
    Keys.onUpPressed: if (relay) relay.fire("step", -1)
    Keys.onDownPressed: if (relay) relay.fire("step", 1)

    Rectangle {
        visible: input.activeFocus && !input.pointerFocus
        x: 1
        width: parent.width - 2
        y: (parent.height - input.rowHeight) / 2
        height: input.rowHeight
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: input.ringColor
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: input.interactive
        property real lastY: 0
        property real startY: 0
        property real lastTime: 0
        property real speed: 0
        property bool moved: false
        onPressed: mouse => {
            input.pointerFocus = true
            input.forceActiveFocus(Qt.MouseFocusReason)
            lastY = startY = mouse.y
            lastTime = Date.now()
            speed = 0
            moved = false
            if (input.relay) input.relay.fire("hold", 0)
        }
        onPositionChanged: mouse => {
            const now = Date.now()
            const dy = mouse.y - lastY
            if (Math.abs(mouse.y - startY) > 3) moved = true
            if (!moved) return
            const dt = Math.max(1, now - lastTime)
            speed = 0.6 * speed + 0.4 * (dy * 1000 / dt)
            lastY = mouse.y
            lastTime = now
            if (input.relay) input.relay.fire("drag", dy)
        }
        onReleased: mouse => {
            if (!input.relay) return
            if (moved)
                input.relay.fire("release", Date.now() - lastTime > 100 ? 0 : speed)
            else
                input.relay.fire("tap", mouse.y)
        }
        onCanceled: if (input.relay) input.relay.fire("release", 0)
    }
    WheelHandler {
        enabled: input.interactive
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => {
            if (input.relay) input.relay.fire("wheel", event.angleDelta.y)
        }
    }
}
