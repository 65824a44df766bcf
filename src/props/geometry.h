#pragma once

// Insets, alignments, radii, offsets, sizes, constraints, scale and rotation.
//
// A null value gives the caller's default; a value of the wrong kind where a map is expected
// raises TypeError (the view wrapper shows it as the control's error).

#include "models/value.h"
#include "props/widget_state.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <limits>
#include <optional>

class Control;

// Raises TypeError unless value is a map; `what` names the grammar in the message.
const ValueMap &requireMap(const Value &value, const char *what);

// Insets that follow the reading direction.
struct EdgeInsetsDirectional {
    double start = 0, top = 0, end = 0, bottom = 0;
    QMarginsF resolve(Qt::LayoutDirection direction) const
    {
        return direction == Qt::RightToLeft ? QMarginsF(end, top, start, bottom) : QMarginsF(start, top, end, bottom);
    }
    bool operator==(const EdgeInsetsDirectional &) const = default;
};

// A point relative to a box: (-1, -1) its top-left corner, (0, 0) its centre, (1, 1) its bottom-right.
struct Alignment {
    double x = 0, y = 0;
    static constexpr Alignment center() { return {0, 0}; }
    static constexpr Alignment centerLeft() { return {-1, 0}; }
    static constexpr Alignment centerRight() { return {1, 0}; }
    // The point this alignment names inside rect.
    QPointF withinRect(const QRectF &rect) const
    {
        return {rect.center().x() + x * rect.width() / 2, rect.center().y() + y * rect.height() / 2};
    }
    bool operator==(const Alignment &) const = default;
};

// Circular corner radii.
struct BorderRadius {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    static constexpr BorderRadius circular(double r) { return {r, r, r, r}; }
    bool isZero() const { return topLeft == 0 && topRight == 0 && bottomLeft == 0 && bottomRight == 0; }
    bool operator==(const BorderRadius &) const = default;
};

struct BoxConstraints {
    double minWidth = 0;
    double maxWidth = std::numeric_limits<double>::infinity();
    double minHeight = 0;
    double maxHeight = std::numeric_limits<double>::infinity();
    bool operator==(const BoxConstraints &) const = default;
};

// Unset parts are left to the consumer, which decides how they combine.
struct ScaleDetails {
    std::optional<double> scale, scaleX, scaleY;
    Alignment alignment;
    bool operator==(const ScaleDetails &) const = default;
};

// Clockwise angle in radians about the alignment point.
struct RotationDetails {
    double angle = 0;
    Alignment alignment;
    bool operator==(const RotationDetails &) const = default;
};

// A number gives all four sides; a map "left", "top", "right", "bottom" (default 0).
std::optional<QMarginsF> parseEdgeInsets(const Value &value, std::optional<QMarginsF> def = std::nullopt);
inline std::optional<QMarginsF> parsePadding(const Value &value, std::optional<QMarginsF> def = std::nullopt)
{
    return parseEdgeInsets(value, def);
}
inline std::optional<QMarginsF> parseMargin(const Value &value, std::optional<QMarginsF> def = std::nullopt)
{
    return parseEdgeInsets(value, def);
}
// Same keys, "left" as start and "right" as end.
std::optional<EdgeInsetsDirectional> parseEdgeInsetsDirectional(const Value &value,
                                                                std::optional<EdgeInsetsDirectional> def = std::nullopt);
std::optional<WidgetStateFromJSON<QMarginsF>> parseWidgetStateEdgeInsets(const Value &value,
                                                                         std::optional<QMarginsF> def = std::nullopt);
inline std::optional<WidgetStateFromJSON<QMarginsF>> parseWidgetStatePadding(const Value &value,
                                                                             std::optional<QMarginsF> def = std::nullopt)
{
    return parseWidgetStateEdgeInsets(value, def);
}

// A map with "x" and "y" (default 0).
std::optional<Alignment> parseAlignment(const Value &value, std::optional<Alignment> def = std::nullopt);

// A value that reads as a number; anything else gives def.
std::optional<double> parseRadius(const Value &value, std::optional<double> def = std::nullopt);
// A number for all corners, or a map "top_left", "top_right", "bottom_left", "bottom_right".
std::optional<BorderRadius> parseBorderRadius(const Value &value, std::optional<BorderRadius> def = std::nullopt);

// A list of at least two entries (x, y) or a map "x", "y"; both default to 0. A shorter list raises.
std::optional<QPointF> parseOffset(const Value &value, std::optional<QPointF> def = std::nullopt);
// Entries that give no offset are dropped; null gives an empty list.
QList<QPointF> parseOffsetList(const Value &value);

std::optional<ScaleDetails> parseScale(const Value &value);
std::optional<RotationDetails> parseRotationDetails(const Value &value);

// A map with "width" and "height"; nothing unless both read as numbers.
std::optional<QSizeF> parseSize(const Value &value);
std::optional<WidgetStateFromJSON<QSizeF>> parseWidgetStateSize(const Value &value);

// "min_width", "min_height" (default 0), "max_width", "max_height" (default infinity).
std::optional<BoxConstraints> parseBoxConstraints(const Value &value);

// A rotation in radians (of a gradient), and its transform about the centre of rect.
std::optional<double> parseRotation(const Value &value);
std::optional<QTransform> parseRotationToMatrix4(const Value &value, const QRectF &rect);
QTransform rotationAbout(double radians, const QPointF &center);

// Readers. The fixed property names are those of the controls that use them.
std::optional<QMarginsF> getEdgeInsets(const Control &control, QByteArrayView name,
                                       std::optional<QMarginsF> def = std::nullopt);
std::optional<EdgeInsetsDirectional> getEdgeInsetsDirectional(const Control &control); // "padding"
std::optional<WidgetStateFromJSON<QMarginsF>> getWidgetStatePadding(const Control &control); // "bar_padding"
std::optional<Alignment> getAlignment(const Control &control, QByteArrayView name,
                                      std::optional<Alignment> def = std::nullopt);
std::optional<BorderRadius> getBorderRadius(const Control &control, QByteArrayView name,
                                            std::optional<BorderRadius> def = std::nullopt);
std::optional<double> getRadius(const Control &control, std::optional<double> def = std::nullopt); // "cursor_radius"
std::optional<QPointF> getOffset(const Control &control, QByteArrayView name);
std::optional<ScaleDetails> getScale(const Control &control);               // "scale"
std::optional<RotationDetails> getRotationDetails(const Control &control);  // "rotate"
std::optional<QSizeF> getSize(const Control &control);                      // "min_size"
std::optional<BoxConstraints> getBoxConstraints(const Control &control, QByteArrayView name);
