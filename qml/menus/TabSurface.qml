import QtQuick
import QtQuick.Templates as T

// The pressable cell of one tab: the state layer of the interaction state (hover, keyboard
// focus, press) and a ripple from the press point; the tab's content is laid out by the view on
// top. Input goes to the view through the relay with the tab's index: "click", "hover" (a map
// with "hovering" and "index"), "step" (-1 or 1 for the arrow keys).
T.TabButton {
    id: cell
    property QtObject relay
    property int index: 0
    property bool on: false
    // State layers as [normal, hovered, focused, pressed].
    property var overlayColors: ["transparent", "transparent", "transparent", "transparent"]
    property color splashColor: "transparent"
    property real radius: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    contentItem: null
    checkable: false
    checked: on

    onClicked: if (relay) relay.fire("click", index)
    Keys.onReturnPressed: if (relay) relay.fire("click", index)
    Keys.onEnterPressed: if (relay) relay.fire("click", index)
    Keys.onLeftPressed: if (relay) relay.fire("step", -1)
    Keys.onRightPressed: if (relay) relay.fire("step", 1)
    onHoveredChanged: if (relay) relay.fire("hover", { "hovering": hovered, "index": index })
    onPressed: {
        ripple.x = pressX - ripple.width / 2
        ripple.y = pressY - ripple.height / 2
        rippleAnim.restart()
    }

    background: Rectangle {
        radius: cell.radius
        clip: true
        color: !cell.enabled || cell.overlayColors.length < 4 ? "transparent"
             : cell.down ? cell.overlayColors[3] : cell.visualFocus ? cell.overlayColors[2]
             : cell.hovered ? cell.overlayColors[1] : cell.overlayColors[0]
        Rectangle {
            id: ripple
            readonly property real reach: 2 * Math.sqrt(cell.width * cell.width + cell.height * cell.height)
            width: reach
            height: reach
            radius: reach / 2
            color: cell.splashColor
            opacity: 0
            scale: 0
        }
    }
    SequentialAnimation {
        id: rippleAnim
        ParallelAnimation {
            NumberAnimation { target: ripple; property: "scale"; from: 0.05; to: 1; duration: 300; easing.type: Easing.OutCubic }
            NumberAnimation { target: ripple; property: "opacity"; from: 1; to: 1; duration: 1 }
        }
        PauseAnimation { duration: cell.pressed ? 150 : 0 }
        NumberAnimation { target: ripple; property: "opacity"; to: 0; duration: 250 }
    }
}
