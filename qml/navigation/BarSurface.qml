import QtQuick

// The surface of a bar: its color, a soft shadow for its elevation (below a top bar, above a
// bottom bar, all round a drawer) and a border on the side that faces the page. With "blur" (a
// sigma) what lies behind the surface shows through its color blurred (made only while set).
Item {
    id: surface
    property color color: "white"
    property real blur: 0
    property real elevation: 0
    property color shadowColor: "black"
    property bool shadowAbove: false
    property bool shadowAround: false
    property color borderColor: "transparent"
    property bool borderOnTop: false
    property real cornerRadius: 0
    property real borderWidth: 0.5

    // All round: three widening rounded boxes, faint each.
    Repeater {
        model: surface.shadowAround && surface.elevation > 0 ? 3 : 0
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * surface.elevation / 2
            x: -spread / 2
            y: -spread / 4 + surface.elevation / 2
            width: surface.width + spread
            height: surface.height + spread
            radius: surface.cornerRadius + spread / 2
            color: surface.shadowColor
            opacity: 0.06
        }
    }
    Rectangle {
        visible: parent.elevation > 0 && !parent.shadowAround
        x: 0
        width: parent.width
        height: Math.min(8, parent.elevation * 1.5)
        y: parent.shadowAbove ? -height : parent.height
        gradient: Gradient {
            // A gradient stop is not an item: it names the surface by id, not through parents.
            GradientStop { position: 0; color: Qt.rgba(surface.shadowColor.r, surface.shadowColor.g, surface.shadowColor.b, surface.shadowAbove ? 0 : 0.18) }
            GradientStop { position: 1; color: Qt.rgba(surface.shadowColor.r, surface.shadowColor.g, surface.shadowColor.b, surface.shadowAbove ? 0.18 : 0) }
        }
    }
    Loader {
        anchors.fill: parent
        active: surface.blur > 0
        sourceComponent: BackdropBlur {
            sigmaX: surface.blur
            sigmaY: surface.blur
            radii: Qt.vector4d(surface.cornerRadius, surface.cornerRadius, surface.cornerRadius, surface.cornerRadius)
            // The software renderer blurs nothing: the bar's own color is all it shows.
            fallbackColor: "transparent"
        }
    }
    Rectangle {
        anchors.fill: parent
        color: parent.color
        radius: parent.cornerRadius
    }
    Rectangle {
        visible: parent.borderColor.a > 0
        width: parent.width
        height: parent.borderWidth
        y: parent.borderOnTop ? 0 : parent.height - height
        color: parent.borderColor
    }
}
