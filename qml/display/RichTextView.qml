import QtQuick

// Text with styled spans (rich text made by the view). Spans that react are links named
// "span:<n>": a tap and the pointer entering or leaving one are reported through the relay; the
// pointer shows a hand over those listed in handLinks.
Text {
    id: root
    property QtObject relay
    property var handLinks: []
    wrapMode: Text.Wrap
    textFormat: Text.RichText
    font.pixelSize: 14
    onLinkActivated: (link) => { if (relay) relay.fire("span_tap", link) }
    onLinkHovered: (link) => { if (relay) relay.fire("span_hover", link) }
    HoverHandler {
        cursorShape: root.hoveredLink !== "" && root.handLinks.indexOf(root.hoveredLink) >= 0
                     ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
