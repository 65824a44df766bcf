import QtQuick
import QtQuick.Templates as T

// The iOS-style segmented controls under their segments: the bordered row of segments (the
// selected one filled, the pressed one tinted) or, when sliding, the track with a thumb that
// glides to the selected segment. The view lays out the segments and gives their spans; input
// goes to the view: "press" (index, or -1 when the press ends), "choose" (index), "step" (-1 or
// 1 from the arrow keys).
T.Control {
    id: look
    property QtObject relay
    property var spans: []              // [x, width] of each segment, in this item
    property int selected: -1
    property int pressedIndex: -1
    property bool sliding: false
    property bool interactive: true
    property real radius: 4
    property color borderColor: "blue"
    property color selectedColor: "blue"
    property color unselectedColor: "white"
    property color clickColor: "lightblue"
    property color trackColor: "#1f767680"
    property color thumbColor: "white"
    property color dividerColor: "#4d3c3c43"
    property real thumbInset: 2
    // The thumb glides from the second placement on (it starts where it belongs).
    property bool ready: false
    onSpansChanged: if (spans.length > 0 && !ready) Qt.callLater(() => look.ready = true)
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: false
    padding: 0

    function indexAt(x) {
        for (let i = 0; i < spans.length; ++i)
            if (x >= spans[i][0] && x < spans[i][0] + spans[i][1])
                return i
        return -1
    }
    function spanX(i) { return i >= 0 && i < spans.length ? spans[i][0] : 0 }
    function spanW(i) { return i >= 0 && i < spans.length ? spans[i][1] : 0 }

    Keys.onLeftPressed: if (relay) relay.fire("step", -1)
    Keys.onRightPressed: if (relay) relay.fire("step", 1)

    // The bordered form: each segment's fill, then the border and the lines between segments.
    Rectangle {
        anchors.fill: parent
        visible: !look.sliding
        radius: look.radius
        color: look.unselectedColor
    }
    Repeater {
        model: look.sliding ? 0 : look.spans.length
        Item {
            required property int index
            readonly property bool first: index === 0
            readonly property bool last: index === look.spans.length - 1
            x: look.spanX(index)
            width: look.spanW(index)
            height: look.height
            visible: fill.color.a > 0
            Rectangle {
                id: fill
                anchors.fill: parent
                radius: parent.first || parent.last ? look.radius : 0
                color: index === look.selected ? look.selectedColor
                     : index === look.pressedIndex ? look.clickColor : "transparent"
            }
            // Square off the inner corners of the end segments.
            Rectangle {
                visible: parent.first !== parent.last && (parent.first || parent.last)
                x: parent.first ? parent.width / 2 : 0
                width: parent.width / 2
                height: parent.height
                color: fill.color
            }
        }
    }
    Repeater {
        model: look.sliding ? 0 : Math.max(0, look.spans.length - 1)
        Rectangle {
            required property int index
            x: look.spanX(index + 1) - 0.5
            width: 1
            height: look.height
            color: look.borderColor
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: !look.sliding
        radius: look.radius
        color: "transparent"
        border.width: 1
        border.color: look.borderColor
    }

    // The sliding form: the track, the lines between unselected segments, the thumb.
    Rectangle {
        anchors.fill: parent
        visible: look.sliding
        radius: look.radius
        color: look.trackColor
    }
    Repeater {
        model: look.sliding ? Math.max(0, look.spans.length - 1) : 0
        Rectangle {
            required property int index
            x: look.spanX(index + 1) - 0.5
            width: 1
            height: Math.min(14, look.height / 2)
            y: (look.height - height) / 2
            color: look.dividerColor
            opacity: index === look.selected || index + 1 === look.selected ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }
    Rectangle {
        id: thumb
        objectName: "segmentThumb"
        visible: look.sliding && look.selected >= 0 && look.selected < look.spans.length
        x: look.spanX(look.selected)
        y: look.thumbInset
        width: look.spanW(look.selected)
        height: look.height - 2 * look.thumbInset
        radius: Math.max(0, look.radius - 2)
        color: look.thumbColor
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.04)
        scale: look.pressedIndex >= 0 && look.pressedIndex === look.selected ? 0.95 : 1
        Behavior on x { enabled: look.ready; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on width { enabled: look.ready; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 150 } }
        Rectangle {
            // A soft shadow under the thumb.
            z: -1
            x: 0
            y: 2
            width: parent.width
            height: parent.height
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.08)
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: look.interactive
        onPressed: mouse => {
            look.forceActiveFocus(Qt.MouseFocusReason)
            if (look.relay) look.relay.fire("press", look.indexAt(mouse.x))
        }
        // A press dragged along a sliding control shows where the thumb will go.
        onPositionChanged: mouse => {
            if (look.sliding && pressed && look.relay) look.relay.fire("press", look.indexAt(mouse.x))
        }
        onReleased: mouse => {
            const i = containsMouse || look.sliding ? look.indexAt(mouse.x) : -1
            if (look.relay) {
                look.relay.fire("press", -1)
                if (i >= 0) look.relay.fire("choose", i)
            }
        }
        onCanceled: if (look.relay) look.relay.fire("press", -1)
    }
}
