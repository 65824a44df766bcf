/*
 * Turns loosely typed property values into border sides, whole borders, per-state border sides,
 * outlined shapes and notched shapes, and builds the painter path for each outlined shape kind.
 * Each parser returns its def or nothing on null, hands other non-map values to requireMap, and
 * fills keys the map lacks with fixed defaults. Shape kinds come from a lower-cased "_type"
 * string, and OutlinedBorder::path dispatches on the kind to helpers, most of which first shrink
 * the corner radii to fit the rectangle. The get* functions at the end read a named control value
 * through controlValue and pass it to the matching parser.
 */
#include "props/borders.h"

#include "models/errors.h"
#include "props/colors.h"
#include "props/control_value.h"
#include "props/numbers.h"

#include <algorithm>
#include <cmath>

std::optional<BorderSide> parseBorderSide(const Value &value, const ColorScheme *scheme,
                                          const QColor &defaultSideColor, std::optional<BorderSide> def)
{
    // Only null gives def; an empty map still yields a side built wholly from the defaults below:
    // defaultSideColor, width 1, stroke align -1.
    if (value.isNil())
        return def;
    const ValueMap &m = requireMap(value, "a border side");
    BorderSide side;
    side.color = parseColor(m.value("color"), scheme, defaultSideColor);
    side.width = parseDouble(m.value("width"), 1.0);
    side.strokeAlign = parseDouble(m.value("stroke_align"), -1.0);
    side.style = parseBorderStyle(m.value("style"));
    return side;
}

std::optional<Border> parseBorder(const Value &value, const ColorScheme *scheme, const QColor &defaultSideColor)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a border");
    // Passing BorderSide::none() as def makes an absent key give a present, invisible side, so the
    // dereference has a value for every missing side.
    auto side = [&](const char *key) {
        return *parseBorderSide(m.value(key), scheme, defaultSideColor, BorderSide::none());
    };
    return Border{side("top"), side("right"), side("bottom"), side("left")};
}

std::optional<WidgetStateBorderSideFromJSON> parseWidgetStateBorderSide(const Value &value, const ColorScheme *scheme)
{
    if (value.isNil())
        return std::nullopt;
    WidgetStateBorderSideFromJSON out;
    // A map holding "width" or "color" is taken as one side for all states and stored under
    // "default". This check runs before requireMap, so such a map is never read as a table of
    // states.
    if (value.isMap() && (value.map().contains("width") || value.map().contains("color"))) {
        out.entries.append({QStringLiteral("default"), parseBorderSide(value, scheme)});
        return out;
    }
    const ValueMap &m = requireMap(value, "a per-state border side");
    // Keys are trimmed and lower-cased, so " Hovered " becomes "hovered". Values are parsed
    // without a default side color, so a side with no "color" here is black.
    for (const auto &[key, entry] : m)
        out.entries.append({key.toString().trimmed().toLower(), parseBorderSide(entry, scheme)});
    return out;
}

namespace {

std::optional<ShapeKind> shapeKind(const Value &type)
{
    // Only the case is folded, so "RoundedRectangle" matches but "rounded_rectangle" gives
    // nullopt, which parseOutlinedBorder turns into its def.
    const QString t = type.toString().toLower();
    if (t == u"roundedrectangle")
        return ShapeKind::RoundedRectangle;
    if (t == u"stadium")
        return ShapeKind::Stadium;
    if (t == u"circle")
        return ShapeKind::Circle;
    if (t == u"beveledrectangle")
        return ShapeKind::BeveledRectangle;
    if (t == u"continuousrectangle")
        return ShapeKind::ContinuousRectangle;
    return std::nullopt;
}

// Corner radii shrink together when they do not fit the rectangle, as rounded boxes do.
BorderRadius clampRadius(const BorderRadius &r, const QRectF &rect)
{
    // One common scale, the smallest extent/sum over the four edges, is applied to every radius so
    // their proportions hold. Example: a 100×40 rect with top-left and bottom-left 30 has a
    // left-edge sum 60 > 40, so scale is 40/60, those two radii become 20 and the others shrink by
    // the same factor. Negative results are floored at 0.
    const double w = rect.width(), h = rect.height();
    double scale = 1.0;
    auto fit = [&](double sum, double extent) {
        if (sum > extent && sum > 0)
            scale = std::min(scale, extent / sum);
    };
    fit(r.topLeft + r.topRight, w);
    fit(r.bottomLeft + r.bottomRight, w);
    fit(r.topLeft + r.bottomLeft, h);
    fit(r.topRight + r.bottomRight, h);
    return {std::max(0.0, r.topLeft * scale), std::max(0.0, r.topRight * scale),
            std::max(0.0, r.bottomLeft * scale), std::max(0.0, r.bottomRight * scale)};
}

QPainterPath roundedRect(const QRectF &rect, const BorderRadius &radius)
{
    const BorderRadius r = clampRadius(radius, rect);
    QPainterPath p;
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    // The path starts just past the top-left corner and runs clockwise. Each arcTo uses a square
    // twice the radius wide at its corner; Qt angles run counter-clockwise from three o'clock, so
    // a sweep of -90 turns clockwise round the corner. A radius of 0 skips the arc and leaves a
    // square corner.
    p.moveTo(l + r.topLeft, t);
    p.lineTo(rt - r.topRight, t);
    if (r.topRight > 0)
        p.arcTo(QRectF(rt - 2 * r.topRight, t, 2 * r.topRight, 2 * r.topRight), 90, -90);
    p.lineTo(rt, b - r.bottomRight);
    if (r.bottomRight > 0)
        p.arcTo(QRectF(rt - 2 * r.bottomRight, b - 2 * r.bottomRight, 2 * r.bottomRight, 2 * r.bottomRight), 0, -90);
    p.lineTo(l + r.bottomLeft, b);
    if (r.bottomLeft > 0)
        p.arcTo(QRectF(l, b - 2 * r.bottomLeft, 2 * r.bottomLeft, 2 * r.bottomLeft), 270, -90);
    p.lineTo(l, t + r.topLeft);
    if (r.topLeft > 0)
        p.arcTo(QRectF(l, t, 2 * r.topLeft, 2 * r.topLeft), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath beveledRect(const QRectF &rect, const BorderRadius &radius)
{
    const BorderRadius r = clampRadius(radius, rect);
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    QPainterPath p;
    // Each corner is cut by a straight chamfer from radius along one edge to radius along the
    // other, with radii clamped as for rounded rectangles.
    p.moveTo(l + r.topLeft, t);
    p.lineTo(rt - r.topRight, t);
    p.lineTo(rt, t + r.topRight);
    p.lineTo(rt, b - r.bottomRight);
    p.lineTo(rt - r.bottomRight, b);
    p.lineTo(l + r.bottomLeft, b);
    p.lineTo(l, b - r.bottomLeft);
    p.lineTo(l, t + r.topLeft);
    p.closeSubpath();
    return p;
}

// Continuous-curvature corners: each corner is a cubic that starts straight further from the
// corner than a circular arc would, which removes the visible kink where arc meets edge.
QPainterPath continuousRect(const QRectF &rect, const BorderRadius &radius)
{
    const double w = rect.width(), h = rect.height();
    // A corner reaches 1.28 times its radius but never more than half the shorter side. These
    // extents do not go through clampRadius. Example: in a 100×60 rect a radius of 30 gives
    // min(38.4, 30) = 30.
    auto extent = [&](double r) { return std::min(r * 1.28, std::min(w, h) / 2); };
    const double tl = extent(radius.topLeft), tr = extent(radius.topRight), bl = extent(radius.bottomLeft),
                 br = extent(radius.bottomRight);
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    const double k = 0.15; // how close the control points sit to the corner
    QPainterPath p;
    p.moveTo(l + tl, t);
    p.lineTo(rt - tr, t);
    // Control points lie k × extent from the corner along each edge; an extent of 30 puts them 4.5
    // from the corner, so the curve follows the edges and turns only near the corner.
    p.cubicTo(rt - tr * k, t, rt, t + tr * k, rt, t + tr);
    p.lineTo(rt, b - br);
    p.cubicTo(rt, b - br * k, rt - br * k, b, rt - br, b);
    p.lineTo(l + bl, b);
    p.cubicTo(l + bl * k, b, l, b - bl * k, l, b - bl);
    p.lineTo(l, t + tl);
    p.cubicTo(l, t + tl * k, l + tl * k, t, l + tl, t);
    p.closeSubpath();
    return p;
}

} // namespace

QPainterPath OutlinedBorder::path(const QRectF &rect) const
{
    switch (kind) {
    case ShapeKind::RoundedRectangle: return roundedRect(rect, radius);
    case ShapeKind::Stadium: {
        QPainterPath p;
        // Half the shorter side makes the short ends full semicircles; a 120×40 rect gets radius
        // 20.
        const double r = std::min(rect.width(), rect.height()) / 2;
        p.addRoundedRect(rect, r, r);
        return p;
    }
    case ShapeKind::Circle: {
        // Eccentricity 0 gives the largest centred circle; 1 stretches it to the whole box.
        const double shortest = std::min(rect.width(), rect.height());
        const double e = std::clamp(eccentricity, 0.0, 1.0);
        // Example: in a 200×100 rect with eccentricity 0.5, shortest is 100, so the centred
        // ellipse is 100 + 100 × 0.5 = 150 wide and 100 high. Values outside 0..1 are clamped
        // first.
        const double w = shortest + (rect.width() - shortest) * e;
        const double h = shortest + (rect.height() - shortest) * e;
        QPainterPath p;
        p.addEllipse(QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h));
        return p;
    }
    case ShapeKind::BeveledRectangle: return beveledRect(rect, radius);
    case ShapeKind::ContinuousRectangle: return continuousRect(rect, radius);
    }
    // Reached only for a kind value outside the enumerators, giving an empty path.
    return {};
}

std::optional<OutlinedBorder> parseOutlinedBorder(const Value &value, const ColorScheme *scheme,
                                                  std::optional<OutlinedBorder> def)
{
    if (value.isNil())
        return def;
    const ValueMap &m = requireMap(value, "a shape");
    // A map with a missing or unknown "_type" gives def, as null does, without raising.
    const auto kind = shapeKind(m.value("_type"));
    if (!kind)
        return def;
    OutlinedBorder shape;
    shape.kind = *kind;
    // The outline defaults to no side, and a side map without "color" is black here rather than
    // the scheme's outline color.
    shape.side = *parseBorderSide(m.value("side"), scheme, QColor(0, 0, 0), BorderSide::none());
    // Only the fields the kind uses are read: a circle takes eccentricity (default 0), a stadium
    // reads neither, and each other kind takes radius, defaulting to BorderRadius{}.
    if (*kind == ShapeKind::Circle)
        shape.eccentricity = parseDouble(m.value("eccentricity"), 0.0);
    else if (*kind != ShapeKind::Stadium)
        shape.radius = *parseBorderRadius(m.value("radius"), BorderRadius{});
    return shape;
}

std::optional<WidgetStateFromJSON<OutlinedBorder>> parseWidgetStateOutlinedBorder(const Value &value,
                                                                                  const ColorScheme *scheme,
                                                                                  std::optional<OutlinedBorder> def)
{
    // The lambda parses each state's shape without a default; def is handed to
    // getWidgetStateProperty only.
    return getWidgetStateProperty<OutlinedBorder>(
        value, [scheme](const Value &v) { return parseOutlinedBorder(v, scheme); }, def);
}

std::optional<NotchedShape> parseNotchedShape(const Value &value, const ColorScheme *scheme)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a notched shape");
    // Unlike shape kinds this "_type" is compared exactly, so "Circular" or "AUTO" gives nothing.
    const QString type = m.value("_type").toString();
    NotchedShape shape;
    if (type == u"circular") {
        shape.kind = NotchedShape::Kind::Circular;
        shape.inverted = parseBool(m.value("inverted"), false);
        return shape;
    }
    if (type == u"auto") {
        shape.kind = NotchedShape::Kind::Automatic;
        // A missing or unknown host becomes a continuous rectangle with no side; a missing guest
        // stays unset.
        shape.host = *parseOutlinedBorder(m.value("host"), scheme, OutlinedBorder::ofKind(ShapeKind::ContinuousRectangle));
        shape.guest = parseOutlinedBorder(m.value("guest"), scheme);
        return shape;
    }
    return std::nullopt;
}

std::optional<BorderSide> getBorderSide(const Control &control, QByteArrayView name, const ColorScheme *scheme)
{
    // Sides read through this getter use black as their default color.
    return parseBorderSide(controlValue(control, name), scheme);
}

std::optional<Border> getBorder(const Control &control, const ColorScheme *scheme, const QColor &defaultSideColor)
{
    return parseBorder(controlValue(control, "border"), scheme, defaultSideColor);
}

std::optional<WidgetStateBorderSideFromJSON> getWidgetStateBorderSide(const Control &control, QByteArrayView name,
                                                                      const ColorScheme *scheme)
{
    return parseWidgetStateBorderSide(controlValue(control, name), scheme);
}

std::optional<OutlinedBorder> getOutlinedBorder(const Control &control, QByteArrayView name, const ColorScheme *scheme)
{
    return parseOutlinedBorder(controlValue(control, name), scheme);
}

std::optional<WidgetStateFromJSON<OutlinedBorder>> getWidgetStateOutlinedBorder(const Control &control,
                                                                                const ColorScheme *scheme)
{
    // Reads the fixed key "bar_shape" and passes no default shape.
    return parseWidgetStateOutlinedBorder(controlValue(control, "bar_shape"), scheme);
}
