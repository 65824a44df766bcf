/*
 * Parses style maps, span controls and selections from control values and turns styles into fonts.
 * Nested styles combine through merge, where only the fields the inner style sets win. The theme's
 * fifteen named styles come from a fixed type scale and are found by name through kTextThemeKeys.
 * Spans keep a weak reference to their control and report "click", "enter" and "exit" through the
 * sender given at parse time, and only while they are active.
 */
#include "props/text_style.h"

#include "models/control.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/numbers.h"

#include <algorithm>

// Entry i must be the key of TextTheme::Style(i). parseTextTheme and parseTextThemeStyleName both
// index by this order, so reordering it breaks both.
const std::array<const char *, TextTheme::Count> kTextThemeKeys{
    "display_large", "display_medium", "display_small", "headline_large", "headline_medium",
    "headline_small", "title_large", "title_medium", "title_small", "label_large", "label_medium",
    "label_small", "body_large", "body_medium", "body_small",
};

namespace {

// Copies over into field only when over holds a value, so an unset field never clears one that is
// already set.
template <typename T>
void take(std::optional<T> &field, const std::optional<T> &over)
{
    if (over)
        field = over;
}

} // namespace

// A non-inheriting over is returned as it is, and this style is dropped. Otherwise each field
// follows take, so over wins where it is set and this style fills the rest. The result keeps this
// style's inherit flag. Example: this has size 14 and color red, over has only size 20, and the
// result is size 20 in red.
TextStyle TextStyle::merge(const TextStyle &over) const
{
    if (!over.inherit)
        return over;
    TextStyle s = *this;
    take(s.color, over.color);
    take(s.backgroundColor, over.backgroundColor);
    take(s.fontSize, over.fontSize);
    take(s.fontWeight, over.fontWeight);
    take(s.italic, over.italic);
    take(s.fontFamily, over.fontFamily);
    take(s.fontVariations, over.fontVariations);
    take(s.letterSpacing, over.letterSpacing);
    take(s.wordSpacing, over.wordSpacing);
    take(s.height, over.height);
    take(s.textBaseline, over.textBaseline);
    take(s.foreground, over.foreground);
    take(s.shadows, over.shadows);
    take(s.decoration, over.decoration);
    take(s.decorationColor, over.decorationColor);
    take(s.decorationStyle, over.decorationStyle);
    take(s.decorationThickness, over.decorationThickness);
    take(s.overflow, over.overflow);
    return s;
}

// Only the set fields reach the font. Colors, height, baseline, variations, shadows, foreground
// and the decoration's color, style and thickness are not applied.
QFont TextStyle::font(QFont base) const
{
    if (fontFamily)
        base.setFamilies({*fontFamily});
    // A size of zero or less leaves the base size. A positive size is rounded to whole pixels with
    // a minimum of 1, so 14.6 becomes 15 and 0.4 rounds to 0 and then becomes 1.
    if (fontSize && *fontSize > 0)
        base.setPixelSize(std::max(1, int(std::lround(*fontSize))));
    if (fontWeight)
        base.setWeight(QFont::Weight(*fontWeight));
    if (italic)
        base.setItalic(*italic);
    if (letterSpacing)
        base.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    if (wordSpacing)
        base.setWordSpacing(*wordSpacing);
    // All three font flags are set from the decoration, so a set decoration also clears any flag
    // the base had that the decoration lacks.
    if (decoration) {
        base.setUnderline(decoration->testFlag(TextDecoration::Underline));
        base.setOverline(decoration->testFlag(TextDecoration::Overline));
        base.setStrikeOut(decoration->testFlag(TextDecoration::LineThrough));
    }
    return base;
}

std::optional<int> parseFontWeight(const Value &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString name = value.toString().toLower();
    if (name == u"normal")
        return 400;
    if (name == u"bold")
        return 700;
    // After lower-casing, this accepts "w", one digit from 1 to 9, then "00". "W500" gives 500,
    // while "w050" and "w1000" fail the digit or length test.
    if (name.size() == 4 && name.startsWith(u'w') && name.endsWith(u"00") && name[1] >= u'1' && name[1] <= u'9')
        return (name[1].unicode() - u'0') * 100;
    return std::nullopt;
}

std::optional<QList<FontVariation>> parseFontVariations(const Value &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString name = value.toString();
    if (!name.startsWith(u'w'))
        return std::nullopt;
    // Unlike parseFontWeight, the name is not lower-cased here, so "W500" gives no variation.
    // "normal" and "bold" give none either.
    return QList<FontVariation>{{QStringLiteral("wght"), readDecimalDouble(QStringView(name).mid(1)).value_or(0.0)}};
}

std::optional<TextDecorations> parseTextDecorations(const Value &value)
{
    // Bits above 4 are ignored. Example: 5 gives underline and line-through, and 0 gives nothing.
    const qint64 bits = parseInt(value, qint64(0));
    TextDecorations d;
    if (bits & 1)
        d |= TextDecoration::Underline;
    if (bits & 2)
        d |= TextDecoration::Overline;
    if (bits & 4)
        d |= TextDecoration::LineThrough;
    return d ? std::optional(d) : std::nullopt;
}

std::optional<TextStyle> parseTextStyle(const Value &value, const ColorScheme *scheme, std::optional<TextStyle> def)
{
    // Null returns def untouched. A map starts from an empty style with inherit true, so absent
    // keys leave fields unset for merge to fill.
    if (value.isNil())
        return def;
    const ValueMap &m = requireMap(value, "a text style");
    auto color = [&](const char *key) -> std::optional<QColor> {
        const QColor c = parseColor(m.value(key), scheme);
        return c.isValid() ? std::optional(c) : std::nullopt;
    };
    TextStyle s;
    s.fontSize = parseDouble(m.value("size"));
    // "weight" feeds both the numeric weight and the wght axis, so "w500" sets both and "bold"
    // sets only the weight.
    s.fontWeight = parseFontWeight(m.value("weight"));
    s.fontVariations = parseFontVariations(m.value("weight"));
    // False or a missing value leaves italic unset, so a surrounding italic style still applies.
    if (parseBool(m.value("italic"), false))
        s.italic = true;
    if (const Value family = m.value("font_family"); !family.isNil())
        s.fontFamily = valueText(family);
    s.height = parseDouble(m.value("height"));
    s.letterSpacing = parseDouble(m.value("letter_spacing"));
    s.wordSpacing = parseDouble(m.value("word_spacing"));
    s.color = color("color");
    s.backgroundColor = color("bgcolor");
    s.decoration = parseTextDecorations(m.value("decoration"));
    s.decorationColor = color("decoration_color");
    s.decorationStyle = parseTextDecorationStyle(m.value("decoration_style"));
    s.decorationThickness = parseDouble(m.value("decoration_thickness"));
    s.overflow = parseTextOverflow(m.value("overflow"));
    s.textBaseline = parseTextBaseline(m.value("text_baseline"));
    // Shadow and foreground are parsed only when present. A foreground that is not a map makes
    // parsePaint raise TypeError.
    if (const Value shadow = m.value("shadow"); !shadow.isNil())
        s.shadows = parseBoxShadows(shadow, scheme);
    if (const Value foreground = m.value("foreground"); !foreground.isNil())
        s.foreground = parsePaint(foreground, scheme);
    return s;
}

std::optional<WidgetStateFromJSON<TextStyle>> parseWidgetStateTextStyle(const Value &value, const ColorScheme *scheme,
                                                                        std::optional<TextStyle> def)
{
    // Each per-state value is parsed as a text style with this scheme and no default of its own;
    // def goes to getWidgetStateProperty.
    return getWidgetStateProperty<TextStyle>(
        value, [scheme](const Value &v) { return parseTextStyle(v, scheme); }, std::move(def));
}

TextTheme TextTheme::material(const QColor &color)
{
    struct Scale {
        double size, lineHeight;
        int weight;
        double letterSpacing;
    };
    // The Material 3 type scale: size and line height in logical pixels.
    static const Scale scale[Count] = {
        {57, 64, 400, -0.25}, {45, 52, 400, 0}, {36, 44, 400, 0},  {32, 40, 400, 0},  {28, 36, 400, 0},
        {24, 32, 400, 0},     {22, 28, 400, 0}, {16, 24, 500, 0.15}, {14, 20, 500, 0.1}, {14, 20, 500, 0.1},
        {12, 16, 500, 0.5},   {11, 16, 500, 0.5}, {16, 24, 400, 0.5}, {14, 20, 400, 0.25}, {12, 16, 400, 0.4},
    };
    TextTheme t;
    for (int i = 0; i < Count; ++i) {
        TextStyle &s = t.styles[i];
        s.fontSize = scale[i].size;
        // Height is stored as a multiple of the size: a size of 16 with a line height of 24 gives
        // 1.5.
        s.height = scale[i].lineHeight / scale[i].size;
        s.fontWeight = scale[i].weight;
        s.letterSpacing = scale[i].letterSpacing;
        s.textBaseline = TextBaseline::Alphabetic;
        // An invalid color leaves both the text color and the decoration color unset, so those
        // come from the surrounding style.
        if (color.isValid()) {
            s.color = color;
            s.decorationColor = color;
        }
    }
    return t;
}

std::optional<TextTheme::Style> parseTextThemeStyleName(const Value &name)
{
    if (!name.isString())
        return std::nullopt;
    const QString lower = name.toString().toLower();
    // Each key is rebuilt without its underscores and compared with the lower-cased name. The
    // index of the first match becomes the Style, which relies on kTextThemeKeys following the
    // enum order.
    for (int i = 0; i < TextTheme::Count; ++i)
        if (QString::fromLatin1(kTextThemeKeys[i]).remove(u'_') == lower)
            return TextTheme::Style(i);
    return std::nullopt;
}

std::optional<TextStyle> parseTextThemeStyle(const Value &name, const TextTheme &theme)
{
    const auto style = parseTextThemeStyleName(name);
    return style ? std::optional(theme.style(*style)) : std::nullopt;
}

ValueMap TextSelection::toMap() const
{
    ValueMap m;
    m.append("base_offset", baseOffset);
    m.append("extent_offset", extentOffset);
    m.append("affinity", enumName(affinity));
    m.append("directional", directional);
    return m;
}

std::optional<TextSelection> parseTextSelection(const Value &value, int length)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a text selection");
    // A negative length counts as 0, which pins both offsets to 0. Clamping happens in qint64
    // before the int cast, so values outside the int range still land in 0..length. With length 5,
    // a base of 9 becomes 5 and a base of -2 becomes 0.
    const qint64 len = std::max(0, length);
    TextSelection s;
    s.baseOffset = int(std::clamp<qint64>(parseInt(m.value("base_offset"), qint64(0)), 0, len));
    s.extentOffset = int(std::clamp<qint64>(parseInt(m.value("extent_offset"), qint64(0)), 0, len));
    s.affinity = parseTextAffinity(m.value("affinity"));
    s.directional = parseBool(m.value("directional"), false);
    return s;
}

void InlineSpan::tap(const SpanUrlOpener &openUrl) const
{
    // An inactive span, or one with neither on_click nor a url, does nothing.
    if (!hasTapHandler())
        return;
    if (hasUrl()) {
        // The url is parsed only at tap time. A VornError from it is logged and swallowed, so the
        // click below is still reported.
        try {
            if (const auto address = parseUrl(url)) {
                // An opener given by the caller takes precedence; without one the web browser is
                // opened.
                if (openUrl)
                    openUrl(*address);
                else
                    openWebBrowser(*address);
            }
        } catch (const VornError &e) {
            VORN_DEBUG(QStringLiteral("Span url not opened: ") + e.message());
        }
    }
    // Here sendEvent is the sender stored at parse time. It is called only while the control is
    // still alive, so a destroyed control reports nothing.
    if (onClick)
        if (auto c = control.lock())
            sendEvent(*c, QStringLiteral("click"), Value());
}

void InlineSpan::enter() const
{
    // Enter and exit need only an active span and the matching flag; a url does not count here as
    // it does for tap.
    if (active && onEnter)
        if (auto c = control.lock())
            sendEvent(*c, QStringLiteral("enter"), Value());
}

void InlineSpan::exit() const
{
    if (active && onExit)
        if (auto c = control.lock())
            sendEvent(*c, QStringLiteral("exit"), Value());
}

InlineSpan parseInlineSpan(const ControlPtr &span, const ColorScheme *scheme, const SpanEventSender &sendEvent)
{
    InlineSpan s;
    if (!span)
        return s;
    span->setNotifyParent(true);
    s.control = span;
    s.text = span->get("text").toString(); // empty unless a text
    s.style = parseTextStyle(span->get("style"), scheme);
    s.spellOut = span->getBool("spell_out");
    s.semanticsLabel = span->getString("semantics_label");
    // Child spans come from the control's "spans" children and are parsed recursively with the
    // same scheme and sender.
    s.children = parseTextSpans(span->children("spans"), scheme, sendEvent);
    s.onClick = span->getBool("on_click");
    s.onEnter = span->getBool("on_enter");
    s.onExit = span->getBool("on_exit");
    s.url = span->get("url");
    // A span without a sender stays inactive, so it never shows a hand cursor or reacts to taps,
    // entry or exit.
    s.active = !span->disabled() && bool(sendEvent);
    s.sendEvent = sendEvent;
    return s;
}

QList<InlineSpan> parseTextSpans(const QList<ControlPtr> &spans, const ColorScheme *scheme,
                                 const SpanEventSender &sendEvent)
{
    QList<InlineSpan> out;
    out.reserve(spans.size());
    for (const ControlPtr &span : spans)
        out.append(parseInlineSpan(span, scheme, sendEvent));
    return out;
}

std::optional<TextStyle> getTextStyle(const Control &control, QByteArrayView name, const ColorScheme *scheme,
                                      std::optional<TextStyle> def)
{
    return parseTextStyle(control.get(name), scheme, std::move(def));
}

std::optional<WidgetStateFromJSON<TextStyle>> getWidgetStateTextStyle(const Control &control, QByteArrayView name,
                                                                      const ColorScheme *scheme)
{
    return parseWidgetStateTextStyle(control.get(name), scheme);
}

TextAlign getTextAlign(const Control &control, TextAlign def)
{
    return parseTextAlign(control.get("text_align")).value_or(def);
}

std::optional<TextOverflow> getTextOverflow(const Control &control)
{
    return parseTextOverflow(control.get("overflow"));
}

TextCapitalization getTextCapitalization(const Control &control, TextCapitalization def)
{
    return parseTextCapitalization(control.get("capitalization")).value_or(def);
}

std::optional<TextSelection> getTextSelection(const Control &control, int length)
{
    return parseTextSelection(control.get("selection"), length);
}
