import QtQuick
import QtQuick.Templates as T

// The options of an autocomplete field: a list under the field (in the window's overlay) that
// never takes the focus, so typing goes on in the field. The view sets the options and the
// highlighted row; a click on a row fires "choose" with its index. Made over the field's item.
Item {
    id: host
    property QtObject relay
    property var options: []
    property int highlighted: 0
    property real maxHeight: 200
    property color surfaceColor: "white"
    property color textColor: "black"
    property color highlightColor: "#1f000000"
    property font font
    readonly property bool opened: popup.visible
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    function open() { popup.open() }
    function close() { popup.close() }

    T.Popup {
        id: popup
        y: host.height
        width: host.width
        height: Math.min(host.maxHeight, list.contentHeight)
        padding: 0
        modal: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        background: Rectangle {
            color: host.surfaceColor
            radius: 4
            border.color: Qt.rgba(0, 0, 0, 0.08)
        }
        contentItem: ListView {
            id: list
            objectName: "optionsList"
            clip: true
            model: host.options
            currentIndex: host.highlighted
            boundsBehavior: Flickable.StopAtBounds
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "option_" + index
                width: ListView.view.width
                height: 48
                color: index === host.highlighted ? host.highlightColor
                     : area.containsMouse ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                Text {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    font: host.font
                    color: host.textColor
                    elide: Text.ElideRight
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: if (host.relay) host.relay.fire("choose", index)
                }
            }
        }
    }
}
