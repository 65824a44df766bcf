/*
 * Turns source code into a styled rich-text block. setParams runs the code through the per-thread
 * Highlighter when a language is given, then walks the returned token tree with appendHtml. Each
 * styled token is wrapped in a span whose CSS comes from looking its scope up in the theme with
 * codeStyleOf. The result sits in a pre element carrying the base monospace style and goes to a
 * MarkdownText visual inside a VisualLeaf, with a BoxDecorationItem painting behind it.
 * parseMarkdownCodeTheme builds the themes, either from the highlighter's catalogue of declaration
 * objects via styleOfCss or from a map of text styles.
 */
#include "controls/markdown/highlight_view.h"

#include "controls/markdown/highlighter.h"
#include "controls/markdown/markdown_style.h"
#include "framework/event_relay.h"
#include "framework/render_context.h"
#include "painting/box_decoration_item.h"
#include "props/color_scheme.h"
#include "props/colors.h"

#include <QJsonObject>

namespace {

// Reads one catalogue declaration object; a key that is missing or unreadable leaves its field of
// the style unset.
TextStyle styleOfCss(const QJsonObject &decl, const ColorScheme *scheme)
{
    TextStyle style;
    // Colors the grammar of colors does not read (rgb() forms) are left out.
    const QColor color = parseColor(Value(decl.value(QLatin1String("color")).toString()), scheme);
    if (color.isValid())
        style.color = color;
    const QColor background = parseColor(Value(decl.value(QLatin1String("bgcolor")).toString()), scheme);
    if (background.isValid())
        style.backgroundColor = background;
    // The weight is taken as given, e.g. 700, and only when the key is present.
    if (decl.contains(QLatin1String("weight")))
        style.fontWeight = decl.value(QLatin1String("weight")).toInt();
    if (decl.value(QLatin1String("italic")).toBool())
        style.italic = true;
    // Only the two values below are understood; any other value, e.g. "overline", leaves the
    // decoration unset.
    const QString line = decl.value(QLatin1String("decoration")).toString();
    if (line == QLatin1String("underline"))
        style.decoration = TextDecorations(TextDecoration::Underline);
    else if (line == QLatin1String("line-through"))
        style.decoration = TextDecorations(TextDecoration::LineThrough);
    return style;
}

QString wireKey(const QString &key)
{
    if (key == QLatin1String("class_name"))
        return QStringLiteral("class");
    if (key == QLatin1String("built_in"))
        return key;
    return QString(key).replace(QLatin1Char('_'), QLatin1Char('-'));
}

void appendHtml(QString &out, const HighlightNode &node, const CodeTheme &theme)
{
    // Leaves carry token text, escaped so that characters such as < in the code show literally.
    if (node.leaf) {
        out += node.text.toHtmlEscaped();
        return;
    }
    // An inner node gets a span only when it has a scope and the theme styles some part of it. Its
    // children are emitted either way, so the text and nested spans of unstyled scopes still come
    // through.
    const std::optional<TextStyle> style = node.scope.isEmpty() ? std::nullopt : codeStyleOf(theme, node.scope);
    if (style)
        out += QStringLiteral("<span style=\"%1\">").arg(cssOf(*style));
    for (const HighlightNode &child : node.children)
        appendHtml(out, child, theme);
    if (style)
        out += QStringLiteral("</span>");
}

} // namespace

CodeTheme parseMarkdownCodeTheme(const Value &value, const ColorScheme *scheme)
{
    CodeTheme theme;
    // A name in any case matches its lower-case catalogue entry; an unknown name returns the empty
    // theme, so every token shows in the base style.
    if (value.isString()) {
        const auto &styles = Highlighter::styles();
        const auto found = styles.constFind(value.toString().toLower());
        if (found == styles.cend())
            return theme;
        for (auto it = found->begin(); it != found->end(); ++it)
            theme.insert(it.key(), styleOfCss(it.value().toObject(), scheme));
    } else if (value.isMap()) {
        const ValueMap &map = value.map();
        for (const auto &[key, style] : map) {
            // Null entries and styles that parseTextStyle rejects are skipped, and their keys stay
            // absent.
            if (style.isNil())
                continue;
            if (auto parsed = parseTextStyle(style, scheme))
                theme.insert(wireKey(key.toString()), *parsed);
        }
    }
    return theme;
}

std::optional<TextStyle> codeStyleOf(const CodeTheme &theme, const QString &scope)
{
    // Keys run from the first part to the full scope, and each key present in the theme is merged
    // onto the result in that order. For example, "a.b.c" gives a, b, b_, c, c_, then "a.b_.c_"
    // and "a.b.c", while a scope without dots gives only itself. The result is nullopt when no key
    // is present.
    const QStringList parts = scope.split(QLatin1Char('.'));
    QStringList keys{parts.first()};
    QString suffixed = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        keys << parts[i] << parts[i] + QLatin1Char('_');
        suffixed += QLatin1Char('.') + parts[i] + QLatin1Char('_');
    }
    if (parts.size() > 1)
        keys << suffixed << scope;
    std::optional<TextStyle> out;
    for (const QString &key : std::as_const(keys)) {
        const auto found = theme.constFind(key);
        if (found != theme.cend())
            out = out ? out->merge(*found) : *found;
    }
    return out;
}

HighlightView::HighlightView(RenderContext *context, EventRelay *relay, QQuickItem *parent) : BoxLayout(parent)
{
    m_background = new BoxDecorationItem;
    setBackground(m_background);
    m_leaf = new VisualLeaf;
    m_leaf->setParent(this);
    m_text = context->createVisual(QStringLiteral("MarkdownText"), m_leaf,
                                   {{"relay", QVariant::fromValue<QObject *>(relay)}, {"wrapMode", 0}});
    m_leaf->setVisual(m_text);
    setChild(m_leaf);
    setAlignment(LayoutAlignment{-1, -1});
}

void HighlightView::setParams(const Params &params)
{
    // m_set makes the first call build the html even when params equal the defaults that m_params
    // starts with; later identical params skip the rebuild.
    if (m_set && params == m_params)
        return;
    m_set = true;
    m_params = params;
    const auto root = params.theme.constFind(QStringLiteral("root"));
    const bool hasRoot = root != params.theme.cend();
    // The base style is monospace with the theme's root color, else onSurfaceVariant, and
    // params.textStyle is then merged in. It styles the pre element and gives the visual its
    // color.
    TextStyle base;
    base.fontFamily = QStringLiteral("monospace");
    base.color = hasRoot && root->color ? *root->color : params.onSurfaceVariant;
    base = base.merge(params.textStyle);

    QString code = params.code;
    // Tabs are expanded before highlighting, so the token texts already hold the spaces that are
    // shown.
    code.replace(QLatin1Char('\t'), QStringLiteral("        "));
    QString html = QStringLiteral("<pre style=\"margin:0;%1\">").arg(cssOf(base));
    // An empty language skips the highlighter. An unknown language or a failing grammar also
    // yields nullopt, and the code then shows as escaped plain text.
    const std::optional<HighlightNode> tokens =
        params.language.isEmpty() ? std::nullopt : Highlighter::instance().highlight(code, params.language);
    if (tokens)
        appendHtml(html, *tokens, params.theme);
    else
        html += code.toHtmlEscaped();
    html += QStringLiteral("</pre>");
    m_html = html;
    m_text->setProperty("text", html);
    m_text->setProperty("selectable", params.selectable);
    m_text->setProperty("color", *base.color);

    BoxPaint paint;
    // Only the border radius comes from the decoration; the color is the theme's root background,
    // else surfaceContainerHighest.
    paint.decoration.color = hasRoot && root->backgroundColor ? *root->backgroundColor : params.surfaceContainerHighest;
    paint.decoration.borderRadius = params.decoration.borderRadius;
    m_background->setPaint(paint);
    setPadding(params.padding);
    markNeedsLayout();
}

QString HighlightView::html() const { return m_html; }

QSizeF HighlightView::performLayout(const LayoutConstraints &c)
{
    return BoxLayout::performLayout(c.hasBoundedWidth() ? c : c.tighten(10000, std::nullopt));
}
