#pragma once

// HighlightView: a code block. The code runs through the syntax highlighter for its language
// and each token takes the style of its class in the code theme; the block's text color and
// background come from the theme's "root" entry (else the scheme's), its corners from the
// code-block decoration. As wide as the room when that is bounded, 10000 wide when it is not.

#include "layout/box_layouts.h"
#include "models/value.h"
#include "props/decoration.h"
#include "props/text_style.h"

#include <QHash>

class BoxDecorationItem;
class EventRelay;
class RenderContext;
struct ColorScheme;

// A code theme: token class ("keyword", "title.class_", "root"...) -> text style.
using CodeTheme = QHash<QString, TextStyle>;

// A style name (any case) of the highlighter's catalogue gives its token styles; a map gives one
// style per key, keys turned from the wire form ("class_name" -> "class", "selector_tag" ->
// "selector-tag", "built_in" unchanged), null styles dropped. Anything else: empty.
CodeTheme parseMarkdownCodeTheme(const Value &value, const ColorScheme *scheme);

// The style of a token class: its own entry and those of its parts ("title.class" takes "title",
// then "class", "class_" and "title.class_"), merged in that order.
std::optional<TextStyle> codeStyleOf(const CodeTheme &theme, const QString &scope);

class HighlightView : public BoxLayout {
    Q_OBJECT
public:
    struct Params {
        QString code;     // tabs are shown as 8 spaces
        QString language; // empty or unknown: plain text
        CodeTheme theme;
        QMarginsF padding;
        BoxDecoration decoration;
        TextStyle textStyle;
        QColor onSurfaceVariant, surfaceContainerHighest;
        bool selectable = false;
        bool operator==(const Params &) const = default;
    };
    HighlightView(RenderContext *context, EventRelay *relay, QQuickItem *parent = nullptr);
    void setParams(const Params &params);
    // The rich text made for the code (tests read the token colors from it).
    QString html() const;
    QQuickItem *text() const { return m_text; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    BoxDecorationItem *m_background;
    VisualLeaf *m_leaf;
    QQuickItem *m_text;
    Params m_params;
    QString m_html;
    bool m_set = false;
};
