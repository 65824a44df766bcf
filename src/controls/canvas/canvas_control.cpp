// Canvas: the backend's drawing surface. Its "shapes" are drawing commands painted in order
// under an optional content child; "capture" folds the drawing into a bitmap that stays
// underneath, so a drawing program can drop shapes it no longer needs.

#include "controls/canvas/canvas_controls.h"
#include "controls/canvas/canvas_painter.h"
#include "controls/display/image_view.h"
#include "controls/gestures/view_methods.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QSGImageNode>
#include <QQuickWindow>
#include <QTimer>

#include <unordered_map>

namespace {

using namespace Qt::Literals::StringLiterals;

// The painted layer: the shapes are drawn into an image at the item's size in device pixels,
// shown as a texture. The drawing runs while the window syncs (the UI thread waits), so it may
// read the shape controls. Two images take turns: the one drawn into is never the one the last
// texture still holds, so drawing copies nothing.
class CanvasSurface : public QQuickItem {
public:
    std::function<void(QPainter *)> painter;
    explicit CanvasSurface(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }
    // Draws the shapes again for the next frame.
    void repaint()
    {
        m_dirty = true;
        update();
    }

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override
    {
        QQuickItem::geometryChange(newGeometry, oldGeometry);
        if (newGeometry.size() != oldGeometry.size())
            repaint();
    }

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<QSGImageNode *>(old);
        const qreal dpr = window()->effectiveDevicePixelRatio();
        const QSize pixels = (size() * dpr).toSize();
        if (pixels.isEmpty()) {
            delete node;
            return nullptr;
        }
        if (!node) {
            node = window()->createImageNode();
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Linear);
            m_dirty = true;
        }
        if (m_dirty) {
            m_dirty = false;
            QImage &image = m_images[m_next];
            m_next = 1 - m_next;
            if (image.size() != pixels)
                image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            if (painter) {
                QPainter p(&image);
                painter(&p);
            }
            node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
        }
        node->setRect(boundingRect());
        return node;
    }

private:
    QImage m_images[2];
    int m_next = 0;
    bool m_dirty = true;
};

// The canvas's box: the painted layer fills it, the content (if any) lies above and sizes it.
class CanvasLayout : public LayoutItem {
public:
    CanvasSurface *surface;
    std::function<void(QSizeF)> sized;
    CanvasLayout() : surface(new CanvasSurface(this)) { surface->setZ(-1); }
    void setContent(LayoutItem *content) { setLayoutChildren({content}); }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override
    {
        QSizeF size = constraints.smallest();
        if (LayoutItem *content = layoutChildren().value(0)) {
            size = content->layout(constraints);
            content->setPosition({});
        }
        surface->setSize(size);
        if (sized)
            sized(size);
        return size;
    }
};

// What the canvas keeps for one "Image" shape: its loader, made for the source value last read.
struct ShapeImage {
    Value src;
    std::unique_ptr<ImageLoader> loader;
    QString error; // the source could not be read or loaded; kept until "src" changes
};

class CanvasControl : public ItemControlView<CanvasLayout> {
public:
    explicit CanvasControl(ControlWidget *widget) : ItemControlView(widget), m_created(now())
    {
        m_item->surface->painter = [this](QPainter *p) { paint(p); };
        m_item->sized = [this](QSizeF size) { sizeChanged(size); };
        m_resizeLater.setSingleShot(true);
        QObject::connect(&m_resizeLater, &QTimer::timeout, [this] { sizeChanged(m_item->layoutSize()); });
        m_methods = std::make_unique<ViewMethods>(
            control(), [this](const QString &name, const Value &args, MethodReply reply) { call(name, args, reply); });
    }
    ~CanvasControl() override
    {
        m_item->surface->painter = nullptr;
        for (const auto &[ratio, reply] : std::exchange(m_pendingCaptures, {}))
            reply({}, std::nullopt); // gone before its images arrived: nothing captured
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(u"Canvas build: %1"_s.arg(c.id()));
        m_shapes = c.children("shapes");
        for (const ControlPtr &shape : m_shapes)
            shape->setNotifyParent(true);
        m_resizeInterval = c.getInt("resize_interval", 10);
        m_env.scheme = &theme().scheme;
        m_env.bodyStyle = theme().material.textTheme.style(TextTheme::BodyMedium);
        m_env.rtl = widget()->isRtl();
        m_env.imageOf = [this](const Control &shape) { return imageOf(shape); };
        syncImages();
        m_item->setContent(buildWidget("content"));
        m_item->surface->repaint();
    }

private:
    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

    void paint(QPainter *p)
    {
        canvas::paintShapes(*p, m_item->surface->size(), m_shapes, m_env, m_captured, m_capturedSize);
    }

    // Resize reporting: a new size after the interval, or any size after an empty one; a size
    // that changes within the interval is reported once the interval has passed.
    void sizeChanged(QSizeF size)
    {
        if (size == m_lastSize)
            return;
        const qint64 t = now();
        const bool empty = m_lastSize.width() <= 0 || m_lastSize.height() <= 0;
        if (!empty && t - m_lastResize <= m_resizeInterval) {
            m_resizeLater.start(int(m_resizeInterval - (t - m_lastResize)) + 1);
            return;
        }
        m_lastSize = size;
        m_lastResize = t;
        control()->triggerEvent(u"resize"_s, ValueMap{{"w", size.width()}, {"h", size.height()}});
    }

    // ---- Images of "Image" shapes (loaded on the UI thread, read while painting)

    void syncImages()
    {
        std::unordered_map<qint64, ShapeImage> kept;
        for (const ControlPtr &shape : m_shapes) {
            if (shape->type() != "Image"_L1)
                continue;
            auto it = m_images.find(shape->id());
            ShapeImage entry = it != m_images.end() ? std::move(it->second) : ShapeImage{};
            const Value src = shape->get("src");
            if (!entry.loader || entry.src != src) // a failure is tried again only for a new source
                startLoad(entry, *shape, src);
            kept.emplace(shape->id(), std::move(entry));
        }
        m_images = std::move(kept);
    }

    void startLoad(ShapeImage &entry, const Control &shape, const Value &src)
    {
        entry.src = src;
        entry.error.clear();
        entry.loader = std::make_unique<ImageLoader>();
        VORN_DEBUG(u"Canvas image load: %1"_s.arg(shape.id()));
        const ResolvedImage resolved = resolveImageSource(src, shape);
        if (!resolved.error.isEmpty()) {
            entry.error = u"Error decoding src: "_s + resolved.error;
            return;
        }
        if (!resolved.source) {
            entry.error = u"Missing image source: 'src'"_s;
            return;
        }
        ImageLoader *loader = entry.loader.get();
        QObject::connect(loader, &ImageLoader::frameChanged, m_item->surface, [this] {
            m_item->surface->repaint();
            settleCapture();
        });
        const qint64 id = shape.id();
        QObject::connect(loader, &ImageLoader::loadFailed, m_item->surface, [this, id](const QString &error) {
            if (auto it = m_images.find(id); it != m_images.end())
                it->second.error = error;
            settleCapture();
        });
        loader->load(*resolved.source, {});
    }

    QImage imageOf(const Control &shape) const
    {
        auto it = m_images.find(shape.id());
        if (it == m_images.end() || !it->second.loader || !it->second.loader->hasFrame())
            return {};
        ImageLoader *loader = it->second.loader.get();
        return loader->frame((loader->naturalSize()).toSize());
    }

    bool imagesSettled() const
    {
        for (const auto &[id, entry] : m_images)
            if (entry.error.isEmpty() && !(entry.loader && entry.loader->hasFrame()))
                return false;
        return true;
    }

    // ---- Methods

    void call(const QString &name, const Value &args, const MethodReply &reply)
    {
        VORN_DEBUG(u"Canvas method: %1"_s.arg(name));
        if (name == "capture"_L1) {
            capture(args, reply);
        } else if (name == "get_capture"_L1) {
            if (m_captured.isNull()) {
                reply({}, std::nullopt);
                return;
            }
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            m_captured.save(&buffer, "PNG");
            reply(Value::fromBytes(png), std::nullopt);
        } else if (name == "clear_capture"_L1) {
            m_captured = {};
            m_capturedSize = {};
            m_item->surface->repaint();
            reply({}, std::nullopt);
        } else {
            reply({}, u"Unknown Canvas method: "_s + name);
        }
    }

    void capture(const Value &args, const MethodReply &reply)
    {
        if (m_lastSize.width() <= 0 || m_lastSize.height() <= 0 || m_shapes.isEmpty()) {
            reply({}, std::nullopt);
            return;
        }
        double ratio = m_item->window() ? m_item->window()->effectiveDevicePixelRatio() : 1.0;
        if (args["pixel_ratio"].isNumber())
            ratio = args["pixel_ratio"].toDouble();
        m_pendingCaptures.append({ratio, reply});
        settleCapture();
    }

    // Runs the captures that wait once every image shape has its picture or its error.
    void settleCapture()
    {
        if (m_pendingCaptures.isEmpty() || !imagesSettled())
            return;
        QString failure;
        for (const ControlPtr &shape : m_shapes)
            if (auto it = m_images.find(shape->id()); failure.isEmpty() && it != m_images.end())
                failure = it->second.error;
        const auto pending = std::exchange(m_pendingCaptures, {});
        for (const auto &[ratio, reply] : pending) {
            if (!failure.isEmpty()) {
                reply({}, failure);
                continue;
            }
            const QSize pixels(int(m_lastSize.width() * ratio), int(m_lastSize.height() * ratio));
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.scale(ratio, ratio);
                const QSizeF under = m_capturedSize.isEmpty() ? m_lastSize : m_capturedSize;
                canvas::paintShapes(p, m_lastSize, m_shapes, m_env, m_captured, under);
            }
            m_captured = image;
            m_capturedSize = m_lastSize;
            reply({}, std::nullopt);
        }
        m_item->surface->repaint();
    }

    QList<ControlPtr> m_shapes;
    CanvasPaintEnv m_env;
    std::unordered_map<qint64, ShapeImage> m_images;
    qint64 m_created;
    qint64 m_lastResize = m_created;
    qint64 m_resizeInterval = 10;
    QSizeF m_lastSize{0, 0};
    QTimer m_resizeLater;
    QImage m_captured;
    QSizeF m_capturedSize;
    QList<std::pair<double, MethodReply>> m_pendingCaptures;
    std::unique_ptr<ViewMethods> m_methods;
};

} // namespace

std::unique_ptr<ControlView> createCanvasControl(ControlWidget *widget)
{
    return std::make_unique<CanvasControl>(widget);
}
