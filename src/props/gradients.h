#pragma once

// Gradients of boxes (points as alignments inside the painted box) and of paints (points in
// canvas coordinates).

#include "models/value.h"
#include "props/color_scheme.h"
#include "props/enums.h"
#include "props/geometry.h"

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QList>

#include <optional>

class Control;

enum class GradientKind { Linear, Radial, Sweep };

struct Gradient {
    GradientKind kind = GradientKind::Linear;
    QList<QColor> colors;
    QList<double> stops;            // one per color; empty means evenly spaced
    std::optional<double> rotation; // radians about the centre of the painted box
    TileMode tileMode = TileMode::Clamp;
    // linear
    Alignment begin = Alignment::centerLeft();
    Alignment end = Alignment::centerRight();
    // radial and sweep
    Alignment center;
    double radius = 0.5; // fraction of the shorter side of the box
    std::optional<Alignment> focal;
    double focalRadius = 0.0;
    double startAngle = 0.0, endAngle = 0.0; // sweep, radians

    // A brush that paints this gradient over rect.
    QBrush brush(const QRectF &rect) const;
    bool operator==(const Gradient &) const = default;
};

// A map with "_type" exactly "linear", "radial" or "sweep"; anything else gives nothing. Every
// entry of "colors" must be a color (TypeError otherwise); "stops" entries that are not
// numbers are dropped.
std::optional<Gradient> parseGradient(const Value &value, const ColorScheme *scheme);
std::optional<Gradient> getGradient(const Control &control, QByteArrayView name, const ColorScheme *scheme);

struct PaintGradient {
    GradientKind kind = GradientKind::Linear;
    QList<QColor> colors;
    QList<double> stops;
    TileMode tileMode = TileMode::Clamp;
    QPointF begin, end;    // linear
    QPointF center;        // radial and sweep
    double radius = 0.0;   // radial
    std::optional<QPointF> focal;
    double focalRadius = 0.0;
    double startAngle = 0.0, endAngle = 0.0; // sweep
    std::optional<double> rotation;          // sweep, about the centre

    QBrush brush() const;
    bool operator==(const PaintGradient &) const = default;
};

// "_type", "colors", "color_stops", "tile_mode" and the points of the type; a required point that
// is missing raises TypeError.
std::optional<PaintGradient> parsePaintGradient(const Value &value, const ColorScheme *scheme);

// Shared helpers: the colors of a gradient (each must decode) and its numeric stops.
QList<QColor> parseGradientColors(const Value &value, const ColorScheme *scheme);
QList<double> parseGradientStops(const Value &value);
QGradientStops gradientStops(const QList<QColor> &colors, const QList<double> &stops);
QGradient::Spread gradientSpread(TileMode mode);
