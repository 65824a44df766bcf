/*
 * Converts raw property values into the colors, numbers, insets, alignments, radii, durations,
 * curves and animations that the UI uses. Mostly it returns nullopt or the given default when a
 * value does not fit. Durations are brought to int milliseconds through one clamp.
 */
#include "framework/ui_props.h"

#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/animations.h"
#include "props/colors.h"
#include "props/geometry.h"
#include "props/launch_url.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

std::optional<QColor> color(const Value &value, const ColorScheme *scheme)
{
    if (value.isNil())
        return std::nullopt;
    // Malformed hex texts raise FormatError: the control then shows the error view.
    const QColor c = parseColor(value, scheme);
    // A value that parses to an invalid color counts as absent.
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

std::optional<qreal> number(const Value &value)
{
    if (value.isNumber())
        return value.toDouble();
    return std::nullopt;
}

QMarginsF insets(const Value &value, const QMarginsF &def)
{
    return parseEdgeInsets(value, def).value_or(def);
}

std::optional<LayoutAlignment> alignment(const Value &value)
{
    const auto a = parseAlignment(value);
    if (!a)
        return std::nullopt;
    return LayoutAlignment{a->x, a->y};
}

qreal borderRadius(const Value &value)
{
    // A map of corner radii collapses to its largest corner: {top_left: 4, bottom_right: 12} gives
    // 12. Values of any other type give 0.
    if (value.isNumber())
        return value.toDouble();
    if (!value.isMap())
        return 0;
    qreal r = 0;
    for (const char *k : {"top_left", "top_right", "bottom_left", "bottom_right"})
        r = std::max<qreal>(r, value[k].toDouble());
    return r;
}

MainAxisAlignment mainAxisAlignment(const Value &value, MainAxisAlignment def)
{
    // Matching ignores letter case, so "spaceBetween" and "SPACEBETWEEN" both match; any other
    // text gives def.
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

namespace {

// Milliseconds as a timer takes them: NaN is 0, anything beyond an int is the nearest int.
int clampedMs(double ms)
{
    if (std::isnan(ms))
        return 0;
    // The range is clamped first, and the cast then drops fractions: 3e10 becomes 2147483647 and
    // 1.9 becomes 1.
    return int(std::clamp(ms, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

int durationMs(const Value &value, int def)
{
    if (value.isNumber())
        return clampedMs(value.toDouble());
    if (value.isDuration())
        return clampedMs(double(value.duration().milliseconds()));
    if (value.isMap()) {
        // In doubles: the parts of a hostile map would overflow 64-bit integers.
        const double ms = double(value["microseconds"].toInt()) / 1000 + double(value["milliseconds"].toInt())
            + double(value["seconds"].toInt()) * 1000 + double(value["minutes"].toInt()) * 60000
            + double(value["hours"].toInt()) * 3600000 + double(value["days"].toInt()) * 86400000;
        return clampedMs(ms);
    }
    return def;
}

QEasingCurve curve(const Value &value)
{
    // Unknown or missing curves are linear here, unlike scroll_to's "ease" default.
    return parseCurve(value, QEasingCurve(QEasingCurve::Linear));
}

std::optional<Animation> animation(const Value &value)
{
    const auto a = parseAnimation(value);
    if (!a)
        return std::nullopt;
    // The parsed duration is brought into int range like the other durations.
    return Animation{clampedMs(double(a->duration.milliseconds())), a->curve};
}

void openTapUrl(const Control &control)
{
    // A control without a URL does nothing; a failure to open is only written to the debug log.
    const std::optional<Url> url = getUrl(control);
    if (!url)
        return;
    try {
        openWebBrowser(*url);
    } catch (const VornError &e) {
        VORN_DEBUG(QStringLiteral("Not opened: ") + e.message());
    }
}

} // namespace ui
