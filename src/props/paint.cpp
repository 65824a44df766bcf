/*
 * Builds a Paint from a property map, with a fixed default for each key, and turns it into Qt
 * drawing objects. The brush comes from the gradient or the color, and the pen wraps that brush
 * with the stroke settings. Stroke cap, join and blend enums are mapped to Qt's equivalents, and
 * blend modes Qt lacks draw as source-over.
 */
#include "props/paint.h"

#include "props/colors.h"
#include "props/geometry.h"
#include "props/numbers.h"

using namespace Qt::Literals::StringLiterals;

const EnumTable &EnumInfo<PaintingStyle>::table()
{
    static const EnumTable t{"fill"_L1, "stroke"_L1};
    return t;
}

Paint parsePaint(const Value &value, const ColorScheme *scheme)
{
    Paint p;
    // Null gives a default Paint rather than nothing; any other value that is not a map raises
    // through requireMap.
    if (value.isNil())
        return p;
    const ValueMap &m = requireMap(value, "a paint");
    // Missing keys give opaque black, source-over, anti-aliasing on, width 0, miter limit 4, butt
    // caps and fill.
    p.color = parseColor(m.value("color"), scheme, QColor(0, 0, 0));
    p.blendMode = parseBlendMode(m.value("blend_mode")).value_or(BlendMode::SrcOver);
    p.antiAlias = parseBool(m.value("anti_alias"), true);
    p.blurImage = parseBlur(m.value("blur_image"));
    p.gradient = parsePaintGradient(m.value("gradient"), scheme);
    p.strokeWidth = parseDouble(m.value("stroke_width"), 0.0);
    p.strokeMiterLimit = parseDouble(m.value("stroke_miter_limit"), 4.0);
    p.strokeCap = parseStrokeCap(m.value("stroke_cap")).value_or(StrokeCap::Butt);
    p.strokeJoin = parseStrokeJoin(m.value("stroke_join"));
    p.style = parseEnum<PaintingStyle>(m.value("style"), PaintingStyle::Fill);
    return p;
}

std::optional<QList<double>> parseDashPattern(const Value &value)
{
    if (!value.isList())
        return std::nullopt;
    // Values that are not lists give nothing rather than an empty list.
    return parseGradientStops(value); // the same number list: entries that are no number dropped
}

Qt::PenCapStyle penCapStyle(StrokeCap cap)
{
    switch (cap) {
    case StrokeCap::Butt: return Qt::FlatCap;
    case StrokeCap::Round: return Qt::RoundCap;
    case StrokeCap::Square: return Qt::SquareCap;
    }
    // Reached only with a value outside the enum's named cases, for example one cast from an
    // integer.
    return Qt::FlatCap;
}

Qt::PenJoinStyle penJoinStyle(StrokeJoin join)
{
    switch (join) {
    case StrokeJoin::Miter: return Qt::MiterJoin;
    case StrokeJoin::Round: return Qt::RoundJoin;
    case StrokeJoin::Bevel: return Qt::BevelJoin;
    }
    return Qt::MiterJoin;
}

QPainter::CompositionMode compositionMode(BlendMode mode)
{
    using C = QPainter::CompositionMode;
    switch (mode) {
    case BlendMode::Clear: return C::CompositionMode_Clear;
    case BlendMode::Src: return C::CompositionMode_Source;
    case BlendMode::Dst: return C::CompositionMode_Destination;
    case BlendMode::SrcOver: return C::CompositionMode_SourceOver;
    case BlendMode::DstOver: return C::CompositionMode_DestinationOver;
    case BlendMode::SrcIn: return C::CompositionMode_SourceIn;
    case BlendMode::DstIn: return C::CompositionMode_DestinationIn;
    case BlendMode::SrcOut: return C::CompositionMode_SourceOut;
    case BlendMode::DstOut: return C::CompositionMode_DestinationOut;
    case BlendMode::SrcATop: return C::CompositionMode_SourceAtop;
    case BlendMode::DstATop: return C::CompositionMode_DestinationAtop;
    case BlendMode::Xor: return C::CompositionMode_Xor;
    case BlendMode::Plus: return C::CompositionMode_Plus;
    // Qt has one multiply mode, so Modulate and Multiply draw the same way.
    case BlendMode::Modulate: return C::CompositionMode_Multiply;
    case BlendMode::Screen: return C::CompositionMode_Screen;
    case BlendMode::Overlay: return C::CompositionMode_Overlay;
    case BlendMode::Darken: return C::CompositionMode_Darken;
    case BlendMode::Lighten: return C::CompositionMode_Lighten;
    case BlendMode::ColorDodge: return C::CompositionMode_ColorDodge;
    case BlendMode::ColorBurn: return C::CompositionMode_ColorBurn;
    case BlendMode::HardLight: return C::CompositionMode_HardLight;
    case BlendMode::SoftLight: return C::CompositionMode_SoftLight;
    case BlendMode::Difference: return C::CompositionMode_Difference;
    case BlendMode::Exclusion: return C::CompositionMode_Exclusion;
    case BlendMode::Multiply: return C::CompositionMode_Multiply;
    case BlendMode::Hue:
    case BlendMode::Saturation:
    case BlendMode::Color:
    // Qt has no hue, saturation, color or luminosity composition modes. These four fall through to
    // source-over, as does any value outside the enum.
    case BlendMode::Luminosity: break;
    }
    return C::CompositionMode_SourceOver;
}

QBrush Paint::brush() const
{
    // A gradient, when set, replaces the solid color for both the brush and the pen.
    return gradient ? gradient->brush() : QBrush(color);
}

QPen Paint::pen() const
{
    QPen pen(brush(), strokeWidth, Qt::SolidLine, penCapStyle(strokeCap), penJoinStyle(strokeJoin));
    pen.setMiterLimit(strokeMiterLimit);
    // A width of 0 gives a cosmetic pen, drawn one device pixel wide whatever the painter's
    // transform. Any other width scales with the transform.
    pen.setCosmetic(strokeWidth == 0.0);
    return pen;
}
