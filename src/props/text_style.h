#pragma once

// Text styles, rich-text spans, text selections and the theme's named text styles.
//
// Every field of a style is optional: an unset field inherits from the surrounding style, so
// styles combine with merge() from the outermost to the innermost.

#include "models/value.h"
#include "props/color_scheme.h"
#include "props/decoration.h"
#include "props/launch_url.h"
#include "props/paint.h"
#include "props/enums.h"
#include "props/widget_state.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Control;
using ControlPtr = std::shared_ptr<Control>;

enum class TextDecoration { Underline = 1, Overline = 2, LineThrough = 4 };
Q_DECLARE_FLAGS(TextDecorations, TextDecoration)
Q_DECLARE_OPERATORS_FOR_FLAGS(TextDecorations)

// One axis of a variable font ("wght" 450).
struct FontVariation {
    QString axis;
    double value = 0;
    bool operator==(const FontVariation &) const = default;
};

struct TextStyle {
    std::optional<QColor> color;
    std::optional<QColor> backgroundColor;
    std::optional<double> fontSize;
    std::optional<int> fontWeight; // 100 to 900
    std::optional<bool> italic;    // only ever set to true by the grammar
    std::optional<QString> fontFamily;
    std::optional<QList<FontVariation>> fontVariations;
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    std::optional<double> height; // a multiple of the font size
    std::optional<TextBaseline> textBaseline;
    std::optional<Paint> foreground;
    std::optional<QList<BoxShadow>> shadows;
    std::optional<TextDecorations> decoration;
    std::optional<QColor> decorationColor;
    std::optional<TextDecorationStyle> decorationStyle;
    std::optional<double> decorationThickness;
    std::optional<TextOverflow> overflow;
    // False for a style that applies in full instead of over the surrounding one (a button's
    // resolved text style).
    bool inherit = true;

    // This style with every field that `over` sets taken from `over`. A style that does not
    // inherit replaces this one entirely.
    TextStyle merge(const TextStyle &over) const;
    // The font this style describes on top of base.
    QFont font(QFont base = QFont()) const;

    bool operator==(const TextStyle &) const = default;
};

// "normal", "bold", "w100" ... "w900" (any case); anything else gives nothing.
std::optional<int> parseFontWeight(const Value &value);
// A name beginning with a lower-case "w" sets the "wght" axis to the rest read as a number (0
// when it does not read), whether or not it names a weight.
std::optional<QList<FontVariation>> parseFontVariations(const Value &value);
// Bits 1 underline, 2 overline, 4 line-through; none set gives nothing.
std::optional<TextDecorations> parseTextDecorations(const Value &value);

// The 17-key style map. Null gives def; a value that is not a map raises TypeError.
std::optional<TextStyle> parseTextStyle(const Value &value, const ColorScheme *scheme,
                                        std::optional<TextStyle> def = std::nullopt);
std::optional<WidgetStateFromJSON<TextStyle>> parseWidgetStateTextStyle(const Value &value, const ColorScheme *scheme,
                                                                        std::optional<TextStyle> def = std::nullopt);

// The 15 styles of a text theme, in the order of kTextThemeKeys.
struct TextTheme {
    enum Style {
        DisplayLarge, DisplayMedium, DisplaySmall, HeadlineLarge, HeadlineMedium, HeadlineSmall,
        TitleLarge, TitleMedium, TitleSmall, LabelLarge, LabelMedium, LabelSmall, BodyLarge,
        BodyMedium, BodySmall, Count
    };
    std::array<TextStyle, Count> styles;

    const TextStyle &style(Style s) const { return styles[s]; }
    // The Material 3 type scale in the given text color (on-surface).
    static TextTheme material(const QColor &color);
    bool operator==(const TextTheme &) const = default;
};
// Theme-map keys of the styles ("display_large"), in Style order.
extern const std::array<const char *, TextTheme::Count> kTextThemeKeys;

// A theme style by its one-word name, any case ("BodyLarge", "bodylarge"); "body_large" and
// unknown names give nothing.
std::optional<TextTheme::Style> parseTextThemeStyleName(const Value &name);
std::optional<TextStyle> parseTextThemeStyle(const Value &name, const TextTheme &theme);

struct TextSelection {
    int baseOffset = 0;
    int extentOffset = 0;
    TextAffinity affinity = TextAffinity::Downstream;
    bool directional = false;

    int start() const { return std::min(baseOffset, extentOffset); }
    int end() const { return std::max(baseOffset, extentOffset); }
    // The event payload form: "base_offset", "extent_offset", "affinity", "directional".
    ValueMap toMap() const;
    bool operator==(const TextSelection &) const = default;
};
// Offsets are clamped to 0..length. Null gives nothing.
std::optional<TextSelection> parseTextSelection(const Value &value, int length);

// Reports an event on a span control (sent only when the span's "on_<name>" is true).
using SpanEventSender = std::function<void(Control &span, const QString &name, const Value &data)>;
// Opens the address of a span's "url"; openWebBrowser when none is given.
using SpanUrlOpener = std::function<void(const Url &url)>;

// One rich-text span, ready for a text view to lay out.
struct InlineSpan {
    std::weak_ptr<Control> control;
    QString text;
    std::optional<TextStyle> style;
    bool spellOut = false;
    QString semanticsLabel;
    QList<InlineSpan> children;
    bool onClick = false;
    bool onEnter = false;
    bool onExit = false;
    Value url; // the raw "url" value, read when tapped; a text or a map is an address
    bool active = false; // not disabled, and the owner passed an event sender
    SpanEventSender sendEvent;

    bool hasUrl() const { return url.isString() || url.isMap(); }
    bool hasTapHandler() const { return active && (onClick || hasUrl()); }
    // The hand cursor; otherwise the surrounding text's cursor.
    bool showsHandCursor() const { return hasTapHandler(); }
    // Opens the address first, then reports "click" when asked for. A malformed url map
    // opens nothing (the error goes to the diagnostics) and does not stop the event.
    void tap(const SpanUrlOpener &openUrl = {}) const;
    void enter() const;
    void exit() const;
};

InlineSpan parseInlineSpan(const ControlPtr &span, const ColorScheme *scheme, const SpanEventSender &sendEvent);
QList<InlineSpan> parseTextSpans(const QList<ControlPtr> &spans, const ColorScheme *scheme,
                                 const SpanEventSender &sendEvent);

// Readers.
std::optional<TextStyle> getTextStyle(const Control &control, QByteArrayView name, const ColorScheme *scheme,
                                      std::optional<TextStyle> def = std::nullopt);
std::optional<WidgetStateFromJSON<TextStyle>> getWidgetStateTextStyle(const Control &control, QByteArrayView name,
                                                                      const ColorScheme *scheme);
TextAlign getTextAlign(const Control &control, TextAlign def = TextAlign::Start);        // "text_align"
std::optional<TextOverflow> getTextOverflow(const Control &control);                      // "overflow"
TextCapitalization getTextCapitalization(const Control &control,
                                         TextCapitalization def = TextCapitalization::None); // "capitalization"
std::optional<TextSelection> getTextSelection(const Control &control, int length);       // "selection"
