import QtQuick
import QtQuick.Templates as T

// What the check box, radio and switch looks share: pointer and keyboard input reported to the
// view ("click", "focus", "blur"), the state layer picked by interaction state, and a focus ring
// that shows on keyboard focus only. The view sets every color and decides the value: "checked"
// (what accessibility reads, and which the template flips on a click) is put back to "on" after
// every click. Checkable, the template reads as a check box to accessibility.
T.AbstractButton {
    id: control
    property QtObject relay
    property bool cupertino: false
    property bool on: false
    property bool mixed: false
    property bool animate: false // set by the view once the first values are in
    // State layers as [normal, hovered, focused, pressed].
    property var overlayColors: ["transparent", "transparent", "transparent", "transparent"]
    property color focusColor: "transparent"
    readonly property color overlay: !enabled || overlayColors.length < 4 ? "transparent"
        : down ? overlayColors[3] : visualFocus ? overlayColors[2] : hovered ? overlayColors[1] : overlayColors[0]
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: true
    onOnChanged: checked = on
    padding: 0
    background: null
    contentItem: null

    onClicked: {
        if (relay)
            relay.fire("click")
        checked = on
    }
    Keys.onReturnPressed: if (relay) relay.fire("click")
    Keys.onEnterPressed: if (relay) relay.fire("click")
    onActiveFocusChanged: if (relay) relay.fire(activeFocus ? "focus" : "blur")
}
