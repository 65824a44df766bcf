import QtQuick

// Pointer input of an interactive box: taps, long presses and hover, reported to the view.
// With ink, the Material state layer (hover, press) and a ripple from the press point show on
// the box, clipped to its corners.
MouseArea {
    id: area
    property QtObject relay
    property bool clickable: false
    property bool longPressable: false
    property bool hoverReports: false
    property bool ink: false
    property color inkColor: "black"
    property bool circle: false
    property real radius: 0
    hoverEnabled: hoverReports || ink
    cursorShape: clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
    onClicked: if (clickable && relay) relay.fire("click")
    onPressed: mouse => {
        if (relay) relay.fire("tap_down", Qt.point(mouse.x, mouse.y))
        if (ink) {
            ripple.x = mouse.x - ripple.width / 2
            ripple.y = mouse.y - ripple.height / 2
            rippleAnim.restart()
        }
    }
    onPressAndHold: if (longPressable && relay) relay.fire("long_press")
    onEntered: if (hoverReports && relay) relay.fire("hover", true)
    onExited: if (hoverReports && relay) relay.fire("hover", false)

    Rectangle {
        id: surface
        anchors.fill: parent
        visible: area.ink
        radius: area.circle ? Math.min(width, height) / 2 : area.radius
        color: "transparent"
        clip: true
        // State layer: 8% of the ink color on hover, 10% while pressed.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: area.inkColor
            opacity: area.pressed ? 0.10 : area.containsMouse ? 0.08 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
        Rectangle {
            id: ripple
            readonly property real reach: 2 * Math.sqrt(area.width * area.width + area.height * area.height)
            width: reach
            height: reach
            radius: reach / 2
            color: area.inkColor
            opacity: 0
            scale: 0
        }
    }
    SequentialAnimation {
        id: rippleAnim
        ParallelAnimation {
            NumberAnimation { target: ripple; property: "scale"; from: 0.05; to: 1; duration: 300; easing.type: Easing.OutCubic }
            NumberAnimation { target: ripple; property: "opacity"; from: 0.12; to: 0.12; duration: 1 }
        }
        PauseAnimation { duration: area.pressed ? 150 : 0 }
        NumberAnimation { target: ripple; property: "opacity"; to: 0; duration: 250 }
    }
}
