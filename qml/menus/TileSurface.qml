import QtQuick
import QtQuick.Templates as T

// The surface of a list tile: its background color, the state layer of the interaction state
// (hover, keyboard focus, press) and a ripple from the press point, clipped to the tile's
// corners. The tile's parts are laid out by the view on top of it. Input goes to the view through
// the relay: "click", "long_press", "focus", "blur"; Enter and Space press a focused tile.
T.ItemDelegate {
    id: tile
    property QtObject relay
    property color tileColor: "transparent"
    property color hoverColor: "transparent"
    property color focusColor: "transparent"
    property color splashColor: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 0
    // iOS-style tiles show a flat color while pressed instead of the ripple.
    property color pressedColor: "transparent"
    // Menu entries whose style colors the tile while hovered or focused (else undefined).
    property var hoveredTileColor
    property var focusedTileColor
    property bool clickable: false
    property bool longPressable: false
    // Menu entries: the arrow keys move to the entry above or below ("step" -1 or 1) and to the
    // side ("side" -1 or 1); the pointer over an entry may report "hover" and take the focus.
    property bool arrowKeys: false
    property bool hoverReports: false
    property bool focusOnHover: false
    property real radius: 0            // negative: half the height (a stadium)
    property real splashRadius: -1     // set: the ripple grows to this radius around the centre
    readonly property real cornerRadius: radius < 0 ? height / 2 : Math.min(radius, height / 2, width / 2)
    readonly property bool interactive: enabled && (clickable || longPressable)
    hoverEnabled: interactive
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    padding: 0
    contentItem: null

    onClicked: if (clickable && relay) relay.fire("click")
    onPressAndHold: if (longPressable && relay) relay.fire("long_press")
    Keys.onReturnPressed: if (clickable && relay) relay.fire("click")
    Keys.onEnterPressed: if (clickable && relay) relay.fire("click")
    Keys.onUpPressed: (event) => { event.accepted = arrowKeys; if (arrowKeys && relay) relay.fire("step", -1) }
    Keys.onDownPressed: (event) => { event.accepted = arrowKeys; if (arrowKeys && relay) relay.fire("step", 1) }
    Keys.onLeftPressed: (event) => { event.accepted = arrowKeys && hoverReports; if (event.accepted && relay) relay.fire("side", -1) }
    Keys.onRightPressed: (event) => { event.accepted = arrowKeys && hoverReports; if (event.accepted && relay) relay.fire("side", 1) }
    onHoveredChanged: {
        if (hoverReports && relay) relay.fire("hover", hovered)
        if (focusOnHover && hovered && interactive) forceActiveFocus(Qt.MouseFocusReason)
    }
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")
    onPressed: {
        if (!interactive || splashColor.a === 0)
            return
        ripple.x = (splashRadius > 0 ? width / 2 : pressX) - ripple.width / 2
        ripple.y = (splashRadius > 0 ? height / 2 : pressY) - ripple.height / 2
        rippleAnim.restart()
    }

    background: Rectangle {
        radius: tile.cornerRadius
        color: !tile.interactive ? tile.tileColor
             : tile.down && tile.pressedColor.a > 0 ? tile.pressedColor
             : tile.visualFocus && tile.focusedTileColor !== undefined ? tile.focusedTileColor
             : tile.hovered && tile.hoveredTileColor !== undefined ? tile.hoveredTileColor
             : tile.tileColor
        border.color: tile.borderColor
        border.width: tile.borderWidth
        clip: true
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: !tile.interactive ? "transparent"
                 : tile.visualFocus ? tile.focusColor
                 : tile.hovered ? tile.hoverColor : "transparent"
        }
        Rectangle {
            id: ripple
            readonly property real reach: tile.splashRadius > 0 ? 2 * tile.splashRadius
                                        : 2 * Math.sqrt(tile.width * tile.width + tile.height * tile.height)
            width: reach
            height: reach
            radius: reach / 2
            color: tile.splashColor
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
        PauseAnimation { duration: tile.pressed ? 150 : 0 }
        NumberAnimation { target: ripple; property: "opacity"; to: 0; duration: 250 }
    }
}
