/*
 * Rasterizes a box decoration with QPainter, in this order: shadows, then the background color or
 * gradient, then the decoration image, then the border, all shaped by the outline that outline()
 * picks. overflow() reports how far shadows and outside borders reach past the box, so render()
 * can size an image with room for them and offset the box inside it. Shadow masks are blurred with
 * three box-blur passes and kept in one process-wide cache guarded by a mutex; the shadow's color
 * is applied at each draw. cacheKey() serializes every field that affects pixels, so equal
 * decorations give equal bytes. fitImage() and prepareImage() turn a decoded image into the
 * rectangles and pixels that paintImage() draws.
 */
#include "painting/box_painter.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// A border counts as present when at least one of its four sides is not none; four none sides draw
// nothing.
bool hasBorder(const Border &b)
{
    return !b.top.isNone() || !b.right.isNone() || !b.bottom.isNone() || !b.left.isNone();
}

// The decoration's own outline (rectangle with radii, or circle) in rect.
QPainterPath decorationOutline(const BoxDecoration &d, const QRectF &rect)
{
    QPainterPath p;
    // A circle takes the shorter side as its diameter, centred in rect: a 100x40 rect gives radius
    // 20 at the centre.
    if (d.shape == BoxShape::Circle) {
        const double r = std::min(rect.width(), rect.height()) / 2;
        p.addEllipse(rect.center(), r, r);
        return p;
    }
    // Missing or all-zero radii give a plain rectangle without building a rounded path.
    if (!d.borderRadius || d.borderRadius->isZero()) {
        p.addRect(rect);
        return p;
    }
    // Per-corner radii go through OutlinedBorder's path, so rounded boxes and outlined shapes
    // share one outline routine.
    OutlinedBorder rounded;
    rounded.radius = *d.borderRadius;
    return rounded.path(rect);
}

// The outline of a box grown by delta on every side (negative shrinks); rounded corners grow
// with it, as a shadow's spread does.
QPainterPath grownOutline(const BoxPaint &paint, const QRectF &rect, double delta)
{
    // Example: rect 0,0,100,50 with delta 4 becomes -4,-4,108,58; with delta -30 the height falls
    // to -10 and an empty path is returned, which callers treat as nothing to draw.
    const QRectF r = rect.adjusted(-delta, -delta, delta, delta);
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    // An explicit shape wins over the decoration's radii and circle, the same precedence as
    // outline().
    if (paint.shape) {
        OutlinedBorder shape = *paint.shape;
        // Only rounded corners grow, so a square corner stays square; shrinking stops at zero, so
        // radius 6 with delta -10 becomes 0 rather than negative.
        auto grow = [&](double &v) { v = v > 0 ? std::max(0.0, v + delta) : v; };
        grow(shape.radius.topLeft);
        grow(shape.radius.topRight);
        grow(shape.radius.bottomLeft);
        grow(shape.radius.bottomRight);
        return shape.path(r);
    }
    // Works on a copy so the caller's radii stay unchanged.
    BoxDecoration d = paint.decoration;
    if (d.borderRadius) {
        auto grow = [&](double &v) { v = v > 0 ? std::max(0.0, v + delta) : v; };
        grow(d.borderRadius->topLeft);
        grow(d.borderRadius->topRight);
        grow(d.borderRadius->bottomLeft);
        grow(d.borderRadius->bottomRight);
    }
    return decorationOutline(d, r);
}

// A ring along a path: `outside` logical pixels outside it and `inside` within it.
QPainterPath ringAlong(const QPainterPath &path, double inside, double outside)
{
    QPainterPath ring;
    QPainterPathStroker stroker;
    // Miter joins keep the ring's corners sharp where the path has square corners.
    stroker.setJoinStyle(Qt::MiterJoin);
    if (outside > 0) {
        // The stroke is centred on the path, so a width of 2*outside reaches outside pixels beyond
        // it, and subtracting the path keeps only that outer half. Example: outside 3 gives a
        // 6-wide stroke with 3 pixels left outside.
        stroker.setWidth(2 * outside);
        ring = stroker.createStroke(path).subtracted(path);
    }
    if (inside > 0) {
        stroker.setWidth(2 * inside);
        // Intersecting with the path keeps the inner half of the stroke; uniting the two halves
        // gives a ring that straddles the path as the side's alignment asks.
        ring = ring.united(stroker.createStroke(path).intersected(path));
    }
    return ring;
}

// strokeAlign -1 puts the whole width inside, 0 splits it evenly and 1 puts it all outside, with
// values beyond that range clamped. A 4-wide side at 0 gives 2 inside and 2 outside; a none side
// gives 0.
double insidePart(const BorderSide &s) { return s.isNone() ? 0 : s.width * (1 - std::clamp(s.strokeAlign, -1.0, 1.0)) / 2; }
double outsidePart(const BorderSide &s) { return s.isNone() ? 0 : s.width * (1 + std::clamp(s.strokeAlign, -1.0, 1.0)) / 2; }

// A border of four sides around a rectangle with per-corner radii: the ring between the box
// grown by each side's outside part and shrunk by its inside part, each side painted in its
// own color over the wedge from the outer corners to the centre.
void paintRectBorder(QPainter &painter, const BoxPaint &paint, const QRectF &rect)
{
    // Precondition: border is set; paintBorder checks this before calling.
    const Border &b = *paint.decoration.border;
    const BorderRadius radius = paint.decoration.borderRadius.value_or(BorderRadius{});
    // outer grows each edge by that side's outside part and inner shrinks each edge by its inside
    // part. Example: rect 0,0,100,50 with all sides 4 wide at alignment 0 gives outer -2,-2,104,54
    // and inner 2,2,96,46.
    const QRectF outer = rect.adjusted(-outsidePart(b.left), -outsidePart(b.top), outsidePart(b.right),
                                       outsidePart(b.bottom));
    const QRectF inner = rect.adjusted(insidePart(b.left), insidePart(b.top), -insidePart(b.right),
                                       -insidePart(b.bottom));
    // A rounded corner grows by the larger of its two adjacent offsets and stops at zero; square
    // corners stay square. Example: radius 10 with outside part 2 gives an outer radius of 12, and
    // inside part 2 gives an inner radius of 8.
    auto cornerPath = [&](const QRectF &r, double dh, double dv, double rad) {
        return rad > 0 ? std::max(0.0, rad + std::max(dh, dv)) : 0.0;
    };
    OutlinedBorder outerShape, innerShape;
    outerShape.radius = {cornerPath(outer, outsidePart(b.left), outsidePart(b.top), radius.topLeft),
                         cornerPath(outer, outsidePart(b.right), outsidePart(b.top), radius.topRight),
                         cornerPath(outer, outsidePart(b.left), outsidePart(b.bottom), radius.bottomLeft),
                         cornerPath(outer, outsidePart(b.right), outsidePart(b.bottom), radius.bottomRight)};
    innerShape.radius = {cornerPath(inner, -insidePart(b.left), -insidePart(b.top), radius.topLeft),
                         cornerPath(inner, -insidePart(b.right), -insidePart(b.top), radius.topRight),
                         cornerPath(inner, -insidePart(b.left), -insidePart(b.bottom), radius.bottomLeft),
                         cornerPath(inner, -insidePart(b.right), -insidePart(b.bottom), radius.bottomRight)};
    // When the inside parts meet or cross, inner is empty and the whole outer shape is filled.
    QPainterPath ring = outerShape.path(outer);
    if (inner.width() > 0 && inner.height() > 0)
        ring = ring.subtracted(innerShape.path(inner));

    painter.setPen(Qt::NoPen);
    const BorderSide *sides[4] = {&b.top, &b.right, &b.bottom, &b.left};
    // When all visible sides share one color the ring is filled in one pass, with no seams from
    // wedge clipping at the corners.
    bool oneColor = true;
    std::optional<QColor> color;
    for (const BorderSide *s : sides) {
        if (s->isNone())
            continue;
        if (color && *color != s->color)
            oneColor = false;
        color = s->color;
    }
    // color stays unset only when every side is none, and then nothing is painted.
    if (oneColor && color) {
        painter.fillPath(ring, *color);
        return;
    }
    // The wedges meet at the inner box's centre, or at rect's centre when inner has collapsed.
    const QPointF c = inner.isValid() ? inner.center() : rect.center();
    const QPointF otl = outer.topLeft(), otr = outer.topRight(), obl = outer.bottomLeft(), obr = outer.bottomRight();
    const QPointF itl = inner.topLeft(), itr = inner.topRight(), ibl = inner.bottomLeft(), ibr = inner.bottomRight();
    // Wedges run in the order top, right, bottom, left, matching sides[]. Each one spans from its
    // two outer corners through the matching inner corners to the centre, so neighbouring sides
    // split each corner along the line from outer to inner corner.
    const QPolygonF wedges[4] = {QPolygonF{otl, otr, itr, c, itl}, QPolygonF{otr, obr, ibr, c, itr},
                                 QPolygonF{obr, obl, ibl, c, ibr}, QPolygonF{obl, otl, itl, c, ibl}};
    for (int i = 0; i < 4; ++i) {
        if (sides[i]->isNone())
            continue;
        QPainterPath wedge;
        wedge.addPolygon(wedges[i]);
        wedge.closeSubpath();
        // Clipping the ring to a wedge gives each side its own colored region.
        painter.fillPath(ring.intersected(wedge), sides[i]->color);
    }
}

void paintBorder(QPainter &painter, const BoxPaint &paint, const QRectF &rect)
{
    // An outlined shape has one side all the way round and is drawn as a ring along its own path;
    // the decoration's border is then ignored.
    if (paint.shape) {
        const BorderSide &s = paint.shape->side;
        if (!s.isNone())
            painter.fillPath(ringAlong(paint.shape->path(rect), insidePart(s), outsidePart(s)), s.color);
        return;
    }
    const BoxDecoration &d = paint.decoration;
    if (!d.border || !hasBorder(*d.border))
        return;
    if (d.shape == BoxShape::Circle) {
        // A circle has one side all round: the first that is drawn.
        for (const BorderSide *s : {&d.border->top, &d.border->right, &d.border->bottom, &d.border->left}) {
            if (!s->isNone()) {
                painter.fillPath(ringAlong(decorationOutline(d, rect), insidePart(*s), outsidePart(*s)), s->color);
                break;
            }
        }
        return;
    }
    // Rectangles, rounded or not, take four independent sides.
    paintRectBorder(painter, paint, rect);
}

// ---- Shadows ---------------------------------------------------------------------------

// Blurred shadow masks are kept per outline, size, blur and spread (the color is applied when
// drawing), so boxes of one kind share one blur.
struct ShadowCache {
    // Lookups and inserts take the mutex, while the blurring itself runs outside it in shadowMask.
    QMutex mutex;
    // The cost of each entry is its byte size, so once the masks pass 32 MB, QCache drops the
    // least recently used ones.
    QCache<QByteArray, QImage> images{32 * 1024 * 1024}; // cost: bytes
};
ShadowCache &shadowCache()
{
    // A function-local static is built once, on first use.
    static ShadowCache cache;
    return cache;
}

// An alpha mask of the shadow's shape, blurred, with its top-left in logical coordinates
// relative to the shape's bounds.
QImage shadowMask(const BoxPaint &paint, const QRectF &rect, const BoxShadow &shadow, qreal dpr, QPointF *origin)
{
    // The blur reaches about three sigma, so the mask is padded by ceil(3*sigma) on every side;
    // sigma 2.5 gives a pad of 8.
    const double sigma = boxpainter::sigmaOfBlurRadius(shadow.blurRadius);
    const double pad = std::ceil(sigma * 3);
    // The shape is built at the origin, so one mask serves equal boxes at any position.
    const QRectF box(QPointF(0, 0), rect.size());
    const QPainterPath shape = grownOutline(paint, box, shadow.spreadRadius);
    const QRectF bounds = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    *origin = bounds.topLeft();
    if (shape.isEmpty())
        return {};

    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        // The key keeps only the fields that shape the outline; colors, images, borders and the
        // shape's side are left out, so boxes that differ only in those share one mask.
        BoxPaint outlineOnly;
        outlineOnly.decoration.borderRadius = paint.decoration.borderRadius;
        outlineOnly.decoration.shape = paint.decoration.shape;
        outlineOnly.shape = paint.shape;
        if (outlineOnly.shape)
            outlineOnly.shape->side = BorderSide::none();
        out << boxpainter::cacheKey(outlineOnly) << rect.size() << shadow.blurRadius << shadow.spreadRadius
            << int(shadow.blurStyle) << dpr;
    }
    ShadowCache &cache = shadowCache();
    {
        QMutexLocker lock(&cache.mutex);
        // A hit returns a copy, which is cheap because QImage is implicitly shared.
        if (QImage *hit = cache.images.object(key))
            return *hit;
    }
    // One extra pixel in each direction covers the rounding in toSize(). Example: bounds of
    // 120.4x60 at dpr 2 give 240x120 plus 1, which is 241x121.
    const QSize px((bounds.size() * dpr).toSize() + QSize(1, 1));
    QImage mask(px, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // Bounds start at -pad, so shifting by their top-left puts the shape and its padding
        // inside the mask.
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    // With zero blur the mask keeps hard edges, and the blur styles only act when there is blur.
    if (sigma > 0) {
        // Sigma is in logical pixels and the mask in device pixels, hence the scaling by dpr.
        boxpainter::blurImage(mask, sigma * dpr, sigma * dpr);
        if (shadow.blurStyle != BlurStyle::Normal) {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-bounds.topLeft());
            switch (shadow.blurStyle) {
            case BlurStyle::Solid: p.fillPath(shape, Qt::black); break; // blurred outside, solid inside
            case BlurStyle::Outer: // only the blur outside the shape
                p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                p.fillPath(shape, Qt::black);
                break;
            case BlurStyle::Inner: // only the blur inside the shape
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.fillPath(shape, Qt::black);
                break;
            case BlurStyle::Normal: break;
            }
        }
    }
    {
        QMutexLocker lock(&cache.mutex);
        // The cost is capped at the cache's 32 MB limit, because QCache deletes an object whose
        // cost exceeds its maximum; a mask that large then pushes out every other entry.
        cache.images.insert(key, new QImage(mask), int(std::min<qsizetype>(mask.sizeInBytes(), 32 * 1024 * 1024)));
    }
    return mask;
}

void paintShadow(QPainter &painter, const BoxPaint &paint, const QRectF &rect, const BoxShadow &shadow)
{
    // A fully transparent shadow is skipped before any mask is built.
    if (shadow.color.alpha() == 0)
        return;
    // The target's pixel ratio, or 1 when the painter has no device, sets the mask resolution.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPointF origin;
    QImage mask = shadowMask(paint, rect, shadow, dpr, &origin);
    if (mask.isNull())
        return;
    // Tint: keep the mask's coverage, take the shadow's color.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(mask.devicePixelRatio());
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The fill rectangle is in logical units because the image carries its device pixel ratio.
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(mask.size()) / mask.devicePixelRatio()), shadow.color);
    }
    // The mask origin is relative to the box's top-left and already includes spread and blur; the
    // shadow's offset then shifts it.
    painter.drawImage(rect.topLeft() + origin + shadow.offset, tinted);
}

// ---- Background and image -----------------------------------------------------------------

void paintBackground(QPainter &painter, const BoxDecoration &d, const QPainterPath &outline, const QRectF &rect)
{
    // Color is painted first and the gradient over it, so an opaque gradient hides the color.
    if (d.color)
        painter.fillPath(outline, *d.color);
    if (d.gradient && !d.gradient->colors.isEmpty()) {
        // A one-color gradient is filled as a plain color, without building a brush.
        if (d.gradient->colors.size() == 1)
            painter.fillPath(outline, d.gradient->colors.first());
        else
            painter.fillPath(outline, d.gradient->brush(rect));
    }
}

void paintImage(QPainter &painter, const DecorationImage &di, const QImage &image, const QPainterPath &outline,
                const QRectF &rect)
{
    // A null image (not decoded yet) and an opacity of zero or below draw nothing.
    if (image.isNull() || di.opacity <= 0)
        return;
    painter.save();
    // Intersecting with the existing clip keeps the image inside the outline, rounded corners
    // included.
    painter.setClipPath(outline, Qt::IntersectClip);
    // The image opacity multiplies the painter's own and is clamped, so values above 1 draw fully
    // opaque.
    painter.setOpacity(painter.opacity() * std::clamp(di.opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, di.filterQuality != FilterQuality::None);
    // scale is image pixels per logical pixel: a 200x100 image at scale 2 is 100x50 logical, and a
    // scale of zero or below counts as 1.
    const QSizeF logical = QSizeF(image.size()) / (di.scale > 0 ? di.scale : 1.0);
    const boxpainter::FittedImage fitted = boxpainter::fitImage(logical, rect, di.fit, di.alignment);
    // fitImage works in logical units; sx and sy map its source rectangle back to image pixels.
    const double sx = image.width() / logical.width(), sy = image.height() / logical.height();
    const QRectF source(fitted.source.x() * sx, fitted.source.y() * sy, fitted.source.width() * sx,
                        fitted.source.height() * sy);
    const QRectF dst = fitted.destination;
    const bool repeatX = di.repeat == ImageRepeat::Repeat || di.repeat == ImageRepeat::RepeatX;
    const bool repeatY = di.repeat == ImageRepeat::Repeat || di.repeat == ImageRepeat::RepeatY;
    if (dst.width() <= 0 || dst.height() <= 0) {
        painter.restore();
        return;
    }
    // Steps back by whole tiles until the start is at or before from. Example: at 30, step 20,
    // from 0 gives 30 - 2*20 = -10, so tiles sit at -10, 10, 30 and onwards, covering the left
    // edge.
    auto firstStart = [](double at, double step, double from) {
        return at - std::ceil((at - from) / step) * step;
    };
    const double x0 = repeatX ? firstStart(dst.x(), dst.width(), rect.left()) : dst.x();
    const double y0 = repeatY ? firstStart(dst.y(), dst.height(), rect.top()) : dst.y();
    // Without repeat, the bound y0+1 runs the loop exactly once; with repeat, tiles continue to
    // the rect's bottom and the outline clip cuts off the last one.
    for (double y = y0; y < (repeatY ? rect.bottom() : y0 + 1); y += dst.height()) {
        for (double x = x0; x < (repeatX ? rect.right() : x0 + 1); x += dst.width())
            painter.drawImage(QRectF(x, y, dst.width(), dst.height()), image, source);
    }
    painter.restore();
}

void appendSide(QDataStream &out, const BorderSide &s)
{
    // The fields are written in a fixed order, so equal sides always produce equal bytes.
    out << s.color.rgba() << s.width << int(s.style) << s.strokeAlign;
}

void appendRadius(QDataStream &out, const BorderRadius &r)
{
    out << r.topLeft << r.topRight << r.bottomLeft << r.bottomRight;
}

} // namespace

// With a shape, only the shape's side counts as a border; the decoration's border is ignored, as
// in paintBorder.
bool BoxPaint::isEmpty() const
{
    const BoxDecoration &d = decoration;
    const bool side = shape ? !shape->side.isNone() : (d.border && hasBorder(*d.border));
    return !d.color && !d.gradient && !d.image && d.shadows.isEmpty() && !side && !colorFilter;
}

namespace boxpainter {

QPainterPath outline(const BoxPaint &paint, const QRectF &rect)
{
    // Same precedence as grownOutline: an explicit shape replaces the decoration's radii and
    // circle.
    return paint.shape ? paint.shape->path(rect) : decorationOutline(paint.decoration, rect);
}

QMarginsF overflow(const BoxPaint &paint)
{
    // Each side takes the largest reach over all shadows and the border, starting from zero, so no
    // side is ever negative.
    QMarginsF m;
    auto widen = [&](double l, double t, double r, double b) {
        m = QMarginsF(std::max(m.left(), l), std::max(m.top(), t), std::max(m.right(), r), std::max(m.bottom(), b));
    };
    for (const BoxShadow &s : paint.decoration.shadows) {
        // Example: spread 2, blur 0 and offset (0,4) give reach 3, and widen(3,-1,3,7) leaves the
        // top at 0 and the bottom at 7.
        const double reach = std::max(0.0, s.spreadRadius + std::ceil(3 * sigmaOfBlurRadius(s.blurRadius)) + 1);
        widen(reach - s.offset.x(), reach - s.offset.y(), reach + s.offset.x(), reach + s.offset.y());
    }
    if (paint.shape) {
        // Outside parts are rounded up to whole logical pixels.
        const double o = std::ceil(outsidePart(paint.shape->side));
        widen(o, o, o, o);
    } else if (const auto &b = paint.decoration.border) {
        widen(std::ceil(outsidePart(b->left)), std::ceil(outsidePart(b->top)), std::ceil(outsidePart(b->right)),
              std::ceil(outsidePart(b->bottom)));
    }
    return m;
}

void paint(QPainter &painter, const QRectF &rect, const BoxPaint &paint, const QImage &image)
{
    const BoxDecoration &d = paint.decoration;
    // save and restore keep the render hints, pen and composition modes set here from reaching the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Shadows go first, so the background and border cover the part of each shadow under the box.
    for (const BoxShadow &s : d.shadows)
        paintShadow(painter, paint, rect, s);

    const QPainterPath shape = outline(paint, rect);
    // This branch needs a blend mode, an image in the decoration and a decoded image; until the
    // image arrives, the other branch blends the background onto whatever was drawn already.
    if (d.blendMode && d.image && !image.isNull()) {
        // The background blended onto the image, in a layer of its own so that the mode does
        // not reach the shadows below.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QRectF bounds = shape.boundingRect();
        // The layer covers the outline's bounds plus one pixel, the same rounding as shadow masks.
        QImage layer((bounds.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-bounds.topLeft());
            paintImage(p, *d.image, image, shape, rect);
            // The image is drawn first as the destination, then the background is combined onto it
            // as the source with the blend mode.
            p.setCompositionMode(compositionMode(*d.blendMode));
            BoxDecoration background;
            background.color = d.color;
            background.gradient = d.gradient;
            paintBackground(p, background, shape, rect);
        }
        painter.drawImage(bounds.topLeft(), layer);
    } else {
        // Without an image to blend onto, the mode acts against what is already painted, shadows
        // included; save and restore limit it to the background.
        if (d.blendMode) {
            painter.save();
            painter.setCompositionMode(compositionMode(*d.blendMode));
            paintBackground(painter, d, shape, rect);
            painter.restore();
        } else {
            paintBackground(painter, d, shape, rect);
        }
        if (d.image)
            paintImage(painter, *d.image, image, shape, rect);
    }
    // The border comes last, on top of everything else, and without the blend mode.
    paintBorder(painter, paint, rect);
    painter.restore();
}

QImage render(const BoxPaint &boxPaint, QSizeF size, qreal dpr, const QImage &image)
{
    // The image grows by the overflow, and the box is drawn offset by the left and top margins.
    // Example: a 100x40 box with margins of 8 on all sides is 116x56 logical, which is 232x112
    // pixels at dpr 2.
    const QMarginsF m = overflow(boxPaint);
    const QSizeF full(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
    // At least one pixel in each direction, so an empty size still yields a valid image.
    QImage out(QSize(std::max(1, int(std::ceil(full.width() * dpr))), std::max(1, int(std::ceil(full.height() * dpr)))),
               QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paint(painter, QRectF(QPointF(m.left(), m.top()), size), boxPaint, image);
    // The filter covers the whole image, overflow and shadows included.
    if (const auto &f = boxPaint.colorFilter) {
        // The filter color is the source, what was drawn the destination.
        painter.setCompositionMode(compositionMode(f->blendMode));
        painter.fillRect(QRectF(QPointF(0, 0), full), f->color);
    }
    return out;
}

QList<BoxShadow> elevationShadows(qreal elevation, QColor color)
{
    // Zero or negative elevation, or a transparent color, gives no shadows.
    if (elevation <= 0 || color.alpha() == 0)
        return {};
    QColor key = color, ambient = color;
    // The key shadow takes 30% of the color's alpha and the ambient shadow 15%.
    key.setAlphaF(color.alphaF() * 0.3);
    ambient.setAlphaF(color.alphaF() * 0.15);
    // Example, elevation 4: the key shadow has offset (0,2.5), blur 5 and spread 0, and the
    // ambient shadow has offset (0,4), blur 12 and spread 4/3. The key offset stops growing at
    // elevation 12, where it is 6.5.
    return {BoxShadow{key, QPointF(0, std::min(elevation, 12.0) * 0.5 + 0.5), elevation * 1.0 + 1, 0, BlurStyle::Normal},
            BoxShadow{ambient, QPointF(0, elevation), elevation * 3.0, elevation / 3, BlurStyle::Normal}};
}

QByteArray cacheKey(const BoxPaint &paint)
{
    // Each optional writes a presence flag before its value, so an absent field and a zero field
    // differ. Each list writes its count first, so neighbouring fields cannot run together.
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const BoxDecoration &d = paint.decoration;
    out << d.color.has_value() << (d.color ? d.color->rgba() : QRgb(0));
    out << paint.colorFilter.has_value() << (paint.colorFilter ? paint.colorFilter->color.rgba() : QRgb(0))
        << int(paint.colorFilter ? paint.colorFilter->blendMode : BlendMode::SrcOver);
    out << d.gradient.has_value();
    if (const auto &g = d.gradient) {
        out << int(g->kind) << qint32(g->colors.size());
        for (const QColor &c : g->colors)
            out << c.rgba();
        out << g->stops << g->rotation.has_value() << g->rotation.value_or(0) << int(g->tileMode) << g->begin.x
            << g->begin.y << g->end.x << g->end.y << g->center.x << g->center.y << g->radius << g->focal.has_value()
            << (g->focal ? g->focal->x : 0.0) << (g->focal ? g->focal->y : 0.0) << g->focalRadius << g->startAngle
            << g->endAngle;
    }
    out << d.image.has_value();
    if (const auto &i = d.image) {
        // In-memory image bytes enter as a hash, not in full, which keeps keys short; location
        // carries file and web sources.
        out << int(i->source.kind) << i->source.location << quint64(qHash(i->source.bytes)) << i->colorFilter.has_value()
            << (i->colorFilter ? i->colorFilter->color.rgba() : QRgb(0))
            << int(i->colorFilter ? i->colorFilter->blendMode : BlendMode::SrcOver) << int(i->fit.value_or(BoxFit(-1)))
            << i->alignment.x << i->alignment.y << int(i->repeat) << i->scale << i->opacity << int(i->filterQuality)
            << i->invertColors;
    }
    out << d.border.has_value();
    if (const auto &b = d.border) {
        appendSide(out, b->top);
        appendSide(out, b->right);
        appendSide(out, b->bottom);
        appendSide(out, b->left);
    }
    out << d.borderRadius.has_value();
    if (d.borderRadius)
        appendRadius(out, *d.borderRadius);
    out << qint32(d.shadows.size());
    for (const BoxShadow &s : d.shadows)
        out << s.color.rgba() << s.offset << s.blurRadius << s.spreadRadius << int(s.blurStyle);
    // A missing blend mode is written as -1, like a missing fit above.
    out << int(d.blendMode.value_or(BlendMode(-1))) << int(d.shape);
    out << paint.shape.has_value();
    if (const auto &s = paint.shape) {
        out << int(s->kind) << s->eccentricity;
        appendSide(out, s->side);
        appendRadius(out, s->radius);
    }
    return key;
}

double sigmaOfBlurRadius(double blurRadius)
{
    // A blur radius of zero or below means no blur; above that, sigma grows linearly, so blur 4
    // gives about 2.81.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

namespace {

// The three box widths whose repeated box blur approximates a Gaussian of sigma.
std::array<int, 3> boxesForGauss(double sigma)
{
    // The ideal width for three passes is rounded down to an odd wl, and wu is the next odd width.
    // The first m passes use wl and the rest use wu. Example: sigma 2 gives ideal 4.12, so wl is 3
    // and wu is 5; mIdeal is 1.5, which rounds to m = 2, giving widths {3,3,5}.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 4 * 3 * wl - 3 * 3) / (-4 * wl - 4);
    const int m = int(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? wl : wu;
    return sizes;
}

// One box blur pass of radius r along rows (stride 1) or columns, on premultiplied pixels.
void boxPass(quint32 *data, int length, int lines, qsizetype step, qsizetype lineStep, int r, std::vector<quint32> &tmp)
{
    // Radius 0, a box of width 1, leaves the line unchanged.
    if (r <= 0)
        return;
    tmp.resize(length);
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        // Rows use step 1 and the stride between lines; columns swap the two, as blurImage passes
        // them.
        quint32 *px = data + line * lineStep;
        // The line is copied first because the running sums must read original values while px is
        // overwritten.
        for (int i = 0; i < length; ++i)
            tmp[i] = px[i * step];
        // One running sum for each of the four 8-bit channels of the packed pixel; an int holds at
        // most 255 times the window.
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int idx, int sign) {
            if (idx < 0 || idx >= length)
                return; // outside the image counts as transparent
            const quint32 v = tmp[idx];
            sum[0] += sign * int(v & 0xff);
            sum[1] += sign * int((v >> 8) & 0xff);
            sum[2] += sign * int((v >> 16) & 0xff);
            sum[3] += sign * int(v >> 24);
        };
        // The first window covers indices -r to r, centred on pixel 0.
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            // Dividing by the full window even at the edges counts the missing pixels as zero, so
            // blur fades to transparent at the image border.
            px[i * step] = quint32(sum[0] / window) | quint32(sum[1] / window) << 8 | quint32(sum[2] / window) << 16
                           | quint32(sum[3] / window) << 24;
            // The window slides one pixel: the pixel entering on the right is added and the one
            // leaving on the left is removed. Example, r=1: pixel 0 averages indices -1 to 1, then
            // 2 is added and -1 removed for pixel 1.
            add(i + r + 1, 1);
            add(i - r, -1);
        }
    }
}

} // namespace

void blurImage(QImage &image, double sigmaX, double sigmaY)
{
    // boxPass reads each pixel as a packed 32-bit premultiplied value, hence the conversion.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto *data = reinterpret_cast<quint32 *>(image.bits());
    // bytesPerLine / 4 is the row pitch counted in 32-bit pixels.
    const qsizetype stride = image.bytesPerLine() / 4;
    std::vector<quint32> tmp;
    // The blur is separable: all horizontal passes run first, then the vertical ones, and a sigma
    // of 0 skips its direction.
    if (sigmaX > 0)
        for (int box : boxesForGauss(sigmaX))
            boxPass(data, image.width(), image.height(), 1, stride, (box - 1) / 2, tmp);
    if (sigmaY > 0)
        for (int box : boxesForGauss(sigmaY))
            boxPass(data, image.height(), image.width(), stride, 1, (box - 1) / 2, tmp);
}

QPainter::CompositionMode compositionMode(BlendMode mode)
{
    // Modulate and Multiply share QPainter's Multiply. Hue, Saturation, Color and Luminosity have
    // no QPainter mode and fall back to SourceOver, as does any value outside the enum.
    switch (mode) {
    case BlendMode::Clear: return QPainter::CompositionMode_Clear;
    case BlendMode::Src: return QPainter::CompositionMode_Source;
    case BlendMode::Dst: return QPainter::CompositionMode_Destination;
    case BlendMode::SrcOver: return QPainter::CompositionMode_SourceOver;
    case BlendMode::DstOver: return QPainter::CompositionMode_DestinationOver;
    case BlendMode::SrcIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::DstIn: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::SrcOut: return QPainter::CompositionMode_SourceOut;
    case BlendMode::DstOut: return QPainter::CompositionMode_DestinationOut;
    case BlendMode::SrcATop: return QPainter::CompositionMode_SourceAtop;
    case BlendMode::DstATop: return QPainter::CompositionMode_DestinationAtop;
    case BlendMode::Xor: return QPainter::CompositionMode_Xor;
    case BlendMode::Plus: return QPainter::CompositionMode_Plus;
    case BlendMode::Modulate:
    case BlendMode::Multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen: return QPainter::CompositionMode_Screen;
    case BlendMode::Overlay: return QPainter::CompositionMode_Overlay;
    case BlendMode::Darken: return QPainter::CompositionMode_Darken;
    case BlendMode::Lighten: return QPainter::CompositionMode_Lighten;
    case BlendMode::ColorDodge: return QPainter::CompositionMode_ColorDodge;
    case BlendMode::ColorBurn: return QPainter::CompositionMode_ColorBurn;
    case BlendMode::HardLight: return QPainter::CompositionMode_HardLight;
    case BlendMode::SoftLight: return QPainter::CompositionMode_SoftLight;
    case BlendMode::Difference: return QPainter::CompositionMode_Difference;
    case BlendMode::Exclusion: return QPainter::CompositionMode_Exclusion;
    case BlendMode::Hue:
    case BlendMode::Saturation:
    case BlendMode::Color:
    case BlendMode::Luminosity: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

QImage prepareImage(const QImage &decoded, const DecorationImage &image)
{
    // A null image is returned unchanged, so paintImage draws nothing for it.
    if (decoded.isNull())
        return decoded;
    QImage out = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Colors are inverted while alpha is left as is.
    if (image.invertColors)
        out.invertPixels(QImage::InvertRgb);
    if (const auto &f = image.colorFilter) {
        // The filter color is the source, the image the destination.
        QPainter p(&out);
        p.setCompositionMode(compositionMode(f->blendMode));
        // The whole image is filled, so what happens to transparent areas depends on the filter's
        // blend mode.
        p.fillRect(out.rect(), f->color);
    }
    return out;
}

FittedImage fitImage(QSizeF input, const QRectF &box, std::optional<BoxFit> fit, const Alignment &alignment)
{
    const QSizeF output = box.size();
    QSizeF source = input, destination = output;
    // Empty sizes give empty rectangles, which paintImage treats as nothing to draw.
    if (input.isEmpty() || output.isEmpty())
        return {};
    const double inAspect = input.width() / input.height(), outAspect = output.width() / output.height();
    // No fit means ScaleDown.
    switch (fit.value_or(BoxFit::ScaleDown)) {
    case BoxFit::Fill: break;
    case BoxFit::Contain:
        // Example: a 200x100 image in a 100x100 box has outAspect 1 below inAspect 2, so the
        // destination is 100x50.
        destination = outAspect > inAspect ? QSizeF(input.width() * output.height() / input.height(), output.height())
                                           : QSizeF(output.width(), input.height() * output.width() / input.width());
        break;
    case BoxFit::Cover:
        // Cover crops the source to the box's aspect: in the same example the source becomes
        // 100x100 of the image and fills the whole box.
        source = outAspect > inAspect ? QSizeF(input.width(), input.width() / outAspect)
                                      : QSizeF(input.height() * outAspect, input.height());
        break;
    case BoxFit::FitWidth:
        if (outAspect > inAspect)
            source = QSizeF(input.width(), input.width() / outAspect);
        else
            destination = QSizeF(output.width(), input.height() * output.width() / input.width());
        break;
    case BoxFit::FitHeight:
        if (outAspect > inAspect)
            destination = QSizeF(input.width() * output.height() / input.height(), output.height());
        else
            source = QSizeF(input.height() * outAspect, input.height());
        break;
    case BoxFit::None:
        // None does not scale; both rectangles are limited to the smaller size in each dimension.
        source = QSizeF(std::min(input.width(), output.width()), std::min(input.height(), output.height()));
        destination = source;
        break;
    // ScaleDown acts as Contain but never enlarges: a 50x25 image in a 100x100 box would become
    // 100x50 under Contain, which is wider than 50, so the destination stays 50x25.
    case BoxFit::ScaleDown:
        destination = outAspect > inAspect ? QSizeF(input.width() * output.height() / input.height(), output.height())
                                           : QSizeF(output.width(), input.height() * output.width() / input.width());
        if (destination.width() > input.width())
            destination = input;
        break;
    }
    // alignment -1 places at the start, 0 centres and 1 places at the end. Example: inner 100x50
    // in outer 100x100 with y 0 is offset by 25.
    auto place = [&](QSizeF inner, QSizeF outer, QPointF at) {
        return QRectF(at + QPointF((outer.width() - inner.width()) * (alignment.x + 1) / 2,
                                   (outer.height() - inner.height()) * (alignment.y + 1) / 2),
                      inner);
    };
    // The source is placed inside the image's own logical coordinates and the destination inside
    // the box at its top-left.
    return {place(source, input, {0, 0}), place(destination, output, box.topLeft())};
}

} // namespace boxpainter
