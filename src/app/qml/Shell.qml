import QtQuick

// The screens shown before the app's own page: blank, boot ("first launch") and error.
Rectangle {
    id: shell
    objectName: "shell"

    property string screen: "blank"   // "blank", "boot" or "error"
    property string title: ""
    property string text: ""
    property bool dark: false

    // Baseline Material 3 roles, light and dark.
    readonly property color surface: dark ? "#141218" : "#fef7ff"
    readonly property color onSurface: dark ? "#e6e0e9" : "#1d1b20"
    readonly property color onSurfaceVariant: dark ? "#cac4d0" : "#49454f"
    readonly property color primary: dark ? "#d0bcff" : "#6750a4"
    readonly property color inverseSurface: dark ? "#e6e0e9" : "#322f35"
    readonly property color inverseOnSurface: dark ? "#322f35" : "#f5eff7"

    color: surface
    Behavior on color { ColorAnimation { duration: 200 } }

    // Boot screen: a small spinner above one line of text.
    Column {
        objectName: "bootScreen"
        visible: shell.screen === "boot"
        anchors.centerIn: parent
        spacing: 10

        Item {
            width: 30; height: 30
            anchors.horizontalCenter: parent.horizontalCenter
            Canvas {
                id: spinner
                anchors.fill: parent
                property real angle: 0
                onAngleChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.lineWidth = 3;
                    ctx.lineCap = "round";
                    ctx.strokeStyle = shell.primary;
                    ctx.beginPath();
                    ctx.arc(15, 15, 13.5, angle, angle + Math.PI * 1.5);
                    ctx.stroke();
                }
                NumberAnimation on angle {
                    running: shell.screen === "boot"
                    from: 0; to: Math.PI * 2
                    duration: 1000
                    loops: Animation.Infinite
                }
            }
        }
        Text {
            text: "Preparing the app for its first launch\u2026"
            color: shell.onSurface
            font.pixelSize: 12
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            objectName: "bootProgress"
            visible: shell.text !== ""
            text: shell.text
            color: shell.onSurfaceVariant
            font.pixelSize: 12
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    // Error screen: title and a "Copy" button above the selectable, scrollable text.
    Item {
        objectName: "errorScreen"
        visible: shell.screen === "error"
        anchors.fill: parent
        anchors.margins: 8

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Math.max(titleText.implicitHeight, copyButton.height)

            Text {
                id: titleText
                objectName: "errorTitle"
                anchors { left: parent.left; right: copyButton.left; verticalCenter: parent.verticalCenter }
                text: shell.title
                color: shell.onSurface
                font.pixelSize: 16
                font.weight: Font.Medium
                elide: Text.ElideRight
            }

            Rectangle {
                id: copyButton
                objectName: "copyButton"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: copyRow.implicitWidth + 24
                height: 40
                radius: 20
                color: copyArea.pressed ? Qt.rgba(shell.primary.r, shell.primary.g, shell.primary.b, 0.12)
                     : copyArea.containsMouse ? Qt.rgba(shell.primary.r, shell.primary.g, shell.primary.b, 0.08)
                     : "transparent"

                Row {
                    id: copyRow
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        text: "\ue14d"   // content_copy
                        font.family: "Material Icons"
                        font.pixelSize: 16
                        color: shell.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: "Copy"
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: shell.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    id: copyArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        shellBridge.copyText(shell.text);
                        snackBar.show("Copied to clipboard");
                    }
                }
            }
        }

        Flickable {
            id: flick
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 4 }
            clip: true
            contentWidth: width
            contentHeight: errorText.paintedHeight
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: errorText
                objectName: "errorText"
                width: flick.width
                text: shell.text
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: shell.onSurface
                selectionColor: Qt.rgba(shell.primary.r, shell.primary.g, shell.primary.b, 0.4)
                font.pixelSize: 12
            }
        }
    }

    Rectangle {
        id: snackBar
        objectName: "snackBar"
        property string message: ""
        function show(text) { message = text; visible = true; snackTimer.restart(); }
        visible: false
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        height: 48
        radius: 4
        color: shell.inverseSurface
        Text {
            objectName: "snackBarText"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: snackBar.message
            color: shell.inverseOnSurface
            font.pixelSize: 14
        }
        Timer {
            id: snackTimer
            interval: 4000
            onTriggered: snackBar.visible = false
        }
    }
}
