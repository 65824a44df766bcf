#pragma once

// Box decorations with their shadows and images, color filters and blurs.

#include "models/value.h"
#include "props/borders.h"
#include "props/color_scheme.h"
#include "props/enums.h"
#include "props/geometry.h"
#include "props/gradients.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Control;
struct AssetSource;

struct BoxShadow {
    QColor color = QColor(0, 0, 0);
    QPointF offset;
    double blurRadius = 0.0;
    double spreadRadius = 0.0;
    BlurStyle blurStyle = BlurStyle::Normal;
    bool operator==(const BoxShadow &) const = default;
};

// A color blended onto an image with a blend mode.
struct ColorFilter {
    QColor color;
    BlendMode blendMode = BlendMode::SrcOver;
    bool operator==(const ColorFilter &) const = default;
};

// A Gaussian blur; the tile mode is only set by the map form.
struct Blur {
    double sigmaX = 0.0, sigmaY = 0.0;
    std::optional<TileMode> tileMode;
    bool operator==(const Blur &) const = default;
};

// Where an image comes from: bytes in memory, a local file, or a web address.
struct ImageSource {
    enum class Kind { Memory, File, Web };
    Kind kind = Kind::Memory;
    QByteArray bytes;
    QString location; // file path or address
    double scale = 1.0;
    bool operator==(const ImageSource &) const = default;
};

// Turns an address into a file or web location (the session's asset resolution).
using AssetLocator = std::function<AssetSource(const QString &address)>;

// The image a "src" value names: bytes (or a list of integers, or Base64 text) give an image in
// memory; an address goes through locate. A source that cannot be decoded gives nothing and
// writes the diagnostic "getImageProvider failed decoding src: <error>".
std::optional<ImageSource> parseImageSource(const Value &src, const AssetLocator &locate);

struct DecorationImage {
    ImageSource source;
    std::optional<ColorFilter> colorFilter;
    std::optional<BoxFit> fit; // unset: the painter's default fit
    Alignment alignment;
    ImageRepeat repeat = ImageRepeat::NoRepeat;
    bool matchTextDirection = false;
    double scale = 1.0;
    double opacity = 1.0;
    FilterQuality filterQuality = FilterQuality::Medium;
    bool invertColors = false;
    bool antiAlias = false;
    bool operator==(const DecorationImage &) const = default;
};

struct BoxDecoration {
    std::optional<QColor> color;
    std::optional<Gradient> gradient;
    std::optional<DecorationImage> image;
    std::optional<Border> border;
    std::optional<BorderRadius> borderRadius;
    QList<BoxShadow> shadows;
    std::optional<BlendMode> blendMode;
    BoxShape shape = BoxShape::Rectangle;
    bool operator==(const BoxDecoration &) const = default;
};

// What decoration grammars need from the view position: the color scheme in effect and the
// session's asset resolution (either may be absent).
struct DecorationContext {
    const ColorScheme *scheme = nullptr;
    AssetLocator locate;
};
// The context of a control: its session's asset resolution, and the scheme given.
DecorationContext decorationContext(const Control &control, const ColorScheme *scheme);

// A map "color" (default black), "offset", "blur_style", "blur_radius", "spread_radius".
std::optional<BoxShadow> parseBoxShadow(const Value &value, const ColorScheme *scheme);
// A list of shadow maps (a null entry raises TypeError) or one shadow map; null gives none.
QList<BoxShadow> parseBoxShadows(const Value &value, const ColorScheme *scheme);

// A map "color" and "blend_mode"; nothing unless both decode.
std::optional<ColorFilter> parseColorFilter(const Value &value, const ColorScheme *scheme);
// A number (both axes), a list (x, then y or x again) or a map "sigma_x", "sigma_y",
// "tile_mode". Null gives nothing; any other value a blur of 0.
std::optional<Blur> parseBlur(const Value &value);

// A map with "src" and the image settings; nothing when the source gives no image.
std::optional<DecorationImage> parseDecorationImage(const Value &value, const DecorationContext &context);

// A map "bgcolor", "gradient", "image", "border", "border_radius", "shadows", "blend_mode",
// "shape"; then a circle drops the border radius, and the blend mode is dropped unless there
// is a color or a gradient.
std::optional<BoxDecoration> parseBoxDecoration(const Value &value, const DecorationContext &context,
                                                std::optional<BoxDecoration> def = std::nullopt);
BoxDecoration boxDecorationFromDetails(std::optional<QColor> color, std::optional<Gradient> gradient,
                                       std::optional<DecorationImage> image, std::optional<Border> border,
                                       std::optional<BorderRadius> borderRadius, QList<BoxShadow> shadows,
                                       std::optional<BlendMode> blendMode, BoxShape shape = BoxShape::Rectangle);

std::optional<BoxDecoration> getBoxDecoration(const Control &control, QByteArrayView name, const ColorScheme *scheme);
QList<BoxShadow> getBoxShadows(const Control &control, QByteArrayView name, const ColorScheme *scheme);
std::optional<DecorationImage> getDecorationImage(const Control &control, const ColorScheme *scheme); // "image"
std::optional<ColorFilter> getColorFilter(const Control &control, const ColorScheme *scheme); // "color_filter"
std::optional<Blur> getBlur(const Control &control);                                          // "blur"
