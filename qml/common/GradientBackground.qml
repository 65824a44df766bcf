import QtQuick

// A box filled with a linear gradient (vertical or horizontal) instead of a color.
Rectangle {
    id: root
    property bool circle: false
    property real cornerRadius: 0
    property var stops: []          // [[position, color], ...]
    property bool horizontal: false
    radius: circle ? Math.min(width, height) / 2 : cornerRadius
    border.width: 0
    gradient: Gradient {
        id: grad
        orientation: root.horizontal ? Gradient.Horizontal : Gradient.Vertical
    }
    Component {
        id: stopComponent
        GradientStop {}
    }
    onStopsChanged: grad.stops = stops.map(s => stopComponent.createObject(grad, {position: s[0], color: s[1]}))
    Component.onCompleted: grad.stops = stops.map(s => stopComponent.createObject(grad, {position: s[0], color: s[1]}))
}
