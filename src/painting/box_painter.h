#pragma once

// The box painter: draws a parsed box decoration with QPainter, exactly as the grammar describes
// it. Every decorated surface (containers, cards, buttons, chips, dialogs, tiles) goes through
// here, usually through BoxDecorationItem (box_decoration_item.h), which shows the result as a
// cached texture; call these functions directly only to draw into an image of your own.
//
// Painting order: shadows (in list order, each with its offset, spread and a Gaussian blur),
// then the background (color, then gradient) and the decoration image, both clipped to the
// box's outline, then the border. With a background blend mode the image is painted first and
// the background is blended onto it with that mode.
//
// The outline is, in order of precedence: the outlined shape (BoxPaint::shape, with its side as
// the border), a circle (BoxShape::Circle: the largest centred circle), or a rectangle with the
// decoration's per-corner radii (shrunk together when they do not fit).

#include "props/borders.h"
#include "props/decoration.h"

#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QPainterPath>

#include <optional>

// What a box draws: a decoration, optionally laid into an outlined shape.
struct BoxPaint {
    BoxDecoration decoration;
    // When set, its outline replaces the decoration's shape and radii and its side is the border.
    std::optional<OutlinedBorder> shape;
    // When set, its color is blended with its mode over everything drawn (a container's color
    // filter on its own surface).
    std::optional<ColorFilter> colorFilter;

    // True when nothing would be drawn.
    bool isEmpty() const;
    bool operator==(const BoxPaint &) const = default;
};

namespace boxpainter {

// The outline of the box laid into rect: what the background, the image and clips follow.
QPainterPath outline(const BoxPaint &paint, const QRectF &rect);
// How far the drawing reaches outside the box on each side (shadows, borders drawn outside).
QMarginsF overflow(const BoxPaint &paint);
// Paints the whole decoration for the box rect. image is the decoded decoration image (null
// when there is none or it is not loaded yet). The painter needs overflow() room around rect.
void paint(QPainter &painter, const QRectF &rect, const BoxPaint &paint, const QImage &image = {});
// The decoration rendered into a transparent image of (box size + overflow) x dpr, color
// filtered when the paint says so; the box sits at (overflow.left, overflow.top) in logical
// pixels.
QImage render(const BoxPaint &paint, QSizeF size, qreal dpr, const QImage &image = {});

// The two shadows of a Material elevation: a tight key shadow below and a wide ambient one
// around (cards, panels).
QList<BoxShadow> elevationShadows(qreal elevation, QColor color);

// A stable text of everything that affects the drawing, for caches.
QByteArray cacheKey(const BoxPaint &paint);

// The Gaussian sigma of a shadow's blur radius, and a Gaussian blur (three box passes, each
// axis) of a premultiplied ARGB image in place.
double sigmaOfBlurRadius(double blurRadius);
void blurImage(QImage &image, double sigmaX, double sigmaY);

// The painter composition mode of a blend mode; the separable modes without a raster
// counterpart (hue, saturation, color, luminosity) paint over.
QPainter::CompositionMode compositionMode(BlendMode mode);

// An image decoded and prepared for painting: inverted and color filtered as the decoration
// image asks.
QImage prepareImage(const QImage &decoded, const DecorationImage &image);

// The part of the image (source) and where it lands inside the box (destination), for a fit
// and an alignment, before repetition.
struct FittedImage {
    QRectF source;
    QRectF destination;
};
FittedImage fitImage(QSizeF imageSize, const QRectF &box, std::optional<BoxFit> fit, const Alignment &alignment);

} // namespace boxpainter
