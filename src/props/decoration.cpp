/*
 * Builds decoration values (box decorations, shadows, images with color filters, blurs) from
 * map-shaped property values. Each parse function takes a raw Value: nil yields nothing or the
 * given default, and for map shapes the value goes through requireMap with a label naming the
 * expected shape. Colors inside the maps go through parseColor with the caller's scheme, so theme
 * role names resolve when a scheme is given. The get functions read a property through
 * controlValue and forward to the matching parser; image sources also need the DecorationContext
 * that decorationContext builds from the control.
 */
#include "props/decoration.h"

#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/control_value.h"
#include "props/numbers.h"
#include "session/vorn_backend.h"

// Absent keys take fixed defaults: opaque black color, zero offset, and zero blur and spread
// radius.
std::optional<BoxShadow> parseBoxShadow(const Value &value, const ColorScheme *scheme)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a shadow");
    BoxShadow s;
    s.color = parseColor(m.value("color"), scheme, QColor(0, 0, 0));
    s.offset = *parseOffset(m.value("offset"), QPointF());
    s.blurStyle = parseBlurStyle(m.value("blur_style"));
    s.blurRadius = parseDouble(m.value("blur_radius"), 0.0);
    s.spreadRadius = parseDouble(m.value("spread_radius"), 0.0);
    return s;
}

// Accepts a single shadow map or a list of them; a single map becomes a one-element list, and nil
// or an empty list gives an empty one.
QList<BoxShadow> parseBoxShadows(const Value &value, const ColorScheme *scheme)
{
    QList<BoxShadow> out;
    if (value.isNil())
        return out;
    if (value.isList()) {
        for (const Value &entry : value.list()) {
            // Null entries raise TypeError quoting the whole list, instead of being skipped the
            // way a nil shadow value is.
            if (entry.isNil())
                throw TypeError(QStringLiteral("A shadow list cannot hold null: %1").arg(value.toText()));
            out.append(*parseBoxShadow(entry, scheme));
        }
        return out;
    }
    out.append(*parseBoxShadow(value, scheme));
    return out;
}

// A filter needs both parts: without a usable color (no def is passed, so a missing color is
// invalid) or without a blend mode, the whole filter is dropped rather than raising.
std::optional<ColorFilter> parseColorFilter(const Value &value, const ColorScheme *scheme)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a color filter");
    const QColor color = parseColor(m.value("color"), scheme);
    const auto mode = parseBlendMode(m.value("blend_mode"));
    if (!color.isValid() || !mode)
        return std::nullopt;
    return ColorFilter{color, *mode};
}

std::optional<Blur> parseBlur(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    // A number blurs both axes equally: 4 gives sigma 4 on x and y, with no tile mode.
    if (value.isNumber())
        return Blur{value.toDouble(), value.toDouble(), std::nullopt};
    if (value.isList() && !value.list().isEmpty()) {
        const ValueList &l = value.list();
        const double x = parseDouble(l[0], 0.0);
        // A one-element list repeats its value for y ([3] gives 3, 3); entries after the second
        // are ignored.
        const double y = l.size() > 1 ? parseDouble(l[1], 0.0) : x;
        return Blur{x, y, std::nullopt};
    }
    if (value.isMap()) {
        // Unlike the list form, a missing sigma_y here is 0, not sigma_x.
        const ValueMap &m = value.map();
        return Blur{parseDouble(m.value("sigma_x"), 0.0), parseDouble(m.value("sigma_y"), 0.0),
                    parseTileMode(m.value("tile_mode"))};
    }
    // Any other shape, such as text or an empty list, gives a default Blur instead of nothing.
    return Blur{};
}

std::optional<ImageSource> parseImageSource(const Value &src, const AssetLocator &locate)
{
    const ResolvedAssetSource resolved = ResolvedAssetSource::from(src);
    // Decoding errors are logged at debug level and give no source instead of raising.
    if (resolved.error) {
        VORN_DEBUG(QStringLiteral("getImageProvider failed decoding src: ") + *resolved.error);
        return std::nullopt;
    }
    // Inline bytes take priority over an address; the scale is always 1.0 here.
    if (resolved.hasBytes())
        return ImageSource{ImageSource::Kind::Memory, *resolved.bytes, {}, 1.0};
    if (!resolved.hasUri())
        return std::nullopt;
    // Without a locator, every address is treated as a web address.
    if (!locate)
        return ImageSource{ImageSource::Kind::Web, {}, *resolved.uri, 1.0};
    const AssetSource asset = locate(*resolved.uri);
    return ImageSource{asset.isFile ? ImageSource::Kind::File : ImageSource::Kind::Web, {}, asset.path, 1.0};
}

std::optional<DecorationImage> parseDecorationImage(const Value &value, const DecorationContext &context)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a decoration image");
    const auto source = parseImageSource(m.value("src"), context.locate);
    // Without a usable src, the whole image is dropped and its other keys are not read.
    if (!source)
        return std::nullopt;
    DecorationImage image;
    image.source = *source;
    image.colorFilter = parseColorFilter(m.value("color_filter"), context.scheme);
    image.fit = parseBoxFit(m.value("fit"));
    // Defaults when keys are absent: centered alignment, scale and opacity 1, and all three flags
    // false.
    image.alignment = *parseAlignment(m.value("alignment"), Alignment::center());
    image.repeat = parseImageRepeat(m.value("repeat"));
    image.matchTextDirection = parseBool(m.value("match_text_direction"), false);
    image.scale = parseDouble(m.value("scale"), 1.0);
    image.opacity = parseDouble(m.value("opacity"), 1.0);
    image.filterQuality = parseFilterQuality(m.value("filter_quality"));
    image.invertColors = parseBool(m.value("invert_colors"), false);
    image.antiAlias = parseBool(m.value("anti_alias"), false);
    return image;
}

BoxDecoration boxDecorationFromDetails(std::optional<QColor> color, std::optional<Gradient> gradient,
                                       std::optional<DecorationImage> image, std::optional<Border> border,
                                       std::optional<BorderRadius> borderRadius, QList<BoxShadow> shadows,
                                       std::optional<BlendMode> blendMode, BoxShape shape)
{
    BoxDecoration d;
    // An invalid color counts as no color; this must run before the blend-mode check below, so an
    // unknown bgcolor text with no gradient also drops the blend mode.
    if (color && !color->isValid())
        color.reset();
    d.color = color;
    d.gradient = std::move(gradient);
    d.image = std::move(image);
    d.border = border;
    // A circle has no corners to round, and a blend mode needs something to blend.
    d.borderRadius = shape == BoxShape::Circle ? std::nullopt : borderRadius;
    d.shadows = std::move(shadows);
    d.blendMode = (d.color || d.gradient) ? blendMode : std::nullopt;
    d.shape = shape;
    return d;
}

std::optional<BoxDecoration> parseBoxDecoration(const Value &value, const DecorationContext &context,
                                                std::optional<BoxDecoration> def)
{
    // Nil returns def as given; a map is always decomposed in full, so keys it lacks are not taken
    // from def.
    if (value.isNil())
        return def;
    const ValueMap &m = requireMap(value, "a box decoration");
    const ColorScheme *scheme = context.scheme;
    // parseColor gets no default here, so a missing bgcolor arrives as an invalid color and
    // boxDecorationFromDetails clears it.
    return boxDecorationFromDetails(parseColor(m.value("bgcolor"), scheme), parseGradient(m.value("gradient"), scheme),
                                    parseDecorationImage(m.value("image"), context),
                                    parseBorder(m.value("border"), scheme), parseBorderRadius(m.value("border_radius")),
                                    parseBoxShadows(m.value("shadows"), scheme), parseBlendMode(m.value("blend_mode")),
                                    parseBoxShape(m.value("shape")));
}

DecorationContext decorationContext(const Control &control, const ColorScheme *scheme)
{
    DecorationContext context;
    context.scheme = scheme;
    // A control with no backend at this moment gets no locator, so its image addresses become web
    // sources.
    if (control.backend()) {
        // The session outlives the views that read through it; look it up again on each use.
        std::weak_ptr<const Control> weak = control.weak_from_this();
        context.locate = [weak](const QString &address) {
            if (auto c = weak.lock())
                if (VornBackend *b = c->backend())
                    return b->getAssetSource(address);
            // When the control or its backend is gone, the address is passed through as a non-file
            // source.
            return AssetSource{address, false};
        };
    }
    return context;
}

std::optional<BoxDecoration> getBoxDecoration(const Control &control, QByteArrayView name, const ColorScheme *scheme)
{
    return parseBoxDecoration(controlValue(control, name), decorationContext(control, scheme));
}

QList<BoxShadow> getBoxShadows(const Control &control, QByteArrayView name, const ColorScheme *scheme)
{
    return parseBoxShadows(controlValue(control, name), scheme);
}

// Reads the fixed property "image"; getColorFilter and getBlur likewise read "color_filter" and
// "blur".
std::optional<DecorationImage> getDecorationImage(const Control &control, const ColorScheme *scheme)
{
    return parseDecorationImage(controlValue(control, "image"), decorationContext(control, scheme));
}

std::optional<ColorFilter> getColorFilter(const Control &control, const ColorScheme *scheme)
{
    return parseColorFilter(controlValue(control, "color_filter"), scheme);
}

std::optional<Blur> getBlur(const Control &control) { return parseBlur(controlValue(control, "blur")); }
