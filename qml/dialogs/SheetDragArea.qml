import QtQuick

// Takes the pointer over a sheet and, when dragging is on, reports vertical drags to the view
// through the relay: "drag" (the distance moved down so far) and "release" (distance, and the
// speed in pixels per second at the end).
Item {
    property QtObject relay
    property bool draggable: false
    MouseArea {
        id: area
        anchors.fill: parent
        property real startY: 0
        property real lastY: 0
        property real lastTime: 0
        property real speed: 0
        onPressed: (mouse) => {
            const p = mapToItem(null, mouse.x, mouse.y)
            startY = p.y; lastY = p.y; lastTime = Date.now(); speed = 0
        }
        onPositionChanged: (mouse) => {
            if (!parent.draggable || !parent.relay)
                return
            const p = mapToItem(null, mouse.x, mouse.y)
            const now = Date.now()
            if (now > lastTime)
                speed = (p.y - lastY) * 1000 / (now - lastTime)
            lastY = p.y; lastTime = now
            parent.relay.fire("drag", Math.max(0, p.y - startY))
        }
        onReleased: (mouse) => {
            if (parent.draggable && parent.relay)
                parent.relay.fire("release", [Math.max(0, lastY - startY), speed])
        }
    }
}
