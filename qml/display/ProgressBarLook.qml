import QtQuick
import QtQuick.Templates as T

// A linear progress indicator. Determinate: the active part from the start, a gap, the track,
// and the stop indicator at the track's end. Indeterminate: a part sliding along the track.
T.ProgressBar {
    id: root
    property color barColor: "purple"
    property color trackColor: "lavender"
    property color stopColor: "purple"
    property real barHeight: 4
    property real trackGap: 4
    property real stopRadius: 2
    property real cornerRadius: 2
    property bool flipped: false
    from: 0
    to: 1
    implicitWidth: 0
    implicitHeight: barHeight
    background: null
    contentItem: Item {
        id: box
        clip: root.indeterminate
        transform: Scale { xScale: root.flipped ? -1 : 1; origin.x: box.width / 2 }
        readonly property real activeEnd: root.indeterminate ? 0 : root.position * width
        readonly property real gap: root.indeterminate || root.position <= 0 || root.position >= 1 ? 0 : root.trackGap
        Rectangle {
            // the track
            x: root.indeterminate ? 0 : box.activeEnd + box.gap
            width: Math.max(0, box.width - x)
            height: box.height
            radius: root.cornerRadius
            color: root.trackColor
        }
        Rectangle {
            // the stop indicator at the track's end
            visible: !root.indeterminate && root.stopRadius > 0 && root.position < 1
            width: Math.min(2 * root.stopRadius, box.height)
            height: width
            radius: width / 2
            x: box.width - box.height / 2 - width / 2
            y: (box.height - height) / 2
            color: root.stopColor
        }
        Rectangle {
            // the active part
            id: active
            x: 0
            width: root.indeterminate ? box.width * 0.4 : box.activeEnd
            height: box.height
            radius: root.cornerRadius
            color: root.barColor
            NumberAnimation on x {
                running: root.indeterminate && root.visible
                from: -box.width * 0.4
                to: box.width
                duration: 1800
                loops: Animation.Infinite
                easing.type: Easing.InOutCubic
            }
        }
    }
}
