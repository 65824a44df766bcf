import QtQuick

// What follows the pointer while a draggable without its own feedback is dragged: a live,
// half-transparent picture of its content.
ShaderEffectSource {
    property Item source
    sourceItem: source
    live: true
    hideSource: false
    opacity: 0.5
    width: source ? source.width : 0
    height: source ? source.height : 0
}
