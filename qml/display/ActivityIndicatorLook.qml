import QtQuick

// An iOS-style activity indicator: eight ticks round a centre, the brightest one moving round
// while it spins; with a progress, that share of the ticks shown still.
Item {
    id: root
    property real radius: 10
    property color color: "#999999"
    property bool spinning: true
    property real progress: -1 // below 0: spinning indicator
    property int step: 0
    readonly property int ticks: 8
    implicitWidth: radius * 2
    implicitHeight: radius * 2
    Timer {
        interval: 1000 / root.ticks
        repeat: true
        running: root.spinning && root.progress < 0 && root.visible
        onTriggered: root.step = (root.step + 1) % root.ticks
    }
    Repeater {
        model: root.ticks
        Rectangle {
            readonly property int age: (root.step - index + root.ticks) % root.ticks
            width: root.radius / 5
            height: root.radius / 2
            radius: width / 2
            x: root.width / 2 - width / 2
            y: root.height / 2 - root.radius
            color: root.color
            visible: root.progress < 0 || index < Math.round(root.progress * root.ticks)
            opacity: root.progress >= 0 ? 1 : 1 - age * 0.1
            transform: Rotation { origin.x: width / 2; origin.y: root.radius; angle: index * 360 / root.ticks }
        }
    }
}
