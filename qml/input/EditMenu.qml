import QtQuick
import QtQuick.Templates as T

// The edit menu of a text field (right click): undo, redo, cut, copy, paste, select all, each
// enabled when it can act. Opens in the window's overlay at the pointer.
T.Popup {
    id: menu
    property Item editor
    property bool dark: false
    property bool obscured: false
    padding: 4
    modal: false
    focus: false
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    implicitWidth: 180
    implicitHeight: column.implicitHeight + 8
    background: Rectangle {
        radius: 4
        color: menu.dark ? "#2b2930" : "#f3edf7"
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }

    function openAt(x, y) {
        menu.x = x
        menu.y = y
        menu.open()
    }

    contentItem: Column {
        id: column
        Repeater {
            model: [
                { label: qsTr("Undo"), key: "Ctrl+Z", act: "undo", on: menu.editor && menu.editor.canUndo },
                { label: qsTr("Redo"), key: "Ctrl+Shift+Z", act: "redo", on: menu.editor && menu.editor.canRedo },
                { label: qsTr("Cut"), key: "Ctrl+X", act: "cut",
                  on: menu.editor && !menu.obscured && !menu.editor.readOnly && menu.editor.selectedText.length > 0 },
                { label: qsTr("Copy"), key: "Ctrl+C", act: "copy",
                  on: menu.editor && !menu.obscured && menu.editor.selectedText.length > 0 },
                { label: qsTr("Paste"), key: "Ctrl+V", act: "paste", on: menu.editor && menu.editor.canPaste },
                { label: qsTr("Select All"), key: "Ctrl+A", act: "selectAll", on: menu.editor && menu.editor.length > 0 }
            ]
            delegate: Rectangle {
                required property var modelData
                width: 172
                height: 32
                color: area.containsMouse && modelData.on ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
                objectName: "editMenu_" + modelData.act
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    font.pixelSize: 14
                    color: menu.dark ? "#e6e0e9" : "#1d1b20"
                    opacity: modelData.on ? 1 : 0.38
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.key
                    font.pixelSize: 12
                    color: menu.dark ? "#cac4d0" : "#49454f"
                    opacity: modelData.on ? 1 : 0.38
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: modelData.on
                    onClicked: {
                        menu.close()
                        menu.editor.forceActiveFocus()
                        menu.editor[modelData.act]()
                    }
                }
            }
        }
    }
}
