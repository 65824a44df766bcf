// CircleAvatar: a circle in a color with initials (or any control) in it, over a background image
// and under a foreground image. An image that fails to load leaves the initials showing and is
// reported as "image_error" with its layer.

#include "controls/display/display_controls.h"
#include "controls/display/image_view.h"
#include "framework/control_widget.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "painting/box_decoration_item.h"
#include "props/text_style.h"

#include <QQuickWindow>

namespace {

// A box of the avatar's diameter: the radius when given, else as large as offered between the
// smallest and largest diameters.
class AvatarLayout : public BoxLayout {
public:
    qreal minDiameter = 40, maxDiameter = 40;

protected:
    QSizeF performLayout(const LayoutConstraints &offered) override
    {
        const LayoutConstraints own{minDiameter, maxDiameter, minDiameter, maxDiameter};
        const LayoutConstraints c = own.enforce(offered);
        // An unbounded axis falls back to its minimum. For example, if c has maxWidth 60 and
        // maxHeight 80, side is 60.
        const qreal side = std::min(c.hasBoundedWidth() ? c.maxWidth : c.minWidth,
                                    c.hasBoundedHeight() ? c.maxHeight : c.minHeight);
        // constrain can still make the box non-square when c's width and height ranges do not both
        // allow side.
        const QSizeF size = c.constrain(QSizeF(side, side));
        // Children get tight constraints, so the background and the content fill exactly this box.
        BoxLayout::performLayout(LayoutConstraints::tight(size));
        return size;
    }
};

// One image layer of the avatar: a circle filled with the image (cover), the way the loader has it.
class AvatarImage {
public:
    // The layer is a decoration item under parent at the given z. failed receives the loader's
    // error text.
    AvatarImage(QQuickItem *parent, qreal z, std::function<void(const QString &)> failed)
        : m_item(new BoxDecorationItem(parent)), m_loader(new ImageLoader(m_item))
    {
        m_item->setZ(z);
        // The layer is resized to the parent and repainted on every resize. The connections use
        // m_item as context, so they end when m_item is deleted.
        auto fit = [this] {
            m_item->setSize(m_item->parentItem()->size());
            paint();
        };
        QObject::connect(parent, &QQuickItem::widthChanged, m_item, fit);
        QObject::connect(parent, &QQuickItem::heightChanged, m_item, fit);
        QObject::connect(m_loader, &ImageLoader::frameChanged, m_item, [this] { paint(); });
        QObject::connect(m_loader, &ImageLoader::loadFailed, m_item, [this, failed](const QString &error) {
            paint();
            failed(error);
        });
    }
    // Deleting m_item also deletes the loader, which is its QObject child, and with it every
    // connection that captures this.
    ~AvatarImage() { delete m_item; }

    void load(const Value &src, const Control &control)
    {
        const ResolvedImage resolved = resolveImageSource(src, control);
        // A nil, empty or undecodable source clears the layer. A decode error is only logged and
        // does not raise image_error.
        if (!resolved.source || resolved.empty) {
            if (!resolved.error.isEmpty())
                VORN_DEBUG(QStringLiteral("getImageProvider failed decoding src: ") + resolved.error);
            m_loader->reset();
            paint();
            return;
        }
        m_loader->load(*resolved.source, {});
        paint();
    }

private:
    void paint()
    {
        BoxPaint p;
        p.decoration.shape = BoxShape::Circle;
        const QSizeF box = m_item->size();
        const QSizeF natural = m_loader->naturalSize();
        // The image is painted only when there is a frame and both sizes are non-empty; otherwise
        // the layer paints the circle with no image.
        if (m_loader->hasFrame() && !natural.isEmpty() && !box.isEmpty()) {
            DecorationImage image;
            // The pixels come from setImage below, not from this source.
            image.source = ImageSource{ImageSource::Kind::Memory, {}, QStringLiteral("avatar"), 1.0};
            image.fit = BoxFit::Cover;
            QImage frame;
            if (m_loader->isSvg()) {
                const qreal dpr = m_item->window() ? m_item->window()->effectiveDevicePixelRatio() : 1.0;
                // An SVG is rasterized at the scale Cover needs, in device pixels. For example,
                // natural 24×24, box 48×32 and dpr 2 give zoom max(2, 1.33)×2 = 4 and a 96×96
                // frame.
                const qreal zoom = std::max(box.width() / natural.width(), box.height() / natural.height()) * dpr;
                frame = m_loader->frame((natural * zoom).toSize().expandedTo(QSize(1, 1)));
                // This records the frame's size relative to the natural size, which is 4 in that
                // example.
                image.scale = frame.width() / natural.width();
            } else {
                frame = m_loader->frame({});
            }
            m_item->setImage(frame);
            p.decoration.image = image;
        }
        m_item->setPaint(p);
    }

    BoxDecorationItem *m_item;
    ImageLoader *m_loader;
};

class CircleAvatarControl : public ItemControlView<AvatarLayout> {
public:
    explicit CircleAvatarControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_background = new BoxDecorationItem;
        m_item->setBackground(m_background);
        m_item->setAlignment(LayoutAlignment{0, 0});
    }
    ~CircleAvatarControl() override = default;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CircleAvatar build: %1").arg(c.id()));
        const ColorScheme &scheme = theme().scheme;
        const auto radius = ui::number(c.get("radius"));
        const auto minRadius = ui::number(c.get("min_radius"));
        const auto maxRadius = ui::number(c.get("max_radius"));
        if (!radius && !minRadius && !maxRadius) {
            m_item->minDiameter = m_item->maxDiameter = 40;
        } else {
            // radius wins over min_radius and max_radius. For example, min_radius 10 alone gives a
            // diameter range of 20 to infinity, and radius 15 gives exactly 30.
            m_item->minDiameter = 2 * radius.value_or(minRadius.value_or(0));
            m_item->maxDiameter = 2 * radius.value_or(maxRadius.value_or(std::numeric_limits<qreal>::infinity()));
        }

        // Unset colors fall back to the scheme's primaryContainer and onPrimaryContainer pair.
        const QColor bg = ui::color(c.get("bgcolor"), &scheme).value_or(scheme.primaryContainer);
        const QColor fg = ui::color(c.get("color"), &scheme).value_or(scheme.onPrimaryContainer);
        BoxPaint circle;
        circle.decoration.color = bg;
        circle.decoration.shape = BoxShape::Circle;
        m_background->setPaint(circle);

        // fg goes to both the widget's content color and the text style, so the initials and any
        // content built here use it.
        widget()->setContentColor(fg);
        TextStyle style = theme().material.textTheme.style(TextTheme::TitleMedium);
        style.color = fg;
        m_item->setChild(buildTextOrWidget("content", &style));

        // z values of -0.5 and 1000 put the back image under the content and the front image over
        // it.
        layer(m_backImage, c.get("background_image_src"), "background", -0.5);
        layer(m_frontImage, c.get("foreground_image_src"), "foreground", 1000);
        m_item->markNeedsLayout();
    }

private:
    // A nil source removes the layer. Otherwise the AvatarImage is made once and reused, so a
    // later build only reloads it.
    void layer(std::unique_ptr<AvatarImage> &image, const Value &src, const char *name, qreal z)
    {
        if (src.isNil()) {
            image.reset();
            return;
        }
        if (!image) {
            // The callback holds the control weakly, so a failure that arrives after the control
            // is gone triggers nothing.
            const std::weak_ptr<Control> weak = control();
            const QString which = QString::fromLatin1(name);
            image = std::make_unique<AvatarImage>(m_item, z, [weak, which](const QString &) {
                if (auto c = weak.lock())
                    c->triggerEvent(QStringLiteral("image_error"), which);
            });
        }
        image->load(src, *control());
    }

    BoxDecorationItem *m_background;
    std::unique_ptr<AvatarImage> m_backImage, m_frontImage;
};

} // namespace

// Registered under the type name "CircleAvatar" by the display family.
std::unique_ptr<ControlView> createCircleAvatarControl(ControlWidget *widget)
{
    return std::make_unique<CircleAvatarControl>(widget);
}
