import QtQuick
import QtQuick.Shapes

// Shown while the client connects (a spinner and a message) or after it failed (an error box).
Rectangle {
    id: root
    property bool loading: true
    property string message
    property color surfaceColor: "#fef7ff"
    property color indicatorColor: "#6750a4"
    property color textColor: "#1d1b20"
    property color errorContainerColor: "#f9dedc"
    property color errorContentColor: "#410e0b"
    color: surfaceColor

    Column {
        visible: root.loading
        anchors.centerIn: parent
        spacing: 10
        Item {
            width: 30
            height: 30
            anchors.horizontalCenter: parent.horizontalCenter
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: root.indicatorColor
                    strokeWidth: 3
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc { centerX: 15; centerY: 15; radiusX: 13.5; radiusY: 13.5; startAngle: 0; sweepAngle: 270 }
                }
            }
            RotationAnimator on rotation { from: 0; to: 360; duration: 1200; loops: Animation.Infinite; running: root.loading && root.visible }
        }
        Text {
            visible: root.message.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            color: root.textColor
            font.pixelSize: 12
        }
    }

    Rectangle {
        visible: !root.loading && root.message.length > 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, errorRow.implicitWidth + 20)
        height: errorRow.implicitHeight + 20
        radius: 8
        color: root.errorContainerColor
        Row {
            id: errorRow
            x: 10
            y: 10
            spacing: 8
            Text {
                text: "\u26a0"
                font.pixelSize: 30
                color: root.errorContentColor
            }
            TextEdit {
                width: Math.min(implicitWidth, root.width - 40 - 20 - 38)
                text: root.message
                color: root.errorContentColor
                font.pixelSize: 12
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
            }
        }
    }
}
