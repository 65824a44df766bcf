import QtQuick

// White text on a red box; the texts can be selected and copied.
Rectangle {
    id: root
    property string title
    property string description
    color: "#f44336"
    radius: 3
    implicitWidth: Math.max(titleText.implicitWidth, root.description ? descriptionText.implicitWidth : 0) + 10
    implicitHeight: column.implicitHeight + 10

    Column {
        id: column
        x: 5
        y: 5
        width: root.width - 10
        spacing: 5
        TextEdit {
            id: titleText
            width: parent.width
            text: root.title
            color: "white"
            font.pixelSize: 12
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
        }
        TextEdit {
            id: descriptionText
            visible: root.description.length > 0
            width: parent.width
            text: root.description
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 11
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
        }
    }
}
