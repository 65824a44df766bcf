#pragma once

// Border sides, borders, outlined shapes and notched shapes.

#include "models/value.h"
#include "props/color_scheme.h"
#include "props/enums.h"
#include "props/geometry.h"
#include "props/widget_state.h"

#include <QColor>
#include <QPainterPath>

#include <optional>

class Control;

struct BorderSide {
    QColor color = QColor(0, 0, 0);
    double width = 1.0;
    BorderStyle style = BorderStyle::Solid;
    double strokeAlign = -1.0; // -1 inside the edge, 0 centred on it, 1 outside

    static BorderSide none() { return {QColor(0, 0, 0), 0.0, BorderStyle::None, -1.0}; }
    bool isNone() const { return style == BorderStyle::None || width == 0; }
    bool operator==(const BorderSide &) const = default;
};

struct Border {
    BorderSide top = BorderSide::none();
    BorderSide right = BorderSide::none();
    BorderSide bottom = BorderSide::none();
    BorderSide left = BorderSide::none();
    bool isUniform() const { return top == right && right == bottom && bottom == left; }
    bool operator==(const Border &) const = default;
};

// A map "color" (default defaultSideColor), "width" (1.0), "stroke_align" (-1.0), "style"
// ("solid"). Null gives def.
std::optional<BorderSide> parseBorderSide(const Value &value, const ColorScheme *scheme,
                                          const QColor &defaultSideColor = QColor(0, 0, 0),
                                          std::optional<BorderSide> def = std::nullopt);
// A map "top", "right", "bottom", "left"; a side not given is no side. Null gives nothing.
std::optional<Border> parseBorder(const Value &value, const ColorScheme *scheme,
                                  const QColor &defaultSideColor = QColor(0, 0, 0));

// A border side per interaction state. Unlike the other per-state values a map counts as one
// plain side only when it has "width" or "color"; otherwise its keys are taken as states
// unchecked, and an empty key matches nothing.
struct WidgetStateBorderSideFromJSON : WidgetStateFromJSON<BorderSide> {
    // The first key naming a state the control is in, else "default", else no side.
    BorderSide resolve(WidgetStates states) const
    {
        return WidgetStateFromJSON::resolve(states).value_or(BorderSide::none());
    }
    bool operator==(const WidgetStateBorderSideFromJSON &) const = default;
};
std::optional<WidgetStateBorderSideFromJSON> parseWidgetStateBorderSide(const Value &value, const ColorScheme *scheme);

enum class ShapeKind { RoundedRectangle, Stadium, Circle, BeveledRectangle, ContinuousRectangle };

// A shape with an outline.
struct OutlinedBorder {
    ShapeKind kind = ShapeKind::RoundedRectangle;
    BorderSide side = BorderSide::none();
    BorderRadius radius;        // rounded, beveled and continuous rectangles
    double eccentricity = 0.0;  // circle: 0 a circle, 1 an ellipse filling the box

    static OutlinedBorder ofKind(ShapeKind k)
    {
        OutlinedBorder b;
        b.kind = k;
        return b;
    }
    // The outline of the shape laid into rect.
    QPainterPath path(const QRectF &rect) const;
    bool operator==(const OutlinedBorder &) const = default;
};

// A map with "_type" (any case) "roundedrectangle", "stadium", "circle", "beveledrectangle"
// or "continuousrectangle", "side", "radius" and "eccentricity". Null or an unknown type gives def.
std::optional<OutlinedBorder> parseOutlinedBorder(const Value &value, const ColorScheme *scheme,
                                                  std::optional<OutlinedBorder> def = std::nullopt);
inline std::optional<OutlinedBorder> parseShape(const Value &value, const ColorScheme *scheme,
                                                std::optional<OutlinedBorder> def = std::nullopt)
{
    return parseOutlinedBorder(value, scheme, def);
}
inline std::optional<OutlinedBorder> parseShapeBorder(const Value &value, const ColorScheme *scheme,
                                                      std::optional<OutlinedBorder> def = std::nullopt)
{
    return parseOutlinedBorder(value, scheme, def);
}
std::optional<WidgetStateFromJSON<OutlinedBorder>> parseWidgetStateOutlinedBorder(
    const Value &value, const ColorScheme *scheme, std::optional<OutlinedBorder> def = std::nullopt);

// The cut-out of a bottom app bar around a floating button.
struct NotchedShape {
    enum class Kind { Circular, Automatic };
    Kind kind = Kind::Circular;
    bool inverted = false;                   // circular
    OutlinedBorder host = OutlinedBorder::ofKind(ShapeKind::ContinuousRectangle); // automatic
    std::optional<OutlinedBorder> guest;     // automatic
    bool operator==(const NotchedShape &) const = default;
};
// "_type" "circular" (with "inverted") or "auto" (with "host" and "guest"); anything else gives nothing.
std::optional<NotchedShape> parseNotchedShape(const Value &value, const ColorScheme *scheme);

std::optional<BorderSide> getBorderSide(const Control &control, QByteArrayView name, const ColorScheme *scheme);
std::optional<Border> getBorder(const Control &control, const ColorScheme *scheme,
                                const QColor &defaultSideColor = QColor(0, 0, 0)); // "border"
std::optional<WidgetStateBorderSideFromJSON> getWidgetStateBorderSide(const Control &control, QByteArrayView name,
                                                                      const ColorScheme *scheme);
std::optional<OutlinedBorder> getOutlinedBorder(const Control &control, QByteArrayView name, const ColorScheme *scheme);
std::optional<WidgetStateFromJSON<OutlinedBorder>> getWidgetStateOutlinedBorder(const Control &control,
                                                                                const ColorScheme *scheme); // "bar_shape"
