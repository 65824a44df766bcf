import QtQuick
import QtQuick.Templates as T

// The layer of one dialog above everything in the window: a popup on the window's overlay that
// covers the window, with the barrier (which takes the pointer) and a body the view lays the
// dialog into. The popup is modal and a tab fence, so Tab stays inside. Input goes to the view
// through the relay: "barrier" (a click on the barrier), "escape", "enter" (Return or Enter not
// taken by the focused item), "opened" and "closed" (after the exit animation).
// "motion" picks the animation: "fade" (dialogs: fade and grow), "slide" (sheets from the
// bottom edge) or "appear" (menus: fade in place).
Item {
    id: layer
    property QtObject relay
    property color barrierColor: "#52000000"
    property bool barrierShown: true
    property string motion: "fade"
    property int enterMs: 150
    property int exitMs: 100
    // The body's easing curves (set by the view with the layer).
    property var enterEasing
    property var exitEasing
    readonly property alias popup: popup
    readonly property alias body: body
    width: 0
    height: 0

    function show() { popup.open() }
    function hide() { popup.close() }

    T.Popup {
        id: popup
        parent: T.Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: layer.barrierShown
        dim: false
        focus: true
        closePolicy: T.Popup.NoAutoClose

        background: Rectangle {
            id: barrier
            color: layer.barrierShown ? layer.barrierColor : "transparent"
        }

        contentItem: Item {
            id: frame
            focus: true
            Keys.onEscapePressed: (event) => { if (layer.relay) layer.relay.fire("escape"); event.accepted = true }
            Keys.onReturnPressed: (event) => { if (layer.relay) layer.relay.fire("enter"); event.accepted = true }
            Keys.onEnterPressed: (event) => { if (layer.relay) layer.relay.fire("enter"); event.accepted = true }
            // The barrier's clicks (the dialog's surface above takes its own).
            MouseArea {
                anchors.fill: parent
                enabled: layer.barrierShown
                onClicked: if (layer.relay) layer.relay.fire("barrier")
            }
            Item {
                id: body
                objectName: "dialogBody"
                width: frame.width
                height: frame.height
                transformOrigin: Item.Center
                transform: Translate { id: shift }
            }
        }

        enter: Transition {
            ParallelAnimation {
                NumberAnimation { target: barrier; property: "opacity"; from: 0; to: 1; duration: layer.enterMs }
                NumberAnimation {
                    objectName: "bodyEnter"
                    target: body; property: "opacity"; from: 0; to: 1; duration: layer.enterMs
                    easing: layer.enterEasing
                }
                NumberAnimation {
                    target: body; property: "scale"; from: layer.motion === "fade" ? 0.9 : 1; to: 1
                    duration: layer.enterMs; easing: layer.enterEasing
                }
                NumberAnimation {
                    target: shift; property: "y"
                    from: layer.motion === "slide" ? frame.height / 2 : 0; to: 0
                    duration: layer.enterMs; easing: layer.enterEasing
                }
            }
        }
        exit: Transition {
            ParallelAnimation {
                NumberAnimation { target: barrier; property: "opacity"; to: 0; duration: layer.exitMs }
                NumberAnimation {
                    objectName: "bodyExit"
                    target: body; property: "opacity"; to: 0; duration: layer.exitMs; easing: layer.exitEasing
                }
                NumberAnimation {
                    target: shift; property: "y"
                    to: layer.motion === "slide" ? frame.height / 2 : 0
                    duration: layer.exitMs; easing: layer.exitEasing
                }
            }
        }

        onOpened: if (layer.relay) layer.relay.fire("opened")
        onClosed: if (layer.relay) layer.relay.fire("closed")
    }
}
