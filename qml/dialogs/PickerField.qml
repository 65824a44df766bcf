import QtQuick
import QtQuick.Templates as T

// The outlined text entry of the pickers: a label in the outline's notch, a hint while empty
// and an error line below (the outline turns to the error color).
Item {
    id: entry
    property alias text: field.text
    property alias field: field
    property string label
    property string hint
    property string error
    property string fontFamily
    property real fontSize: 16
    property bool centred: false
    property var colors
    implicitWidth: 280
    implicitHeight: frame.height + (error !== "" ? errorLine.implicitHeight + 4 : 0)
    Accessible.role: Accessible.EditableText
    Accessible.name: label

    Rectangle {
        id: frame
        width: parent.width
        height: Math.max(56, entry.fontSize * 1.5 + 24)
        radius: 4
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: entry.error !== "" ? entry.colors.error
                      : field.activeFocus ? entry.colors.primary : entry.colors.outline

        T.TextField {
            id: field
            anchors.fill: parent
            leftPadding: 16
            rightPadding: 16
            topPadding: 0
            bottomPadding: 0
            background: null
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: entry.centred ? TextInput.AlignHCenter : TextInput.AlignLeft
            font.family: entry.fontFamily
            font.pixelSize: entry.fontSize
            color: entry.colors.onSurface
            selectByMouse: true
            selectionColor: entry.colors.primaryContainer
            selectedTextColor: entry.colors.onPrimaryContainer
            Accessible.name: entry.label
            Text {
                anchors.fill: parent
                leftPadding: field.leftPadding
                rightPadding: field.rightPadding
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: field.horizontalAlignment
                visible: field.text === ""
                text: entry.hint
                font: field.font
                color: entry.colors.onSurfaceVariant
            }
        }
        // The label sits in a notch of the outline.
        Rectangle {
            visible: entry.label !== ""
            x: 12
            y: -height / 2
            width: labelText.implicitWidth + 8
            height: labelText.implicitHeight
            color: entry.colors.surface
            Text {
                id: labelText
                anchors.centerIn: parent
                text: entry.label
                font.family: entry.fontFamily
                font.pixelSize: 12
                color: entry.error !== "" ? entry.colors.error
                       : field.activeFocus ? entry.colors.primary : entry.colors.onSurfaceVariant
            }
        }
    }
    Text {
        id: errorLine
        anchors.top: frame.bottom
        anchors.topMargin: 4
        x: 16
        width: parent.width - 32
        visible: entry.error !== ""
        text: entry.error
        wrapMode: Text.Wrap
        font.family: entry.fontFamily
        font.pixelSize: 12
        color: entry.colors.error
    }
}
