import QtQuick
import Vorn.Painting

// Draws the source item (a sibling that this effect covers exactly) blended with a painted box
// (a gradient) by a blend mode and clipped to rounded corners; the source itself is hidden.
// "sweep" shifts the painted box across the source (a moving highlight). A renderer without
// shaders (the software one) shows the source as it is.
ShaderEffect {
    id: effect
    readonly property bool supported: GraphicsInfo.api !== GraphicsInfo.Software
        && GraphicsInfo.api !== GraphicsInfo.Unknown
    property Item source
    property var maskPaint
    property real mode: 13
    property vector2d sweep
    property vector4d radii
    readonly property vector2d boxSize: Qt.vector2d(width, height)

    visible: supported
    x: source ? source.x : 0
    y: source ? source.y : 0
    width: source ? source.width : 0
    height: source ? source.height : 0

    property var content: contentSource
    property var mask: maskSource

    BoxDecoration {
        id: maskBox
        width: effect.width
        height: effect.height
        boxPaint: effect.maskPaint
    }
    ShaderEffectSource { id: contentSource; sourceItem: effect.supported ? effect.source : null; hideSource: true; visible: false }
    ShaderEffectSource { id: maskSource; sourceItem: maskBox; hideSource: true; visible: false }

    fragmentShader: "qrc:/vorn/shaders/mask_blend.frag.qsb"
}
