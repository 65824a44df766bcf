import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T

// A circular progress indicator: the active arc clockwise from the top, the track on the rest of
// the circle (apart from a gap at each end). Indeterminate: an arc that turns and breathes.
T.ProgressBar {
    id: root
    property color barColor: "purple"
    property color trackColor: "transparent"
    property real strokeWidth: 4
    // -1 inside the circle, 0 centred on it, 1 outside (of the box's inscribed circle)
    property real strokeAlign: 0
    property int capStyle: ShapePath.SquareCap
    property real trackGap: 0
    property real diameter: 36
    from: 0
    to: 1
    implicitWidth: diameter
    implicitHeight: diameter
    background: null
    contentItem: Item {
        id: box
        readonly property real radius: Math.max(0, Math.min(width, height) / 2 - root.strokeWidth / 2
                                                   + root.strokeAlign * root.strokeWidth / 2)
        readonly property real circumference: 2 * Math.PI * Math.max(radius, 0.001)
        // the gap between the active arc and the track, in degrees (plus the caps' overhang)
        readonly property real gapDegrees: root.indeterminate ? 0 : (root.trackGap
            + (root.capStyle === ShapePath.FlatCap ? 0 : root.strokeWidth)) / circumference * 360
        property real sweep: root.indeterminate ? breathing : root.position * 360
        property real breathing: 90
        property real spin: 0
        SequentialAnimation on breathing {
            running: root.indeterminate && root.visible
            loops: Animation.Infinite
            NumberAnimation { from: 20; to: 270; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 270; to: 20; duration: 700; easing.type: Easing.InOutQuad }
        }
        RotationAnimator on rotation {
            running: root.indeterminate && root.visible
            from: 0
            to: 360
            duration: 1400
            loops: Animation.Infinite
        }
        Shape {
            anchors.fill: parent
            antialiasing: true
            layer.enabled: false
            ShapePath {
                // the track
                strokeColor: root.indeterminate || box.sweep >= 360 ? "transparent" : root.trackColor
                strokeWidth: root.strokeWidth
                fillColor: "transparent"
                capStyle: root.capStyle
                PathAngleArc {
                    centerX: box.width / 2
                    centerY: box.height / 2
                    radiusX: box.radius
                    radiusY: box.radius
                    startAngle: -90 + box.sweep + (box.sweep > 0 ? box.gapDegrees : 0)
                    sweepAngle: Math.max(0, 360 - box.sweep - (box.sweep > 0 ? 2 * box.gapDegrees : 0))
                }
            }
            ShapePath {
                // the active arc
                strokeColor: box.sweep > 0 ? root.barColor : "transparent"
                strokeWidth: root.strokeWidth
                fillColor: "transparent"
                capStyle: root.capStyle
                PathAngleArc {
                    centerX: box.width / 2
                    centerY: box.height / 2
                    radiusX: box.radius
                    radiusY: box.radius
                    startAngle: -90
                    sweepAngle: Math.min(box.sweep, 359.99)
                }
            }
        }
    }
}
