import QtQuick

// Takes the pointer over a sheet or a snack bar and, when dragging is on, reports drags to the
// view through the relay. By default only the vertical part counts: "drag" (the distance moved
// down so far) and "release" (distance, and the speed in pixels per second at the end). With
// "bothAxes": "drag" [dx, dy] and "release" [dx, dy, speed x, speed y].
Item {
    property QtObject relay
    property bool draggable: false
    property bool bothAxes: false
    MouseArea {
        id: area
        anchors.fill: parent
        property point start
        property point last
        property real lastTime: 0
        property point speed
        function scene(mouse) { return mapToItem(null, mouse.x, mouse.y) }
        onPressed: (mouse) => {
            start = last = scene(mouse); lastTime = Date.now(); speed = Qt.point(0, 0)
        }
        onPositionChanged: (mouse) => {
            if (!parent.draggable || !parent.relay)
                return
            const p = scene(mouse)
            const now = Date.now()
            if (now > lastTime)
                speed = Qt.point((p.x - last.x) * 1000 / (now - lastTime), (p.y - last.y) * 1000 / (now - lastTime))
            last = p; lastTime = now
            parent.relay.fire("drag", parent.bothAxes ? [p.x - start.x, p.y - start.y] : Math.max(0, p.y - start.y))
        }
        onReleased: (mouse) => {
            if (!parent.draggable || !parent.relay)
                return
            parent.relay.fire("release", parent.bothAxes ? [last.x - start.x, last.y - start.y, speed.x, speed.y]
                                                         : [Math.max(0, last.y - start.y), speed.y])
        }
    }
}
