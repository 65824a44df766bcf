/*
 * Parses loosely typed property Values into geometry types: insets, alignments, corner radii,
 * offsets, sizes, box constraints, scale and rotation. Each parser first checks for nil, which
 * gives the caller's default or nothing. It then accepts a number or list shorthand where its
 * grammar allows one, and otherwise demands a map through requireMap. Numeric keys in a map fall
 * back to per-key defaults. The get* readers at the end only fetch a property with controlValue
 * and pass it to the matching parser, so all checking happens in the parsers. No state is kept
 * between calls.
 */
#include "props/geometry.h"

#include "models/errors.h"
#include "props/control_value.h"
#include "props/numbers.h"

// The message names the expected grammar, the actual type name and the value's text.
const ValueMap &requireMap(const Value &value, const char *what)
{
    if (!value.isMap())
        throw TypeError(QStringLiteral("Expected a map for %1, got %2: %3")
                            .arg(QLatin1StringView(what), value.typeName(), value.toText()));
    return value.map();
}

namespace {

// When the key is missing or does not read as a number, parseDouble gives def.
double num(const ValueMap &m, const char *key, double def) { return parseDouble(m.value(key), def); }

} // namespace

std::optional<QMarginsF> parseEdgeInsets(const Value &value, std::optional<QMarginsF> def)
{
    if (value.isNil())
        return def;
    // A bare number gives equal insets, so 8 gives (8, 8, 8, 8). In a map, missing sides are 0, so
    // {"left": 4} gives left 4 and 0 on the other sides.
    if (value.isNumber()) {
        const double v = value.toDouble();
        return QMarginsF(v, v, v, v);
    }
    const ValueMap &m = requireMap(value, "insets");
    return QMarginsF(num(m, "left", 0), num(m, "top", 0), num(m, "right", 0), num(m, "bottom", 0));
}

std::optional<EdgeInsetsDirectional> parseEdgeInsetsDirectional(const Value &value,
                                                                std::optional<EdgeInsetsDirectional> def)
{
    if (value.isNil())
        return def;
    if (value.isNumber()) {
        const double v = value.toDouble();
        return EdgeInsetsDirectional{v, v, v, v};
    }
    const ValueMap &m = requireMap(value, "insets");
    // For example, {"left": 4, "right": 10} gives start 4 and end 10. In a right-to-left layout,
    // resolve swaps them to left 10 and right 4.
    return EdgeInsetsDirectional{num(m, "left", 0), num(m, "top", 0), num(m, "right", 0), num(m, "bottom", 0)};
}

std::optional<WidgetStateFromJSON<QMarginsF>> parseWidgetStateEdgeInsets(const Value &value,
                                                                         std::optional<QMarginsF> def)
{
    // Each state's value is parsed with no default of its own; def goes only to
    // getWidgetStateProperty.
    return getWidgetStateProperty<QMarginsF>(value, [](const Value &v) { return parseEdgeInsets(v); }, def);
}

std::optional<Alignment> parseAlignment(const Value &value, std::optional<Alignment> def)
{
    if (value.isNil())
        return def;
    // Unlike insets, a bare number is not accepted here: it reaches requireMap and raises
    // TypeError. A missing x or y is 0, the centre on that axis.
    const ValueMap &m = requireMap(value, "an alignment");
    return Alignment{num(m, "x", 0), num(m, "y", 0)};
}

std::optional<double> parseRadius(const Value &value, std::optional<double> def)
{
    return parseDouble(value, def);
}

std::optional<BorderRadius> parseBorderRadius(const Value &value, std::optional<BorderRadius> def)
{
    if (value.isNil())
        return def;
    // A bare number gives the same radius to all four corners.
    if (value.isNumber())
        return BorderRadius::circular(value.toDouble());
    const ValueMap &m = requireMap(value, "a border radius");
    // The 0.0 default gives a missing or non-numeric corner the value 0, so the optional always
    // holds a value when it is dereferenced.
    auto corner = [&](const char *key) { return *parseRadius(m.value(key), 0.0); };
    return BorderRadius{corner("top_left"), corner("top_right"), corner("bottom_left"), corner("bottom_right")};
}

std::optional<QPointF> parseOffset(const Value &value, std::optional<QPointF> def)
{
    if (value.isNil())
        return def;
    // The first two entries are x and y, and any further entries are ignored. [3] raises, while
    // [3, "a", 9] gives (3, 0).
    if (value.isList()) {
        const ValueList &l = value.list();
        if (l.size() < 2)
            throw TypeError(QStringLiteral("An offset list needs two entries, got %1").arg(value.toText()));
        return QPointF(parseDouble(l[0], 0.0), parseDouble(l[1], 0.0));
    }
    const ValueMap &m = requireMap(value, "an offset");
    return QPointF(num(m, "x", 0), num(m, "y", 0));
}

QList<QPointF> parseOffsetList(const Value &value)
{
    QList<QPointF> out;
    if (value.isNil())
        return out;
    if (!value.isList())
        throw TypeError(QStringLiteral("Expected a list of offsets, got %1").arg(value.typeName()));
    // Nil entries give no offset and are skipped. An entry that is neither a list nor a map raises
    // in requireMap and stops the whole list.
    for (const Value &entry : value.list())
        if (auto o = parseOffset(entry))
            out.append(*o);
    return out;
}

std::optional<ScaleDetails> parseScale(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    // A bare number is a uniform scale about the centre, with the per-axis values unset. In a map,
    // a missing scale, scale_x or scale_y stays unset instead of defaulting. A missing alignment
    // gives the centre, so the dereference always has a value unless parseAlignment raises.
    if (value.isNumber())
        return ScaleDetails{value.toDouble(), std::nullopt, std::nullopt, Alignment::center()};
    const ValueMap &m = requireMap(value, "a scale");
    return ScaleDetails{parseDouble(m.value("scale")), parseDouble(m.value("scale_x")), parseDouble(m.value("scale_y")),
                        *parseAlignment(m.value("alignment"), Alignment::center())};
}

std::optional<RotationDetails> parseRotationDetails(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    if (value.isNumber())
        return RotationDetails{value.toDouble(), Alignment::center()};
    const ValueMap &m = requireMap(value, "a rotation");
    // A missing angle is 0, and a missing alignment is the centre.
    return RotationDetails{num(m, "angle", 0), *parseAlignment(m.value("alignment"), Alignment::center())};
}

std::optional<QSizeF> parseSize(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a size");
    // Both sides must read as numbers, so {"width": 10} gives no size at all rather than a partial
    // one.
    const auto w = parseDouble(m.value("width")), h = parseDouble(m.value("height"));
    if (!w || !h)
        return std::nullopt;
    return QSizeF(*w, *h);
}

std::optional<WidgetStateFromJSON<QSizeF>> parseWidgetStateSize(const Value &value)
{
    return getWidgetStateProperty<QSizeF>(value, [](const Value &v) { return parseSize(v); });
}

std::optional<BoxConstraints> parseBoxConstraints(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "box constraints");
    // The maximums default to infinity, so {} is unconstrained, and {"max_width": 200} allows
    // widths from 0 to 200 with no height limit.
    const double inf = std::numeric_limits<double>::infinity();
    return BoxConstraints{num(m, "min_width", 0), num(m, "max_width", inf), num(m, "min_height", 0),
                          num(m, "max_height", inf)};
}

std::optional<double> parseRotation(const Value &value)
{
    return parseDouble(value);
}

// QTransform applies these calls to points in reverse order: shift by minus center, rotate, then
// shift back. The result is a rotation that keeps center fixed, so with center (50, 50) that point
// maps to itself.
QTransform rotationAbout(double radians, const QPointF &center)
{
    QTransform t;
    t.translate(center.x(), center.y());
    t.rotateRadians(radians);
    t.translate(-center.x(), -center.y());
    return t;
}

std::optional<QTransform> parseRotationToMatrix4(const Value &value, const QRectF &rect)
{
    const auto angle = parseRotation(value);
    // A nil or non-numeric value gives no transform.
    if (!angle)
        return std::nullopt;
    return rotationAbout(*angle, rect.center());
}

// These readers only look up the property and pass it to the matching parser. Some of them use
// fixed property names.
std::optional<QMarginsF> getEdgeInsets(const Control &control, QByteArrayView name, std::optional<QMarginsF> def)
{
    return parseEdgeInsets(controlValue(control, name), def);
}

std::optional<EdgeInsetsDirectional> getEdgeInsetsDirectional(const Control &control)
{
    return parseEdgeInsetsDirectional(controlValue(control, "padding"));
}

std::optional<WidgetStateFromJSON<QMarginsF>> getWidgetStatePadding(const Control &control)
{
    // No default is passed, so a missing property gives whatever parseWidgetStatePadding returns
    // for nil.
    return parseWidgetStatePadding(controlValue(control, "bar_padding"));
}

std::optional<Alignment> getAlignment(const Control &control, QByteArrayView name, std::optional<Alignment> def)
{
    return parseAlignment(controlValue(control, name), def);
}

std::optional<BorderRadius> getBorderRadius(const Control &control, QByteArrayView name,
                                            std::optional<BorderRadius> def)
{
    return parseBorderRadius(controlValue(control, name), def);
}

std::optional<double> getRadius(const Control &control, std::optional<double> def)
{
    return parseRadius(controlValue(control, "cursor_radius"), def);
}

std::optional<QPointF> getOffset(const Control &control, QByteArrayView name)
{
    return parseOffset(controlValue(control, name));
}

std::optional<ScaleDetails> getScale(const Control &control) { return parseScale(controlValue(control, "scale")); }

std::optional<RotationDetails> getRotationDetails(const Control &control)
{
    return parseRotationDetails(controlValue(control, "rotate"));
}

std::optional<QSizeF> getSize(const Control &control) { return parseSize(controlValue(control, "min_size")); }

std::optional<BoxConstraints> getBoxConstraints(const Control &control, QByteArrayView name)
{
    return parseBoxConstraints(controlValue(control, name));
}
