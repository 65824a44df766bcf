/*
 * Turns gradient values into Qt brushes. There are two forms. Box gradients hold alignments that
 * are resolved against the painted rectangle each time a brush is made, and paint gradients hold
 * absolute points used as given. Both forms share the same helpers for color and stop parsing,
 * stop placement and tile-mode mapping. A sweep is turned into a conical gradient whose stop
 * positions are remapped from angles. Parsing gives nothing for a value that is not a map or has
 * an unknown "_type", and raises TypeError for a color that does not decode.
 */
#include "props/gradients.h"

#include "models/errors.h"
#include "props/colors.h"
#include "props/control_value.h"
#include "props/numbers.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

// Null gives an empty list, and the colors keep their list order. One entry that fails to decode
// aborts the whole parse with TypeError, so a gradient never has a silent gap.
QList<QColor> parseGradientColors(const Value &value, const ColorScheme *scheme)
{
    QList<QColor> out;
    if (value.isNil())
        return out;
    if (!value.isList())
        throw TypeError(QStringLiteral("Gradient colors must be a list, got %1").arg(value.typeName()));
    for (const Value &entry : value.list()) {
        const QColor c = parseColor(entry, scheme);
        if (!c.isValid())
            throw TypeError(QStringLiteral("Gradient color is not a color: %1").arg(entry.toText()));
        out.append(c);
    }
    return out;
}

// Entries that are not numbers are dropped without error. The count can then differ from the
// number of colors, and gradientStops falls back to even spacing.
QList<double> parseGradientStops(const Value &value)
{
    QList<double> out;
    if (!value.isList())
        return out;
    for (const Value &entry : value.list())
        if (auto d = parseDouble(entry))
            out.append(*d);
    return out;
}

// Places each color at a position in [0, 1]. An empty color list gives no stops.
QGradientStops gradientStops(const QList<QColor> &colors, const QList<double> &stops)
{
    QGradientStops out;
    const qsizetype n = colors.size();
    // Explicit stops are used only when there is exactly one per color. Otherwise the colors are
    // spread evenly: three colors land at 0, 0.5 and 1, and a single color lands at 0.
    const bool explicitStops = stops.size() == n;
    for (qsizetype i = 0; i < n; ++i) {
        const double at = explicitStops ? stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        // Out-of-range stops are clamped, so -0.2 and 1.3 become 0 and 1. The order of explicit
        // stops is not changed here.
        out.append({std::clamp(at, 0.0, 1.0), colors[i]});
    }
    return out;
}

QGradient::Spread gradientSpread(TileMode mode)
{
    switch (mode) {
    case TileMode::Repeated: return QGradient::RepeatSpread;
    case TileMode::Mirror: return QGradient::ReflectSpread;
    case TileMode::Clamp:
    case TileMode::Decal: break; // decal has no counterpart; padding is the nearest
    }
    return QGradient::PadSpread;
}

namespace {

// Matching is exact and case-sensitive. Null or any other text gives nullopt, so the callers
// return nothing instead of throwing.
std::optional<GradientKind> gradientKind(const Value &type)
{
    const QString t = type.toString();
    if (t == u"linear")
        return GradientKind::Linear;
    if (t == u"radial")
        return GradientKind::Radial;
    if (t == u"sweep")
        return GradientKind::Sweep;
    return std::nullopt;
}

// A clockwise sweep from start to end angle (radians, 0 pointing right) as a conical gradient,
// whose positions run counter-clockwise over one full turn: an angle a sits at 1 - a / 2pi, so a
// full sweep puts its first color at 1 and its last at 0, the same spot seen from both sides.
QConicalGradient sweepGradient(const QPointF &center, double startAngle, double endAngle, const QGradientStops &stops)
{
    QConicalGradient g(center, 0);
    const double twoPi = 2 * std::numbers::pi;
    QGradientStops mapped;
    for (const auto &[pos, color] : stops) {
        double a = startAngle + pos * (endAngle - startAngle);
        // Angles inside [0, 2pi] are left alone, so a full turn still ends exactly at 2pi, which
        // maps to position 0. Other angles wrap: -pi/2 becomes 3pi/2, which maps to position 0.25.
        if (a < 0 || a > twoPi) {
            a = std::fmod(a, twoPi);
            if (a < 0)
                a += twoPi;
        }
        mapped.append({1.0 - a / twoPi, color});
    }
    // The mapping reverses the order of the stops, so the list comes out descending and is sorted
    // back to ascending position. The sort is stable, so colors that share a position keep their
    // order.
    std::stable_sort(mapped.begin(), mapped.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    g.setStops(mapped);
    return g;
}

} // namespace

// Only the points of the parsed kind are read, and the other fields keep the struct defaults. A
// missing "rotation" stays empty, so no transform is applied. The tile mode defaults to Clamp.
std::optional<Gradient> parseGradient(const Value &value, const ColorScheme *scheme)
{
    if (!value.isMap())
        return std::nullopt;
    const ValueMap &m = value.map();
    const auto kind = gradientKind(m.value("_type"));
    if (!kind)
        return std::nullopt;
    Gradient g;
    g.kind = *kind;
    g.colors = parseGradientColors(m.value("colors"), scheme);
    g.stops = parseGradientStops(m.value("stops"));
    g.rotation = parseDouble(m.value("rotation"));
    g.tileMode = parseTileMode(m.value("tile_mode")).value_or(TileMode::Clamp);
    switch (*kind) {
    case GradientKind::Linear:
        // The defaults used when begin or end is missing make a left-to-right gradient across the
        // middle of the box.
        g.begin = *parseAlignment(m.value("begin"), Alignment::centerLeft());
        g.end = *parseAlignment(m.value("end"), Alignment::centerRight());
        break;
    case GradientKind::Radial:
        g.center = *parseAlignment(m.value("center"), Alignment::center());
        g.radius = parseDouble(m.value("radius"), 0.5);
        // An absent focal point stays empty, and brush() then puts the focus at the center.
        g.focal = parseAlignment(m.value("focal"));
        g.focalRadius = parseDouble(m.value("focal_radius"), 0.0);
        break;
    case GradientKind::Sweep:
        g.center = *parseAlignment(m.value("center"), Alignment::center());
        g.startAngle = parseDouble(m.value("start_angle"), 0.0);
        g.endAngle = parseDouble(m.value("end_angle"), 0.0);
        break;
    }
    return g;
}

// Alignments are resolved against rect on every call, so one Gradient fits boxes of any size. The
// stops are rebuilt from colors and stops each time.
QBrush Gradient::brush(const QRectF &rect) const
{
    const QGradientStops s = gradientStops(colors, stops);
    QBrush b;
    switch (kind) {
    case GradientKind::Linear: {
        QLinearGradient g(begin.withinRect(rect), end.withinRect(rect));
        g.setStops(s);
        g.setSpread(gradientSpread(tileMode));
        b = QBrush(g);
        break;
    }
    case GradientKind::Radial: {
        // Radii are fractions of the shorter side. In a 200 by 100 box, radius 0.5 gives 50
        // pixels.
        const double shortest = std::min(rect.width(), rect.height());
        const QPointF c = center.withinRect(rect);
        QRadialGradient g(c, radius * shortest, focal ? focal->withinRect(rect) : c, focalRadius * shortest);
        g.setStops(s);
        g.setSpread(gradientSpread(tileMode));
        b = QBrush(g);
        break;
    }
    case GradientKind::Sweep:
        b = QBrush(sweepGradient(center.withinRect(rect), startAngle, endAngle, s));
        break;
    }
    // The rotation applies to every kind and turns about the box center.
    if (rotation)
        b.setTransform(rotationAbout(*rotation, rect.center()));
    return b;
}

std::optional<Gradient> getGradient(const Control &control, QByteArrayView name, const ColorScheme *scheme)
{
    return parseGradient(controlValue(control, name), scheme);
}

// Unlike the box form, points here are absolute offsets. The stop list is read from "color_stops"
// instead of "stops", and the radius defaults to 0 instead of 0.5.
std::optional<PaintGradient> parsePaintGradient(const Value &value, const ColorScheme *scheme)
{
    if (!value.isMap())
        return std::nullopt;
    const ValueMap &m = value.map();
    const auto kind = gradientKind(m.value("_type"));
    if (!kind)
        return std::nullopt;
    // Raises TypeError naming the gradient type and the missing key, so a linear gradient without
    // "end" fails before anything is built.
    auto required = [&](const char *key) {
        const auto p = parseOffset(m.value(key));
        if (!p)
            throw TypeError(QStringLiteral("A %1 paint gradient needs \"%2\"")
                                .arg(m.value("_type").toString(), QLatin1StringView(key)));
        return *p;
    };
    PaintGradient g;
    g.kind = *kind;
    g.colors = parseGradientColors(m.value("colors"), scheme);
    g.stops = parseGradientStops(m.value("color_stops"));
    g.tileMode = parseTileMode(m.value("tile_mode")).value_or(TileMode::Clamp);
    switch (*kind) {
    case GradientKind::Linear:
        g.begin = required("begin");
        g.end = required("end");
        break;
    case GradientKind::Radial:
        g.center = required("center");
        g.radius = parseDouble(m.value("radius"), 0.0);
        g.focal = parseOffset(m.value("focal"));
        g.focalRadius = parseDouble(m.value("focal_radius"), 0.0);
        break;
    case GradientKind::Sweep:
        g.center = required("center");
        g.startAngle = parseDouble(m.value("start_angle"), 0.0);
        g.endAngle = parseDouble(m.value("end_angle"), 0.0);
        // Rotation is read only for sweeps, and brush() applies it only to them.
        g.rotation = parseDouble(m.value("rotation"));
        break;
    }
    return g;
}

// Points are used as given, with no rectangle, and a missing focal point falls back to the center.
QBrush PaintGradient::brush() const
{
    const QGradientStops s = gradientStops(colors, stops);
    switch (kind) {
    case GradientKind::Linear: {
        QLinearGradient g(begin, end);
        g.setStops(s);
        g.setSpread(gradientSpread(tileMode));
        return QBrush(g);
    }
    case GradientKind::Radial: {
        QRadialGradient g(center, radius, focal.value_or(center), focalRadius);
        g.setStops(s);
        g.setSpread(gradientSpread(tileMode));
        return QBrush(g);
    }
    case GradientKind::Sweep: {
        QBrush b(sweepGradient(center, startAngle, endAngle, s));
        if (rotation)
            b.setTransform(rotationAbout(*rotation, center));
        return b;
    }
    }
    // Reached only for a kind value outside the three enumerators, and gives a default QBrush.
    return {};
}
