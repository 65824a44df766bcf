import QtQuick

// The lines a data table draws over its rows: one per column boundary ("columns": x offsets)
// and the bottom line.
Item {
    id: grid
    property var columns: []
    property color lineColor: "transparent"
    property real lineWidth: 0
    property color bottomColor: "transparent"
    property real bottomWidth: 0

    Repeater {
        model: grid.lineWidth > 0 ? grid.columns : []
        Rectangle {
            x: modelData - grid.lineWidth / 2
            width: grid.lineWidth
            height: grid.height
            color: grid.lineColor
        }
    }
    Rectangle {
        y: grid.height - grid.bottomWidth
        width: grid.width
        height: grid.bottomWidth
        color: grid.bottomColor
        visible: grid.bottomWidth > 0
    }
}
