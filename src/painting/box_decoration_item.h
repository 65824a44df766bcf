#pragma once

// BoxDecorationItem: a QQuickItem that draws a box decoration (box_painter.h) over its own
// rectangle, the way every decorated control shows its surface.
//
// From C++ (views): make one as a child of the view's item, size it to the box, and call
//     item->setPaint(BoxPaint{decoration, shape});          // jumps to the new look
//     item->animateTo(BoxPaint{...}, durationMs, curve);     // interpolates colors, radii,
//                                                            // borders, shadows, gradient colors
// A plain rectangle of one color becomes a rectangle node; everything else is rasterized once
// per distinct (decoration, size, pixel ratio) into a texture that all items of the window share,
// so a thousand equal boxes cost one rasterization; textures no longer shown are kept within a
// byte budget per window (setTextureCacheBudget()). Shadows and outside borders are drawn beyond
// the item's rectangle (boxpainter::overflow) without changing its size.
//
// From QML (import Vorn.Painting): `BoxDecoration { decoration: ({bgcolor: "#6750a4",
// border_radius: 12, shadows: [{blur_radius: 4, offset: [0, 1], color: "#40000000"}]}) }`.
// "decoration" takes the wire map of a box decoration and "shape" the wire map of an outlined
// border (same grammar as controls' properties; colors as color texts or QML colors).
//
// Decoration images: memory and file sources are decoded at once, web addresses are fetched
// once per address (shared between items) and the item repaints when the image arrives.

#include "painting/box_painter.h"

#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

class QQuickWindow;
class QVariantAnimation;

Q_DECLARE_METATYPE(BoxPaint)

class BoxDecorationItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QVariant decoration READ decorationValue WRITE setDecorationValue NOTIFY paintChanged)
    Q_PROPERTY(QVariant shape READ shapeValue WRITE setShapeValue NOTIFY paintChanged)
    // A BoxPaint made in C++ and handed through QML unchanged (QVariant::fromValue(paint)).
    Q_PROPERTY(QVariant boxPaint READ boxPaintValue WRITE setBoxPaintValue NOTIFY paintChanged)
public:
    explicit BoxDecorationItem(QQuickItem *parent = nullptr);
    ~BoxDecorationItem() override;

    const BoxPaint &paint() const { return m_target; }
    // Shows the paint at once (stopping a running transition).
    void setPaint(const BoxPaint &paint);
    // Moves from what is shown now to paint over the duration; reports `finished` at the end.
    // A duration of 0 is setPaint().
    void animateTo(const BoxPaint &paint, int durationMs, const QEasingCurve &curve = QEasingCurve::Linear);
    bool isAnimating() const;
    // An image the owner decoded itself (a frame of an animation, a rendered SVG document) drawn
    // as the decoration image instead of loading the image's source, which then only names it.
    // A null image goes back to loading the source.
    void setImage(const QImage &decoded);

    // The decoration in between two paints at t (0..1): colors, radii, border sides, shadows,
    // gradient colors and stops blend; everything else switches at the end.
    static BoxPaint interpolate(const BoxPaint &from, const BoxPaint &to, double t);

    QVariant decorationValue() const { return m_decorationValue; }
    void setDecorationValue(const QVariant &value);
    QVariant shapeValue() const { return m_shapeValue; }
    void setShapeValue(const QVariant &value);
    QVariant boxPaintValue() const { return QVariant::fromValue(m_target); }
    void setBoxPaintValue(const QVariant &value);

    // Number of rasterizations done by all items (tests use it to see the texture cache work).
    static quint64 rasterizations();
    // The bytes that the textures of one window may take (64 MB unless set): beyond it, textures
    // that no item shows are dropped, least recently used first.
    static void setTextureCacheBudget(qint64 bytes);
    static qint64 textureCacheBudget();
    // The bytes that the window's box textures take now.
    static qint64 textureCacheBytes(QQuickWindow *window);

    // Registers the QML type (Vorn.Painting 1.0, BoxDecoration); done once, by the render context.
    static void registerQmlType();

signals:
    void paintChanged();
    void finished();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void show(const BoxPaint &paint);
    void resolveImage();
    void applyValues();

    BoxPaint m_target;  // where the item is going (or is)
    BoxPaint m_shown;   // what is drawn now
    QImage m_image;     // the decoration image of m_shown, prepared for painting
    QByteArray m_imageKey;
    QImage m_supplied; // see setImage()
    QVariant m_decorationValue, m_shapeValue;
    QVariantAnimation *m_animation = nullptr;
    BoxPaint m_animationFrom;
    bool m_dirty = true;
};
