/*
 * Builds Markdown style sheets from the UI theme and from style-sheet maps, and writes text styles
 * out as CSS declarations for rich text. defaultMarkdownStyleSheet derives every entry from the
 * theme's text theme, color scheme and card component. parseMarkdownStyleSheet starts from that
 * default sheet and overwrites only the entries whose keys are present and parse, so a sparse map
 * keeps the theme's values elsewhere. The two alignment helpers match strings case-insensitively
 * and fall back to the value already in the sheet. cssOf and cssColor turn the optional fields of
 * a TextStyle into declarations, emitting nothing for unset fields.
 */
#include "controls/markdown/markdown_style.h"

#include "framework/render_context.h"
#include "framework/ui_props.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/theme.h"

namespace {

// Takes the style by value, applies the change to that copy and returns it, so a shared base such
// as the body style stays untouched and can seed several entries.
TextStyle with(TextStyle style, auto &&change)
{
    change(style);
    return style;
}

// "start", "end", "center" and the spreading ones (which justify the text).
Qt::Alignment wrapAlignment(const Value &value, Qt::Alignment def)
{
    // Non-string values, including the nil of a missing key, return def, so the sheet's current
    // alignment survives.
    if (!value.isString())
        return def;
    // Lowercasing makes the match case-insensitive: "spaceBetween" becomes "spacebetween" and
    // yields AlignJustify.
    const QString v = value.toString().toLower();
    if (v == QLatin1String("start"))
        return Qt::AlignLeft;
    if (v == QLatin1String("end"))
        return Qt::AlignRight;
    if (v == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (v == QLatin1String("spacebetween") || v == QLatin1String("spacearound") || v == QLatin1String("spaceevenly"))
        return Qt::AlignJustify;
    return def;
}

// Unlike wrapAlignment, this also accepts "left", "right" and "justify", but not the spreading
// values; those fall back to def.
Qt::Alignment textAlignment(const Value &value, Qt::Alignment def)
{
    if (!value.isString())
        return def;
    const QString v = value.toString().toLower();
    if (v == QLatin1String("left") || v == QLatin1String("start"))
        return Qt::AlignLeft;
    if (v == QLatin1String("right") || v == QLatin1String("end"))
        return Qt::AlignRight;
    if (v == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (v == QLatin1String("justify"))
        return Qt::AlignJustify;
    return def;
}

} // namespace

// Opaque colors become "#rrggbb"; translucent ones become rgba with alpha as a 0 to 1 fraction, so
// alpha 128 writes about 0.502.
QString cssColor(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

// Emits a declaration only for each field that is set, so an empty style gives an empty string and
// the rich text keeps whatever it inherits.
QString cssOf(const TextStyle &s)
{
    QString css;
    if (s.color)
        css += QStringLiteral("color:%1;").arg(cssColor(*s.color));
    if (s.backgroundColor)
        css += QStringLiteral("background-color:%1;").arg(cssColor(*s.backgroundColor));
    if (s.fontSize)
        css += QStringLiteral("font-size:%1px;").arg(*s.fontSize);
    if (s.fontWeight)
        css += QStringLiteral("font-weight:%1;").arg(*s.fontWeight);
    // An explicit false writes "normal" rather than nothing, so it can cancel an inherited italic.
    if (s.italic)
        css += *s.italic ? QStringLiteral("font-style:italic;") : QStringLiteral("font-style:normal;");
    // Single quotes are stripped because the family is wrapped in single quotes; one inside the
    // name would end the CSS string early.
    if (s.fontFamily)
        css += QStringLiteral("font-family:'%1';").arg(QString(*s.fontFamily).remove(QLatin1Char('\'')));
    if (s.letterSpacing)
        css += QStringLiteral("letter-spacing:%1px;").arg(*s.letterSpacing);
    if (s.wordSpacing)
        css += QStringLiteral("word-spacing:%1px;").arg(*s.wordSpacing);
    if (s.decoration) {
        QStringList lines;
        if (s.decoration->testFlag(TextDecoration::Underline))
            lines << QStringLiteral("underline");
        if (s.decoration->testFlag(TextDecoration::Overline))
            lines << QStringLiteral("overline");
        if (s.decoration->testFlag(TextDecoration::LineThrough))
            lines << QStringLiteral("line-through");
        // A set decoration with no flags writes "none", which removes any inherited decoration
        // instead of leaving it alone.
        css += QStringLiteral("text-decoration:%1;").arg(lines.isEmpty() ? QStringLiteral("none") : lines.join(QLatin1Char(' ')));
    }
    return css;
}

// The body medium style seeds paragraphs, links, code, quotes, images, bullets, table bodies and
// checkboxes; em, strong, del and the table head set just one field each, so their CSS changes
// only that property over the surrounding text.
MarkdownStyleSheet defaultMarkdownStyleSheet(const UiTheme &theme)
{
    const TextTheme &type = theme.material.textTheme;
    const ColorScheme &s = theme.scheme;
    const TextStyle body = type.style(TextTheme::BodyMedium);
    MarkdownStyleSheet sheet;
    sheet.p = body;
    sheet.a = with(body, [](TextStyle &t) { t.color = QColor(0x21, 0x96, 0xf3); });
    sheet.code = with(body, [](TextStyle &t) { t.fontFamily = QStringLiteral("monospace"); });
    // Heading levels map h1 to HeadlineSmall, h2 to TitleLarge, h3 to TitleMedium, and h4 to h6
    // all to BodyLarge.
    sheet.h = {type.style(TextTheme::HeadlineSmall), type.style(TextTheme::TitleLarge), type.style(TextTheme::TitleMedium),
               type.style(TextTheme::BodyLarge),     type.style(TextTheme::BodyLarge),  type.style(TextTheme::BodyLarge)};
    sheet.em.italic = true;
    sheet.strong.fontWeight = 700;
    sheet.del.decoration = TextDecorations(TextDecoration::LineThrough);
    sheet.blockquote = sheet.img = sheet.listBullet = sheet.tableBody = body;
    sheet.checkbox = with(body, [&](TextStyle &t) { t.color = s.primary; });
    sheet.tableHead.fontWeight = 600;
    sheet.blockquoteDecoration.color = QColor(0xbb, 0xde, 0xfb);
    sheet.blockquoteDecoration.borderRadius = BorderRadius::circular(2);
    const ComponentTheme card = theme.material.component("card_theme");
    // The code block background is the card theme's "color" when it has one, else the scheme's
    // surface color.
    sheet.codeblockDecoration.color = card.get<QColor>("color").value_or(s.surface);
    sheet.codeblockDecoration.borderRadius = BorderRadius::circular(2);
    Border rule;
    // The horizontal rule is drawn as a border with only its top side set, in the scheme's
    // outlineVariant color.
    rule.top = BorderSide{s.outlineVariant, 5, BorderStyle::Solid, -1};
    sheet.horizontalRuleDecoration.border = rule;
    sheet.tableBorderColor = s.outlineVariant;
    return sheet;
}

std::optional<MarkdownStyleSheet> parseMarkdownStyleSheet(const Value &value, const UiTheme &theme,
                                                          const DecorationContext &context)
{
    // Nil gives nothing, so the caller applies its own default sheet.
    if (value.isNil())
        return std::nullopt;
    if (!value.isMap())
        throw TypeError(QStringLiteral("A Markdown style sheet must be a map"));
    const ValueMap &m = value.map();
    const ColorScheme *scheme = &theme.scheme;
    // Every key is applied over this default; a text style that parses replaces the default entry
    // whole rather than merging into it.
    MarkdownStyleSheet sheet = defaultMarkdownStyleSheet(theme);
    auto style = [&](const char *key, TextStyle &out) {
        // When parseTextStyle gives nothing, for instance for an absent key, the default stays.
        if (auto given = parseTextStyle(m.value(key), scheme))
            out = *given;
    };
    auto insets = [&](const char *key, QMarginsF &out) {
        // Insets are replaced only when the key is present.
        if (!m.value(key).isNil())
            out = ui::insets(m.value(key));
    };
    auto decoration = [&](const char *key, BoxDecoration &out) {
        if (auto given = parseBoxDecoration(m.value(key), context))
            out = *given;
    };
    style("a_text_style", sheet.a);
    style("p_text_style", sheet.p);
    insets("p_padding", sheet.pPadding);
    style("code_text_style", sheet.code);
    // Each level reads three keys into index i; for i = 2 they are "h3_text_style", "h3_padding"
    // and "h3_alignment".
    for (int i = 0; i < 6; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        style(("h" + n + "_text_style").constData(), sheet.h[i]);
        insets(("h" + n + "_padding").constData(), sheet.hPadding[i]);
        sheet.hAlign[i] = wrapAlignment(m.value(QByteArrayView("h" + n + "_alignment")), sheet.hAlign[i]);
    }
    style("em_text_style", sheet.em);
    style("strong_text_style", sheet.strong);
    style("del_text_style", sheet.del);
    style("blockquote_text_style", sheet.blockquote);
    style("img_text_style", sheet.img);
    style("checkbox_text_style", sheet.checkbox);
    // Spacing and indent change only when the key holds a number; anything else keeps 8 and 24.
    if (auto n = ui::number(m.value("block_spacing")))
        sheet.blockSpacing = *n;
    if (auto n = ui::number(m.value("list_indent")))
        sheet.listIndent = *n;
    style("list_bullet_text_style", sheet.listBullet);
    insets("list_bullet_padding", sheet.listBulletPadding);
    style("table_head_text_style", sheet.tableHead);
    style("table_body_text_style", sheet.tableBody);
    // The table head reads text alignments ("left", "justify" and so on), while the block
    // alignments below use the wrap names ("start", "spaceBetween" and so on).
    sheet.tableHeadAlign = textAlignment(m.value("table_head_text_align"), sheet.tableHeadAlign);
    insets("table_padding", sheet.tablePadding);
    insets("table_cells_padding", sheet.tableCellsPadding);
    decoration("table_cells_decoration", sheet.tableCellsDecoration);
    insets("blockquote_padding", sheet.blockquotePadding);
    decoration("blockquote_decoration", sheet.blockquoteDecoration);
    insets("codeblock_padding", sheet.codeblockPadding);
    decoration("codeblock_decoration", sheet.codeblockDecoration);
    decoration("horizontal_rule_decoration", sheet.horizontalRuleDecoration);
    sheet.blockquoteAlign = wrapAlignment(m.value("blockquote_alignment"), sheet.blockquoteAlign);
    sheet.codeblockAlign = wrapAlignment(m.value("codeblock_alignment"), sheet.codeblockAlign);
    sheet.textAlign = wrapAlignment(m.value("text_alignment"), sheet.textAlign);
    sheet.orderedListAlign = wrapAlignment(m.value("ordered_list_alignment"), sheet.orderedListAlign);
    sheet.unorderedListAlign = wrapAlignment(m.value("unordered_list_alignment"), sheet.unorderedListAlign);
    return sheet;
}
