import QtQuick
import Vorn.Painting

// A backdrop blur: this item's area shows what is drawn under it, blurred (a Gaussian of sigmaX
// across and sigmaY down, in logical pixels), cut to the rounded rectangle of "radii" (top-left,
// top-right, bottom-right, bottom-left) or to the largest centred circle. Put it under a
// translucent surface, filling it, below the surface's own background:
//
//     BackdropBlur { anchors.fill: parent; z: -2; sigmaX: 20; sigmaY: 20; fallbackColor: "#c0f8f8f8" }
//
// What lies under it is gathered by a BackdropStage (src/painting/backdrop_stage.h): by default
// everything painted before this item on the way up to the window; "source" names one item
// instead (it must not contain this one). The stage reaches 3 sigma beyond the area, so edges
// blur with what lies around them. Two shader passes over layers of the stage draw the blur.
//
// Without shaders (the software renderer) nothing is gathered or blurred: the area is filled
// with "fallbackColor" instead, so a translucent surface stays readable over busy content.
Item {
    id: root
    property Item source: null
    property real sigmaX: 0
    property real sigmaY: 0
    property vector4d radii
    property bool circle: false
    property color fallbackColor: "#b8ffffff"

    readonly property bool blurs: GraphicsInfo.api !== GraphicsInfo.Software
        && GraphicsInfo.api !== GraphicsInfo.Unknown
    readonly property real reach: Math.ceil(3 * Math.max(sigmaX, sigmaY, 0))

    BackdropStage {
        id: stage
        box: root
        source: root.source
        active: root.blurs
        visible: root.blurs
        x: -root.reach
        y: -root.reach
        width: root.width + 2 * root.reach
        height: root.height + 2 * root.reach
    }
    ShaderEffectSource { id: stageLayer; sourceItem: root.blurs ? stage : null; hideSource: true; visible: false }

    ShaderEffect {
        id: across
        visible: root.blurs
        width: stage.width
        height: stage.height
        property var source: stageLayer
        property vector2d texel: Qt.vector2d(1 / Math.max(1, stage.width), 0)
        property real sigma: root.sigmaX
        property vector4d area: Qt.vector4d(0, 0, 1, 1)
        property vector2d boxSize: Qt.vector2d(0, 0)
        property vector4d radii
        property real circle: 0
        fragmentShader: "qrc:/vorn/shaders/backdrop_blur.frag.qsb"
    }
    ShaderEffectSource { id: acrossLayer; sourceItem: root.blurs ? across : null; hideSource: true; visible: false }

    ShaderEffect {
        visible: root.blurs
        width: root.width
        height: root.height
        property var source: acrossLayer
        property vector2d texel: Qt.vector2d(0, 1 / Math.max(1, stage.height))
        property real sigma: root.sigmaY
        property vector4d area: Qt.vector4d(root.reach / Math.max(1, stage.width), root.reach / Math.max(1, stage.height),
                                            root.width / Math.max(1, stage.width), root.height / Math.max(1, stage.height))
        property vector2d boxSize: Qt.vector2d(width, height)
        property vector4d radii: root.radii
        property real circle: root.circle ? 1 : 0
        fragmentShader: "qrc:/vorn/shaders/backdrop_blur.frag.qsb"
    }

    BoxDecoration {
        visible: !root.blurs
        width: root.width
        height: root.height
        decoration: ({
            bgcolor: root.fallbackColor,
            shape: root.circle ? "circle" : "rectangle",
            border_radius: {top_left: root.radii.x, top_right: root.radii.y,
                            bottom_right: root.radii.z, bottom_left: root.radii.w}
        })
    }
}
