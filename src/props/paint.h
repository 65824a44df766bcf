#pragma once

// The paint of drawn shapes and of text foregrounds.

#include "models/value.h"
#include "props/color_scheme.h"
#include "props/decoration.h"
#include "props/enums.h"
#include "props/gradients.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPainter>
#include <QPen>

#include <optional>

enum class PaintingStyle { Fill, Stroke };
template <> struct EnumInfo<PaintingStyle> { static const EnumTable &table(); };

struct Paint {
    QColor color = QColor(0, 0, 0);
    BlendMode blendMode = BlendMode::SrcOver;
    bool antiAlias = true;
    std::optional<Blur> blurImage;
    std::optional<PaintGradient> gradient; // overrides the color
    double strokeWidth = 0.0;               // 0 is a hairline
    double strokeMiterLimit = 4.0;
    StrokeCap strokeCap = StrokeCap::Butt;
    StrokeJoin strokeJoin = StrokeJoin::Miter;
    PaintingStyle style = PaintingStyle::Fill;

    // The brush of the gradient, or a solid one of the color.
    QBrush brush() const;
    // A pen for the stroke style: width, cap, join, miter limit; hairline pens are cosmetic.
    QPen pen() const;
    bool operator==(const Paint &) const = default;
};

// A map with "color", "blend_mode", "anti_alias", "blur_image", "gradient", "stroke_width",
// "stroke_miter_limit", "stroke_cap", "stroke_join", "style". Null gives the default paint;
// another non-map raises TypeError.
Paint parsePaint(const Value &value, const ColorScheme *scheme);
// "stroke_dash_pattern": a list of numbers, entries that are not numbers dropped.
std::optional<QList<double>> parseDashPattern(const Value &value);

Qt::PenCapStyle penCapStyle(StrokeCap cap);
Qt::PenJoinStyle penJoinStyle(StrokeJoin join);
// The nearest composition mode; the separable and non-separable color modes that the painter
// lacks (modulate, hue, saturation, color, luminosity) map to multiply or source-over.
QPainter::CompositionMode compositionMode(BlendMode mode);
