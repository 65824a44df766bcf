import QtQuick

// The pointer over one cell of a data table (or one heading): the gestures the cell listens to,
// reported through the relay with the cell's index ("tap", "double_tap", "long_press",
// "tap_down" with the point, "tap_cancel"); a sortable heading reports "sort".
Item {
    id: area
    property QtObject relay
    property int index: 0
    property bool tap: false
    property bool doubleTap: false
    property bool longPress: false
    property bool tapDown: false
    property bool tapCancel: false
    property bool sort: false

    HoverHandler {
        cursorShape: area.sort || area.tap || area.doubleTap ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: area.enabled && (area.tap || area.doubleTap || area.longPress || area.tapDown || area.tapCancel || area.sort)
        onPressedChanged: if (pressed && area.tapDown && area.relay)
            area.relay.fire("tap_down", { "index": area.index, "x": point.position.x, "y": point.position.y,
                                          "gx": point.scenePosition.x, "gy": point.scenePosition.y })
        onTapped: {
            if (!area.relay)
                return
            if (area.sort)
                area.relay.fire("sort", area.index)
            else if (tapCount === 2 && area.doubleTap)
                area.relay.fire("double_tap", area.index)
            else if (area.tap)
                area.relay.fire("tap", area.index)
        }
        onLongPressed: if (area.longPress && area.relay) area.relay.fire("long_press", area.index)
        onCanceled: if (area.tapCancel && area.relay) area.relay.fire("tap_cancel", area.index)
    }
}
