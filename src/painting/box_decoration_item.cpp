/*
 * Paints one box decoration (color, gradient, image, border, shadows, shape) into the scene graph.
 * A paint that isPlainRect() accepts becomes a rectangle node. Any other paint is rasterized by
 * boxpainter::render, cut down to its painted pixels and uploaded as a texture. That texture lives
 * in the window's TextureCache, keyed by size, device pixel ratio, image key and paint key, so
 * equal boxes share it. QML sets either variants (converted by valueOf() and parsed) or a
 * BoxPaint. animateTo() feeds interpolate() from a QVariantAnimation, and each step goes through
 * show(), which marks the item dirty and schedules updatePaintNode().
 */
#include "painting/box_decoration_item.h"

#include "painting/image_store.h"

#include <QAtomicInteger>
#include <QDataStream>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>
#include <QVariantAnimation>
#include <QtQml/qqml.h>

#include <algorithm>
#include <memory>

namespace {

// Counts cache misses over all items; rasterizations() reads it, for example to check that a
// repaint hit the cache.
QAtomicInteger<quint64> g_rasterizations{0};
// One budget for all windows; each window's cache compares only its own bytes against it.
QAtomicInteger<qint64> g_budget{64 * 1024 * 1024};

// Textures of painted boxes, shared by the items of one window. Entries are counted by the
// nodes that show them; unused ones are kept (a box that comes back, a hover that returns) while
// all entries together stay within the byte budget, least recently used dropped first after
// each synchronization. Lives on the render thread of its window.
class TextureCache {
public:
    struct Entry {
        QSGTexture *texture = nullptr;
        QPointF offset; // where the texture starts in the painted area, in logical pixels
        // Taken as 4 bytes per texel, for example 200×100 texels count 80000 bytes.
        qint64 bytes = 0;
        // The number of nodes showing the texture now. Only entries at zero may be dropped by
        // trim().
        int users = 0;
        // A tick of m_clock, not a time, so ordering entries by it gives least recently used
        // first.
        quint64 lastUse = 0;
    };

    static std::shared_ptr<TextureCache> of(QQuickWindow *window)
    {
        QMutexLocker lock(&s_mutex);
        // operator[] inserts a null pointer for a new window, which the next lines replace with a
        // fresh cache.
        auto &cache = s_caches[window];
        if (!cache) {
            cache = std::make_shared<TextureCache>();
            // The lambdas hold only a weak pointer, so the cache lives as long as the map entry or
            // a node that shows one of its textures.
            std::weak_ptr<TextureCache> weak = cache;
            // The textures die with the scene graph; the window's cache entry with the window.
            QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, [weak] {
                if (auto c = weak.lock())
                    c->clear();
            }, Qt::DirectConnection);
            // Once the frame's nodes have taken and given back their textures (a box that moved
            // from one item to another is still cached).
            QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [weak] {
                if (auto c = weak.lock())
                    c->trim();
            }, Qt::DirectConnection);
            QObject::connect(window, &QObject::destroyed, [window] {
                QMutexLocker lock(&s_mutex);
                // Nodes that still hold the cache keep it alive after its map entry is gone.
                s_caches.remove(window);
            });
        }
        return cache;
    }
    static qint64 bytesOf(QQuickWindow *window)
    {
        QMutexLocker lock(&s_mutex);
        const auto cache = s_caches.value(window);
        // 0 for a window that never had a cache. The count is atomic because it can be read from
        // another thread than the render thread.
        return cache ? cache->m_bytes.loadRelaxed() : 0;
    }

    ~TextureCache() { clear(); }

    // Counts the caller as a user and marks the entry as just used. The returned pointer points
    // into the hash, so the caller reads it before the cache changes again.
    const Entry *acquire(const QByteArray &key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        ++it->users;
        it->lastUse = ++m_clock;
        return &*it;
    }
    const Entry *insert(const QByteArray &key, QSGTexture *texture, QPointF offset)
    {
        const QSize size = texture->textureSize();
        const qint64 bytes = qint64(size.width()) * size.height() * 4;
        m_bytes.fetchAndAddRelaxed(bytes);
        // The new entry starts with one user: the node that asked for it.
        return &*m_entries.insert(key, Entry{texture, offset, bytes, 1, ++m_clock});
    }
    void release(const QByteArray &key)
    {
        auto it = m_entries.find(key);
        if (it != m_entries.end())
            --it->users;
    }
    void clear()
    {
        // Deletes every texture, whatever its user count.
        for (const Entry &e : std::as_const(m_entries))
            delete e.texture;
        m_entries.clear();
        m_bytes.storeRelaxed(0);
    }

    // Drops unused entries, least recently used first, until the cache fits its budget (the
    // textures on screen stay whatever they cost).
    void trim()
    {
        const qint64 budget = g_budget.loadRelaxed();
        if (m_bytes.loadRelaxed() <= budget)
            return;
        // The pairs sort by lastUse first, so the oldest unused entries come first.
        QList<std::pair<quint64, QByteArray>> unused;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            if (it->users <= 0)
                unused.append({it->lastUse, it.key()});
        std::sort(unused.begin(), unused.end());
        for (const auto &[lastUse, key] : std::as_const(unused)) {
            // Stops as soon as the cache fits. Entries in use are never dropped, so the total can
            // stay above the budget.
            if (m_bytes.loadRelaxed() <= budget)
                break;
            const Entry e = m_entries.take(key);
            m_bytes.fetchAndSubRelaxed(e.bytes);
            delete e.texture;
        }
    }

private:
    static inline QMutex s_mutex;
    static inline QHash<QQuickWindow *, std::shared_ptr<TextureCache>> s_caches;
    QHash<QByteArray, Entry> m_entries;
    QAtomicInteger<qint64> m_bytes{0};
    quint64 m_clock = 0;
};

// A node that shows one cached texture and gives it back when it goes.
class BoxTextureNode : public QSGNode {
public:
    BoxTextureNode(std::shared_ptr<TextureCache> cache, QSGImageNode *image) : m_cache(std::move(cache)), m_image(image)
    {
        // The cache owns the texture, so the image node must not delete it.
        m_image->setOwnsTexture(false);
        appendChildNode(m_image);
    }
    // Gives back the texture the node still shows.
    ~BoxTextureNode() override { setKey({}); }
    QSGImageNode *image() const { return m_image; }
    const QByteArray &key() const { return m_key; }
    void setKey(const QByteArray &key)
    {
        // The previous key is released and the new one taken without counting. The caller must
        // already have acquired or inserted it. An empty key means no texture.
        if (!m_key.isEmpty())
            m_cache->release(m_key);
        m_key = key;
    }
    TextureCache &cache() const { return *m_cache; }
    QPointF offset() const { return m_offset; }
    void setOffset(QPointF offset) { m_offset = offset; }

private:
    std::shared_ptr<TextureCache> m_cache;
    QSGImageNode *m_image;
    QByteArray m_key;
    QPointF m_offset;
};

// A plain rectangle of one color: drawn as a rectangle node, no texture.
bool isPlainRect(const BoxPaint &p)
{
    const BoxDecoration &d = p.decoration;
    // All of these must hold: one color and nothing else to draw, a rectangle shape, no radius
    // other than zero, no blend mode, no filter or outline shape, and every border side none.
    return !p.shape && !p.colorFilter && d.color && !d.gradient && !d.image && d.shadows.isEmpty() && d.shape == BoxShape::Rectangle
           && (!d.borderRadius || d.borderRadius->isZero()) && !d.blendMode
           && (!d.border
               || (d.border->top.isNone() && d.border->right.isNone() && d.border->bottom.isNone()
                   && d.border->left.isNone()));
}

enum NodeKind { RectNode = 1, TextureNode = 2 };

// The smallest rectangle outside which the image is fully transparent (what a shadow's blur
// leaves below the last step of alpha need not be drawn at all); empty when all of it is.
QRect paintedBounds(const QImage &image)
{
    // Reads each row as QRgb, so the image must be in a 32-bit ARGB format.
    const int w = image.width(), h = image.height();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); };
    const auto rowEmpty = [&](int y) {
        const QRgb *line = row(y);
        return std::all_of(line, line + w, [](QRgb px) { return qAlpha(px) == 0; });
    };
    int top = 0, bottom = h - 1;
    while (top <= bottom && rowEmpty(top))
        ++top;
    // Stops at `top`, so a single non-empty row leaves `bottom == top`.
    while (bottom > top && rowEmpty(bottom))
        --bottom;
    // Only when every row is transparent, including an image of height zero.
    if (top > bottom)
        return {};
    // Each row only scans left of the best left edge and right of the best right edge found so
    // far. Example: in a 10-wide image whose first row has alpha at x 3..6, the next rows only
    // check x 0..2 and 9..7.
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb *line = row(y);
        for (int x = 0; x < left; ++x)
            if (qAlpha(line[x])) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (qAlpha(line[x])) {
                right = x;
                break;
            }
    }
    // The two corner points are inclusive, so the rectangle is right-left+1 wide.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// QML values into wire values: maps, lists, numbers, texts, and colors as "#AARRGGBB".
Value valueOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: return v.toString();
    case QMetaType::QColor: return v.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QVariantMap: {
        ValueMap m;
        const QVariantMap in = v.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it)
            m.insert(it.key(), valueOf(it.value()));
        return m;
    }
    case QMetaType::QVariantList: {
        ValueList l;
        for (const QVariant &e : v.toList())
            l.append(valueOf(e));
        return l;
    }
    default: break;
    }
    if (v.canConvert<QVariantMap>() && v.typeId() != QMetaType::QString)
        return valueOf(QVariant(v.toMap()));
    if (v.canConvert<QVariantList>())
        return valueOf(QVariant(v.toList()));
    // Anything else becomes nil.
    return {};
}

template <typename T>
T mix(const T &a, const T &b, double t)
{
    // Linear interpolation: t 0 gives a, t 1 gives b, and t 0.25 between 10 and 20 gives 12.5.
    return a + (b - a) * t;
}

QColor mixColor(const QColor &a, const QColor &b, double t)
{
    // Each channel, alpha included, is mixed in floating point.
    return QColor::fromRgbF(mix(a.redF(), b.redF(), t), mix(a.greenF(), b.greenF(), t), mix(a.blueF(), b.blueF(), t),
                            mix(a.alphaF(), b.alphaF(), t));
}

BorderSide mixSide(const BorderSide &a, const BorderSide &b, double t)
{
    // Two absent sides stay absent: `a` until t reaches 1, then `b`.
    if (a.isNone() && b.isNone())
        return t < 1 ? a : b;
    // A side that appears grows from zero width in its own color.
    BorderSide from = a.isNone() ? BorderSide{b.color, 0, BorderStyle::Solid, b.strokeAlign} : a;
    BorderSide to = b.isNone() ? BorderSide{a.color, 0, BorderStyle::Solid, a.strokeAlign} : b;
    // While mixing, the style is always solid.
    return {mixColor(from.color, to.color, t), mix(from.width, to.width, t), BorderStyle::Solid,
            mix(from.strokeAlign, to.strokeAlign, t)};
}

BorderRadius mixRadius(const BorderRadius &a, const BorderRadius &b, double t)
{
    return {mix(a.topLeft, b.topLeft, t), mix(a.topRight, b.topRight, t), mix(a.bottomLeft, b.bottomLeft, t),
            mix(a.bottomRight, b.bottomRight, t)};
}

} // namespace

BoxDecorationItem::BoxDecorationItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

BoxDecorationItem::~BoxDecorationItem() = default;

quint64 BoxDecorationItem::rasterizations()
{
    return g_rasterizations.loadRelaxed();
}

// Takes effect at each cache's next trim(), after its next synchronization.
void BoxDecorationItem::setTextureCacheBudget(qint64 bytes)
{
    g_budget.storeRelaxed(bytes);
}

qint64 BoxDecorationItem::textureCacheBudget()
{
    return g_budget.loadRelaxed();
}

qint64 BoxDecorationItem::textureCacheBytes(QQuickWindow *window)
{
    return TextureCache::bytesOf(window);
}

void BoxDecorationItem::registerQmlType()
{
    static const bool once = [] {
        qmlRegisterType<BoxDecorationItem>("Vorn.Painting", 1, 0, "BoxDecoration");
        return true;
    }();
    Q_UNUSED(once);
}

void BoxDecorationItem::setPaint(const BoxPaint &paint)
{
    // A direct set stops a running animation, so the animation's finished handler cannot later
    // show an older target.
    if (m_animation)
        m_animation->stop();
    m_target = paint;
    show(paint);
}

bool BoxDecorationItem::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void BoxDecorationItem::animateTo(const BoxPaint &paint, int durationMs, const QEasingCurve &curve)
{
    if (durationMs <= 0) {
        setPaint(paint);
        return;
    }
    // Animating to the current target again leaves a running animation as it is.
    if (paint == m_target)
        return;
    // Starts from what is on screen, which may be the middle of an earlier animation, so
    // retargeting does not jump.
    m_animationFrom = m_shown;
    m_target = paint;
    if (!m_animation) {
        // Created on first use. It runs 0 to 1, and that value is the t passed to interpolate().
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            show(interpolate(m_animationFrom, m_target, v.toDouble()));
        });
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            // Ends on the exact target, whatever the last eased step gave.
            show(m_target);
            emit finished();
        });
    }
    // Stopping first makes start() begin again from 0 with the new duration and curve.
    m_animation->stop();
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

BoxPaint BoxDecorationItem::interpolate(const BoxPaint &from, const BoxPaint &to, double t)
{
    if (t >= 1)
        return to;
    // Starts from the target, so every field not mixed below (image, blend mode, a shape of
    // another kind and so on) switches at once.
    BoxPaint out = to;
    BoxDecoration &d = out.decoration;
    const BoxDecoration &a = from.decoration, &b = to.decoration;
    // A color that is absent on one side is that color with alpha 0. Example: from none to red, t
    // 0.5 gives red at half alpha.
    if (a.color || b.color)
        d.color = mixColor(a.color.value_or(b.color ? QColor(b.color->red(), b.color->green(), b.color->blue(), 0)
                                                    : QColor(Qt::transparent)),
                           b.color.value_or(QColor(a.color->red(), a.color->green(), a.color->blue(), 0)), t);
    // Colors are mixed only for gradients of the same kind and color count, and stops only when
    // their counts match too.
    if (a.gradient && b.gradient && a.gradient->kind == b.gradient->kind
        && a.gradient->colors.size() == b.gradient->colors.size()) {
        for (qsizetype i = 0; i < d.gradient->colors.size(); ++i)
            d.gradient->colors[i] = mixColor(a.gradient->colors[i], b.gradient->colors[i], t);
        if (a.gradient->stops.size() == b.gradient->stops.size())
            for (qsizetype i = 0; i < d.gradient->stops.size(); ++i)
                d.gradient->stops[i] = mix(a.gradient->stops[i], b.gradient->stops[i], t);
    } else if (t < 0.5) {
        // Otherwise the gradient switches at the halfway point: the source's before it, the
        // target's from it on.
        d.gradient = a.gradient;
    }
    if (a.borderRadius || b.borderRadius)
        d.borderRadius = mixRadius(a.borderRadius.value_or(BorderRadius{}), b.borderRadius.value_or(BorderRadius{}), t);
    if (a.border || b.border) {
        const Border ba = a.border.value_or(Border{}), bb = b.border.value_or(Border{});
        d.border = Border{mixSide(ba.top, bb.top, t), mixSide(ba.right, bb.right, t), mixSide(ba.bottom, bb.bottom, t),
                          mixSide(ba.left, bb.left, t)};
    }
    // Shadows pair up by position; a missing partner is the same shadow fully transparent.
    d.shadows.clear();
    // Example: two shadows going to one. Index 1 mixes the source's second shadow with itself at
    // alpha 0, so it fades out. The blur style always comes from the target side.
    for (qsizetype i = 0; i < std::max(a.shadows.size(), b.shadows.size()); ++i) {
        BoxShadow sa = i < a.shadows.size() ? a.shadows[i] : b.shadows[i];
        BoxShadow sb = i < b.shadows.size() ? b.shadows[i] : a.shadows[i];
        if (i >= a.shadows.size())
            sa.color.setAlpha(0);
        if (i >= b.shadows.size())
            sb.color.setAlpha(0);
        d.shadows.append(BoxShadow{mixColor(sa.color, sb.color, t), mix(sa.offset, sb.offset, t),
                                   mix(sa.blurRadius, sb.blurRadius, t), mix(sa.spreadRadius, sb.spreadRadius, t),
                                   sb.blurStyle});
    }
    // Shapes of different kinds take the target's at once.
    if (from.shape && to.shape && from.shape->kind == to.shape->kind) {
        out.shape->radius = mixRadius(from.shape->radius, to.shape->radius, t);
        out.shape->side = mixSide(from.shape->side, to.shape->side, t);
    }
    return out;
}

void BoxDecorationItem::show(const BoxPaint &paint)
{
    // A paint equal to the one shown is skipped unless an image change has marked the item dirty.
    if (paint == m_shown && !m_dirty)
        return;
    m_shown = paint;
    m_dirty = true;
    // The prepared image must match the new paint before the next updatePaintNode() builds its key
    // from it.
    resolveImage();
    update();
}

void BoxDecorationItem::setImage(const QImage &decoded)
{
    // An image with the same cache key and nullness is the same image, so nothing is redone.
    if (decoded.cacheKey() == m_supplied.cacheKey() && decoded.isNull() == m_supplied.isNull())
        return;
    m_supplied = decoded;
    m_dirty = true;
    resolveImage();
    update();
}

void BoxDecorationItem::resolveImage()
{
    const auto &image = m_shown.decoration.image;
    if (!image) {
        m_image = {};
        m_imageKey.clear();
        return;
    }
    // The callback may run after the item is gone; the guard makes it do nothing then.
    QPointer<BoxDecorationItem> self(this);
    // An image set through setImage() wins; otherwise the store's image is used. When the store
    // calls back, the cleared key forces prepareImage() to run again.
    const QImage decoded = !m_supplied.isNull() ? m_supplied : ImageStore::instance().image(image->source, [self] {
        if (self) {
            self->m_imageKey.clear();
            self->m_dirty = true;
            self->resolveImage();
            self->update();
        }
    });
    const QByteArray key = boxpainter::cacheKey(m_shown) + QByteArray::number(decoded.cacheKey());
    // prepareImage() runs again only when the paint key or the decoded image's cache key changes.
    if (key == m_imageKey)
        return;
    m_imageKey = key;
    m_image = boxpainter::prepareImage(decoded, *image);
}

void BoxDecorationItem::setDecorationValue(const QVariant &value)
{
    m_decorationValue = value;
    applyValues();
    emit paintChanged();
}

void BoxDecorationItem::setShapeValue(const QVariant &value)
{
    m_shapeValue = value;
    applyValues();
    emit paintChanged();
}

void BoxDecorationItem::setBoxPaintValue(const QVariant &value)
{
    // Values that are not a BoxPaint are ignored and emit nothing.
    if (value.canConvert<BoxPaint>()) {
        setPaint(value.value<BoxPaint>());
        emit paintChanged();
    }
}

void BoxDecorationItem::applyValues()
{
    BoxPaint p;
    // Parse errors arrive as exceptions. They are logged, and the paint shown stays as it was. A
    // nil decoration parses to a default one.
    try {
        p.decoration = parseBoxDecoration(valueOf(m_decorationValue), DecorationContext{}).value_or(BoxDecoration{});
        p.shape = parseOutlinedBorder(valueOf(m_shapeValue), nullptr);
    } catch (const std::exception &e) {
        qWarning("BoxDecoration: %s", e.what());
        return;
    }
    setPaint(p);
}

void BoxDecorationItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The texture key contains the size, so only a size change needs a new paint node; a move does
    // not.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *BoxDecorationItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Cleared here, so a later show() of the same paint is skipped again.
    m_dirty = false;
    const QSizeF size(width(), height());
    const BoxPaint &p = m_shown;
    if (p.isEmpty() || size.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    const NodeKind kind = isPlainRect(p) ? RectNode : TextureNode;
    if (kind == RectNode) {
        // The old node may be of the other kind when the paint switches between plain and
        // textured.
        auto *rect = dynamic_cast<QSGRectangleNode *>(old);
        if (!rect) {
            delete old;
            rect = window()->createRectangleNode();
        }
        rect->setRect(QRectF(QPointF(0, 0), size));
        rect->setColor(*p.decoration.color);
        return rect;
    }
    auto *node = dynamic_cast<BoxTextureNode *>(old);
    if (!node) {
        delete old;
        // The node keeps the window's cache alive for as long as it exists.
        node = new BoxTextureNode(TextureCache::of(window()), window()->createImageNode());
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << size << dpr << m_image.cacheKey();
    }
    key += boxpainter::cacheKey(p);
    // How far drawing reaches beyond the item (shadows, outside borders); the texture's origin
    // lies at the negative left and top margins.
    const QMarginsF m = boxpainter::overflow(p);
    if (key != node->key()) {
        // On a hit, the texture is shared and nothing is rasterized.
        const TextureCache::Entry *entry = node->cache().acquire(key);
        if (!entry) {
            g_rasterizations.fetchAndAddRelaxed(1);
            QImage image = boxpainter::render(p, size, dpr, m_image);
            // Shadows are drawn out to three sigmas; their faint rim rounds to nothing.
            QRect painted = paintedBounds(image);
            if (painted.isEmpty())
                painted = QRect(0, 0, 1, 1);
            if (painted != image.rect())
                image = image.copy(painted);
            // Example: at dpr 2 a painted part starting at device pixel (12,8) gives an offset of
            // (6,4) logical pixels.
            entry = node->cache().insert(key, window()->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel),
                                         QPointF(painted.topLeft()) / dpr);
        }
        // The old key is released only after the new one is held.
        node->setKey(key);
        node->setOffset(entry->offset);
        node->image()->setTexture(entry->texture);
        node->image()->setFiltering(QSGTexture::Linear);
    }
    // In logical pixels. After cropping, the texture can be smaller than the item plus its
    // overflow.
    const QSizeF textureSize = QSizeF(node->image()->texture()->textureSize()) / dpr;
    // Example: a left overflow of 10 and a cropping offset of 6 put the texture's left edge at x
    // -4.
    node->image()->setRect(QRectF(QPointF(-m.left(), -m.top()) + node->offset(), textureSize));
    node->image()->setSourceRect(QRectF(QPointF(0, 0), node->image()->texture()->textureSize()));
    return node;
}
