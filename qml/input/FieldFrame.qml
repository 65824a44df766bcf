import QtQuick
import QtQuick.Shapes

// The frame of a Material text field, under its content: the fill, the border (an outline with
// a notch for the floating label, an underline, or none) and the label, which rests where the
// text begins and floats to the top when the field has focus or text. The view sets colors and
// widths per state; hover is the frame's own.
Item {
    id: frame
    property string kind: "outline"      // outline, underline, none
    property real radius: 4
    property color fillColor: "transparent"
    property color hoverFillColor: fillColor
    property color borderColor: "gray"
    property real borderWidth: 1
    property color hoverBorderColor: borderColor
    property color focusBorderColor: "blue"
    property real focusBorderWidth: 2
    property bool focused: false
    property bool enabledLook: true
    property string label
    property font labelFont
    property color labelColor: "gray"
    property color focusLabelColor: labelColor
    property bool floating: false
    property real floatX: 16
    property real floatY: 8              // top of the floating label in filled and underline frames
    property Item textItem               // where the label rests
    property real restYOffset: 0         // moves the resting label (centred in filled frames)
    property bool restAtTop: false       // the resting label sits on the first line, not the middle
    property bool animate: false
    readonly property bool hovered: hover.hovered && enabledLook
    readonly property real lineWidth: focused ? focusBorderWidth : borderWidth
    readonly property color lineColor: focused ? focusBorderColor : hovered ? hoverBorderColor : borderColor
    readonly property real floatScale: 0.75
    readonly property bool notched: kind === "outline" && label.length > 0 && floating
    readonly property real notchStart: floatX - 4
    readonly property real notchEnd: floatX + labelText.implicitWidth * floatScale + 4

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        visible: frame.kind !== "underline"
        radius: frame.kind === "outline" ? frame.radius : 0
        color: frame.hovered ? frame.hoverFillColor : frame.fillColor
    }
    Rectangle {
        // Top corners rounded, square at the bottom.
        anchors.fill: parent
        visible: frame.kind === "underline"
        color: "transparent"
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + frame.radius
            radius: frame.radius
            color: frame.hovered ? frame.hoverFillColor : frame.fillColor
        }
    }
    Rectangle {
        visible: frame.kind === "underline" && frame.lineWidth > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: frame.lineWidth
        color: frame.lineColor
    }
    Shape {
        id: outline
        anchors.fill: parent
        visible: frame.kind === "outline" && frame.lineWidth > 0
        readonly property real h: frame.lineWidth / 2
        readonly property real r: Math.min(frame.radius, width / 2, height / 2)
        ShapePath {
            strokeColor: frame.lineColor
            strokeWidth: frame.lineWidth
            fillColor: "transparent"
            startX: frame.notched ? frame.notchStart : outline.r + outline.h
            startY: outline.h
            PathLine { x: outline.r + outline.h; y: outline.h }
            PathArc { x: outline.h; y: outline.r + outline.h; radiusX: outline.r; radiusY: outline.r; direction: PathArc.Counterclockwise }
            PathLine { x: outline.h; y: outline.height - outline.r - outline.h }
            PathArc { x: outline.r + outline.h; y: outline.height - outline.h; radiusX: outline.r; radiusY: outline.r; direction: PathArc.Counterclockwise }
            PathLine { x: outline.width - outline.r - outline.h; y: outline.height - outline.h }
            PathArc { x: outline.width - outline.h; y: outline.height - outline.r - outline.h; radiusX: outline.r; radiusY: outline.r; direction: PathArc.Counterclockwise }
            PathLine { x: outline.width - outline.h; y: outline.r + outline.h }
            PathArc { x: outline.width - outline.r - outline.h; y: outline.h; radiusX: outline.r; radiusY: outline.r; direction: PathArc.Counterclockwise }
            PathLine { x: frame.notched ? frame.notchEnd : outline.r + outline.h; y: outline.h }
        }
    }
    Text {
        id: labelText
        objectName: "fieldLabel"
        visible: frame.label.length > 0
        text: frame.label
        font: frame.labelFont
        color: frame.focused ? frame.focusLabelColor : frame.labelColor
        transformOrigin: Item.TopLeft
        readonly property point rest: frame.textItem
            ? Qt.point(frame.textItem.x + (frame.textItem.parent ? frame.textItem.parent.x : 0),
                       frame.textItem.y + (frame.textItem.parent ? frame.textItem.parent.y : 0)
                           + (frame.restAtTop ? 0 : (frame.textItem.height - implicitHeight) / 2)
                           + frame.restYOffset)
            : Qt.point(16, (frame.height - implicitHeight) / 2)
        x: frame.floating ? frame.floatX : rest.x
        y: !frame.floating ? rest.y
           : frame.kind === "outline" ? -implicitHeight * frame.floatScale / 2 : frame.floatY
        scale: frame.floating ? frame.floatScale : 1
        Behavior on x { enabled: frame.animate; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on y { enabled: frame.animate; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on scale { enabled: frame.animate; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
}
