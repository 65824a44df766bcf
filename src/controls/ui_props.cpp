/*
 * Parses loosely typed property values into Qt colors, numbers, margins, alignments, durations,
 * easing curves and animation settings. Each parser checks the value's type first and returns an
 * empty optional or the caller's default when the type or text does not match, so callers chain
 * value_or for fallbacks. Colors resolve as hex, then scheme roles, then a fixed name table, with
 * an optional opacity after a comma.
 */
#include "controls/ui_props.h"

#include <QHash>
#include <QRegularExpression>

namespace ui {

namespace {

std::optional<QColor> hexColor(QStringView digits)
{
    bool ok = false;
    // Digits parse as base 16 and any non-hex text fails. With exactly six digits the alpha byte
    // is forced opaque, so "#ff0000" becomes 0xffff0000; eight digits are read as alpha then RGB,
    // and only the low 32 bits are kept.
    quint64 v = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (digits.size() == 6)
        v |= 0xff000000ull;
    return QColor::fromRgba(QRgb(v & 0xffffffffull));
}

const QHash<QString, QRgb> &namedColors()
{
    // Built once on first use; its keys are lower case, so lookups lower the input first.
    static const QHash<QString, QRgb> table = {
        {"white", 0xffffffff},      {"black", 0xff000000},      {"transparent", 0x00000000},
        {"white10", 0x1affffff},    {"white12", 0x1fffffff},    {"white24", 0x3dffffff},
        {"white30", 0x4dffffff},    {"white38", 0x62ffffff},    {"white54", 0x8affffff},
        {"white60", 0x99ffffff},    {"white70", 0xb3ffffff},    {"black12", 0x1f000000},
        {"black26", 0x42000000},    {"black38", 0x61000000},    {"black45", 0x73000000},
        {"black54", 0x8a000000},    {"black87", 0xdd000000},
        // Material primary swatches, shade 500.
        {"red", 0xfff44336},        {"pink", 0xffe91e63},       {"purple", 0xff9c27b0},
        {"deeppurple", 0xff673ab7}, {"indigo", 0xff3f51b5},     {"blue", 0xff2196f3},
        {"lightblue", 0xff03a9f4},  {"cyan", 0xff00bcd4},       {"teal", 0xff009688},
        {"green", 0xff4caf50},      {"lightgreen", 0xff8bc34a}, {"lime", 0xffcddc39},
        {"yellow", 0xffffeb3b},     {"amber", 0xffffc107},      {"orange", 0xffff9800},
        {"deeporange", 0xffff5722}, {"brown", 0xff795548},      {"grey", 0xff9e9e9e},
        {"bluegrey", 0xff607d8b},
    };
    return table;
}

} // namespace

std::optional<QColor> color(const Value &value, const ColorScheme *scheme)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Only the first two comma pieces matter: the color, then an opacity.
    const QStringList pieces = text.split(QLatin1Char(','));
    const QString piece = pieces.value(0).trimmed();
    std::optional<QColor> result;
    if (piece.startsWith(QLatin1Char('#')))
        result = hexColor(QStringView(piece).mid(1));
    else if (piece.startsWith(QLatin1String("0x")))
        result = hexColor(QStringView(piece).mid(2));
    else {
        // A name is letters with optional trailing digits; anything else, such as a space inside,
        // yields no color.
        static const QRegularExpression pattern(QStringLiteral("^([a-zA-Z]+)([0-9]*)$"));
        const auto m = pattern.match(piece);
        if (!m.hasMatch())
            return std::nullopt;
        // Scheme roles are tried first, so a role name shadows a table entry of the same name.
        if (scheme)
            result = scheme->role(m.captured(1).toLower());
        if (!result) {
            // The full name is tried before its letters alone: "white54" finds its own entry,
            // while "red700" falls back to "red".
            auto it = namedColors().constFind(piece.toLower());
            if (it == namedColors().cend())
                it = namedColors().constFind(m.captured(1).toLower());
            if (it != namedColors().cend())
                result = QColor::fromRgba(*it);
        }
    }
    if (result && pieces.size() > 1) {
        bool ok = false;
        const double opacity = pieces[1].trimmed().toDouble(&ok);
        // The opacity replaces the alpha and is clamped to 0..1; unparsable text counts as 1, so
        // "red,abc" stays opaque and "red,2" gives full alpha.
        result->setAlphaF(float(std::clamp(ok ? opacity : 1.0, 0.0, 1.0)));
    }
    return result;
}

std::optional<qreal> number(const Value &value)
{
    // Only a numeric value counts; anything else gives no value.
    if (value.isNumber())
        return value.toDouble();
    return std::nullopt;
}

QMarginsF insets(const Value &value, const QMarginsF &def)
{
    if (value.isNumber()) {
        const qreal v = value.toDouble();
        return {v, v, v, v};
    }
    // A map gives each side from its own key; any other type returns def.
    if (!value.isMap())
        return def;
    return {value["left"].toDouble(), value["top"].toDouble(), value["right"].toDouble(),
            value["bottom"].toDouble()};
}

std::optional<Alignment> alignment(const Value &value)
{
    if (!value.isMap())
        return std::nullopt;
    return Alignment{value["x"].toDouble(), value["y"].toDouble()};
}

qreal borderRadius(const Value &value)
{
    if (value.isNumber())
        return value.toDouble();
    if (!value.isMap())
        return 0;
    // A map of corners collapses to its largest radius, since only one radius is returned.
    qreal r = 0;
    for (const char *k : {"top_left", "top_right", "bottom_left", "bottom_right"})
        r = std::max<qreal>(r, value[k].toDouble());
    return r;
}

MainAxisAlignment mainAxisAlignment(const Value &value, MainAxisAlignment def)
{
    // Matching ignores case and expects names without separators, such as "spaceBetween";
    // unmatched text gives def.
    const QString t = value.toString().toLower();
    if (t == QLatin1String("start"))
        return MainAxisAlignment::Start;
    if (t == QLatin1String("end"))
        return MainAxisAlignment::End;
    if (t == QLatin1String("center"))
        return MainAxisAlignment::Center;
    if (t == QLatin1String("spacebetween"))
        return MainAxisAlignment::SpaceBetween;
    if (t == QLatin1String("spacearound"))
        return MainAxisAlignment::SpaceAround;
    if (t == QLatin1String("spaceevenly"))
        return MainAxisAlignment::SpaceEvenly;
    return def;
}

CrossAxisAlignment crossAxisAlignment(const Value &value, CrossAxisAlignment def)
{
    const QString t = value.toString().toLower();
    if (t == QLatin1String("start"))
        return CrossAxisAlignment::Start;
    if (t == QLatin1String("end"))
        return CrossAxisAlignment::End;
    if (t == QLatin1String("center"))
        return CrossAxisAlignment::Center;
    if (t == QLatin1String("stretch"))
        return CrossAxisAlignment::Stretch;
    if (t == QLatin1String("baseline"))
        return CrossAxisAlignment::Baseline;
    return def;
}

int durationMs(const Value &value, int def)
{
    // Plain numbers are milliseconds, truncated toward zero.
    if (value.isNumber())
        return int(value.toDouble());
    if (value.isDuration())
        return int(value.duration().milliseconds());
    if (value.isMap()) {
        // A map sums its unit fields into milliseconds: seconds 1 and milliseconds 500 give 1500,
        // and microseconds below 1000 are dropped by integer division.
        const qint64 ms = value["microseconds"].toInt() / 1000 + value["milliseconds"].toInt()
            + value["seconds"].toInt() * 1000 + value["minutes"].toInt() * 60000
            + value["hours"].toInt() * 3600000 + value["days"].toInt() * 86400000;
        return int(ms);
    }
    return def;
}

QEasingCurve curve(const Value &value)
{
    static const QHash<QString, QEasingCurve::Type> table = {
        {"bouncein", QEasingCurve::InBounce},     {"bounceinout", QEasingCurve::InOutBounce},
        {"bounceout", QEasingCurve::OutBounce},   {"decelerate", QEasingCurve::OutQuad},
        {"ease", QEasingCurve::InOutCubic},       {"easein", QEasingCurve::InCubic},
        {"easeinback", QEasingCurve::InBack},     {"easeincirc", QEasingCurve::InCirc},
        {"easeincubic", QEasingCurve::InCubic},   {"easeinexpo", QEasingCurve::InExpo},
        {"easeinout", QEasingCurve::InOutCubic},  {"easeinoutback", QEasingCurve::InOutBack},
        {"easeinoutcirc", QEasingCurve::InOutCirc}, {"easeinoutcubic", QEasingCurve::InOutCubic},
        {"easeinoutexpo", QEasingCurve::InOutExpo}, {"easeinoutquad", QEasingCurve::InOutQuad},
        {"easeinoutquart", QEasingCurve::InOutQuart}, {"easeinoutquint", QEasingCurve::InOutQuint},
        {"easeinoutsine", QEasingCurve::InOutSine}, {"easeinquad", QEasingCurve::InQuad},
        {"easeinquart", QEasingCurve::InQuart},   {"easeinquint", QEasingCurve::InQuint},
        {"easeinsine", QEasingCurve::InSine},     {"easeout", QEasingCurve::OutCubic},
        {"easeoutback", QEasingCurve::OutBack},   {"easeoutcirc", QEasingCurve::OutCirc},
        {"easeoutcubic", QEasingCurve::OutCubic}, {"easeoutexpo", QEasingCurve::OutExpo},
        {"easeoutquad", QEasingCurve::OutQuad},   {"easeoutquart", QEasingCurve::OutQuart},
        {"easeoutquint", QEasingCurve::OutQuint}, {"easeoutsine", QEasingCurve::OutSine},
        {"elasticin", QEasingCurve::InElastic},   {"elasticinout", QEasingCurve::InOutElastic},
        {"elasticout", QEasingCurve::OutElastic},
    };
    const QString name = value.toString().toLower();
    // These two names map to one cubic Bezier curve instead of a table entry.
    if (name == QLatin1String("fastoutslowin") || name == QLatin1String("easeinoutcubicemphasized")) {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment({0.4, 0.0}, {0.2, 1.0}, {1.0, 1.0});
        return c;
    }
    // Unknown or empty names fall back to linear.
    return QEasingCurve(table.value(name, QEasingCurve::Linear));
}

std::optional<Animation> animation(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    // true means a one-second animation with the default curve; false, like nil, means none.
    if (value.isBool())
        return value.toBool() ? std::optional<Animation>(Animation{1000, {}}) : std::nullopt;
    // An integer is the duration in milliseconds with the default curve.
    if (value.isInt())
        return Animation{int(value.toInt()), {}};
    // The duration is 0 when "duration" holds none of the forms durationMs accepts; "curve" goes
    // through curve().
    if (value.isMap())
        return Animation{durationMs(value["duration"], 0), curve(value["curve"])};
    // Other types, such as strings, give no animation.
    return std::nullopt;
}

} // namespace ui
