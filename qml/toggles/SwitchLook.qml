import QtQuick

// A switch: Material 3 (a 52 x 32 track, a thumb that grows from 16 to 24 pixels when on and to
// 28 while pressed, an optional icon in the thumb) or iOS-style (a 51 x 31 track, a white
// 27-pixel thumb with a soft shadow).
ToggleLook {
    id: control
    property color trackColor: "gray"
    property color trackOutlineColor: "transparent"
    property real trackOutlineWidth: 2
    property color thumbColor: "white"
    property string iconText
    property string iconFamily
    property color iconColor: "black"
    property url thumbImage
    implicitWidth: cupertino ? 51 : 60
    implicitHeight: cupertino ? 31 : 40

    Rectangle {
        id: track
        anchors.centerIn: parent
        width: control.cupertino ? 51 : 52
        height: control.cupertino ? 31 : 32
        radius: height / 2
        color: control.trackColor
        border.width: control.cupertino ? control.trackOutlineWidth : (control.on ? 0 : control.trackOutlineWidth)
        border.color: control.trackOutlineColor
        Behavior on color { enabled: control.animate; ColorAnimation { duration: 120 } }
    }
    Item {
        id: thumbSlot
        width: 40
        height: 40
        anchors.verticalCenter: parent.verticalCenter
        x: control.cupertino ? (control.on ? track.x + track.width - 29 - 6.5 : track.x - 6.5)
                             : (control.on ? track.x + track.width - 36 : track.x - 4)
        Behavior on x { enabled: control.animate; NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Rectangle {
            visible: !control.cupertino
            anchors.fill: parent
            radius: width / 2
            color: control.overlay
        }
        Rectangle {
            visible: control.cupertino
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 1.5
            width: 28
            height: 28
            radius: 14
            color: Qt.rgba(0, 0, 0, 0.12)
        }
        Rectangle {
            id: thumb
            anchors.centerIn: parent
            width: control.cupertino ? 27 : control.down ? 28 : (control.on || control.iconText.length > 0) ? 24 : 16
            height: width
            radius: width / 2
            color: control.thumbColor
            Behavior on width { enabled: control.animate; NumberAnimation { duration: 100 } }
            Image {
                anchors.fill: parent
                visible: control.cupertino && control.thumbImage.toString().length > 0
                source: control.thumbImage
                fillMode: Image.PreserveAspectCrop
                onStatusChanged: if (status === Image.Error && control.relay) control.relay.fire("image_error", source.toString())
            }
            Text {
                anchors.centerIn: parent
                visible: control.iconText.length > 0
                text: control.iconText
                font.family: control.iconFamily
                font.pixelSize: 16
                color: control.iconColor
            }
        }
    }
    Rectangle {
        visible: control.visualFocus
        anchors.centerIn: track
        width: track.width + 6
        height: track.height + 6
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: control.focusColor
    }
}
