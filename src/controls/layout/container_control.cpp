// Container: a decorated, padded, aligned box around one optional child, optionally interactive.
// The decoration (and the foreground decoration in front of the content) is drawn by the box
// painter; "animate" moves it, the padding and (through the wrapper) size, margin and alignment.
// The content is cut to rounded corners and color filtered by a shader effect over it.

#include "controls/layout/layout_controls.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/masked_content.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "painting/box_decoration_item.h"
#include "props/colors.h"
#include "props/decoration.h"
#include "props/event_payloads.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QVector4D>

#include <cmath>

namespace {

class ContainerControl : public ItemControlView<BoxLayout> {
public:
    explicit ContainerControl(ControlWidget *widget) : ItemControlView(widget) {}
    ~ContainerControl() override
    {
        delete m_input;
        delete m_foreground;
        delete m_backdrop;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Container build: %1").arg(c.id()));
        const auto anim = ui::animation(c.get("animate"));
        const bool animate = anim && anim->durationMs > 0 && m_built;
        buildPadding(c, animate ? anim : std::nullopt);
        m_item->setAlignment(ui::alignment(c.get("alignment")));
        ControlWidget *content = buildWidget("content");
        m_item->setChild(content);
        buildDecoration(c, animate ? anim : std::nullopt);
        buildBackdrop(c);
        buildContentEffect(c, content);
        buildInput(c);
        m_item->setEnabled(!c.getBool("ignore_interactions", false));
        m_built = true;
    }

    // Width, height and margin are applied by the common wrapper for this control as well; with
    // "animate" the wrapper animates them and the painter animates the decoration.
    std::optional<ui::Animation> implicitAnimation() const override { return ui::animation(control()->get("animate")); }
    const char *implicitAnimationName() const override { return "container"; }

private:
    // The background of the box, made on first use and kept (so it can animate).
    BoxDecorationItem *background()
    {
        auto *bg = qobject_cast<BoxDecorationItem *>(m_item->background());
        if (!bg) {
            bg = new BoxDecorationItem;
            m_item->setBackground(bg);
            QObject::connect(bg, &BoxDecorationItem::finished, m_item, [this] { decorationAnimationEnded(); });
        }
        return bg;
    }

    void buildDecoration(const Control &c, const std::optional<ui::Animation> &anim)
    {
        const ColorScheme &scheme = theme().scheme;
        const DecorationContext context = decorationContext(c, &scheme);
        BoxPaint paint;
        paint.decoration = boxDecorationFromDetails(
            parseColor(c.get("bgcolor"), &scheme), parseGradient(c.get("gradient"), &scheme),
            parseDecorationImage(c.get("image"), context), parseBorder(c.get("border"), &scheme, scheme.primary),
            parseBorderRadius(c.get("border_radius")), parseBoxShadows(c.get("shadow"), &scheme),
            parseBlendMode(c.get("blend_mode")), parseBoxShape(c.get("shape")));
        paint.colorFilter = parseColorFilter(c.get("color_filter"), &scheme);
        BoxPaint foreground;
        foreground.decoration = parseBoxDecoration(c.get("foreground_decoration"), context).value_or(BoxDecoration{});

        // Layout changes (size, margin, alignment) report their end through the wrapper; a
        // transition of the decoration alone reports here.
        const Value layoutKeys = ValueList{c.get("width"), c.get("height"), c.get("margin"), c.get("alignment")};
        m_reportDecorationEnd = anim && layoutKeys == m_layoutKeys;
        m_layoutKeys = layoutKeys;

        if (paint.isEmpty() && !m_item->background()) {
            // Nothing to draw and nothing drawn: no item at all (most containers are plain boxes).
        } else if (anim) {
            background()->animateTo(paint, anim->durationMs, anim->curve);
        } else {
            background()->setPaint(paint);
        }

        if (!foreground.isEmpty() && !m_foreground) {
            m_foreground = new BoxDecorationItem(m_item);
            m_foreground->setZ(1000);
            fillBox(m_foreground);
        }
        if (m_foreground) {
            if (anim)
                m_foreground->animateTo(foreground, anim->durationMs, anim->curve);
            else
                m_foreground->setPaint(foreground);
        }

        // A clip without corners to round follows the item's rectangle (shadows and all);
        // rounded ones are drawn by the content effect.
        const auto clip = parseClip(c.get("clip_behavior"));
        m_item->setClip(clip && *clip != ClipBehavior::None && !hasCorners(c));
    }

    // Keeps a child of the box at the box's size.
    void fillBox(QQuickItem *child)
    {
        child->setSize(m_item->size());
        QObject::connect(m_item, &QQuickItem::widthChanged, child, [this, child] { child->setSize(m_item->size()); });
        QObject::connect(m_item, &QQuickItem::heightChanged, child, [this, child] { child->setSize(m_item->size()); });
    }

    // "blur": what lies behind the box, blurred, under the whole box (its shadows and surface
    // included), cut to the box's corners or circle. The software renderer runs no shaders: there
    // the box's area gets a translucent fill of the surface color instead.
    void buildBackdrop(const Control &c)
    {
        const auto blur = parseBlur(c.get("blur"));
        if (!blur || (blur->sigmaX <= 0 && blur->sigmaY <= 0)) {
            delete m_backdrop;
            m_backdrop = nullptr;
            return;
        }
        const BorderRadius r = parseBorderRadius(c.get("border_radius")).value_or(BorderRadius{});
        QColor fallback = theme().scheme.surface;
        fallback.setAlphaF(0.72f);
        const QVariantMap props{{"sigmaX", std::max(0.0, blur->sigmaX)},
                                {"sigmaY", std::max(0.0, blur->sigmaY)},
                                {"radii", QVector4D(float(r.topLeft), float(r.topRight), float(r.bottomRight), float(r.bottomLeft))},
                                {"circle", parseBoxShape(c.get("shape")) == BoxShape::Circle},
                                {"fallbackColor", fallback}};
        if (!m_backdrop) {
            m_backdrop = context()->createVisual(QStringLiteral("BackdropBlur"), m_item, props);
            m_backdrop->setZ(-2); // under the background (-1)
            fillBox(m_backdrop);
        } else {
            for (auto it = props.begin(); it != props.end(); ++it)
                m_backdrop->setProperty(it.key().toUtf8().constData(), it.value());
        }
    }

    static bool hasCorners(const Control &c)
    {
        const auto radius = parseBorderRadius(c.get("border_radius"));
        return (radius && !radius->isZero()) || parseBoxShape(c.get("shape")) == BoxShape::Circle;
    }

    // The content cut to the rounded outline of the box (clip_behavior, by default when the box
    // has rounded corners) and color filtered ("color_filter"; the surface filters itself), in
    // one shader pass over the content. Content that stays off the corners needs no cut, so the
    // decision follows the layout. Without shaders (the software renderer) the content shows as
    // it is.
    void buildContentEffect(const Control &c, ControlWidget *content)
    {
        const ColorScheme &scheme = theme().scheme;
        m_filter = parseColorFilter(c.get("color_filter"), &scheme);
        m_circle = parseBoxShape(c.get("shape")) == BoxShape::Circle;
        m_corners = parseBorderRadius(c.get("border_radius")).value_or(BorderRadius{});
        m_cuts = hasCorners(c) && parseClip(c.get("clip_behavior")).value_or(ClipBehavior::AntiAlias) != ClipBehavior::None;
        if (!content || (!m_cuts && !m_filter))
            content = nullptr; // nothing to follow
        if (content != m_effectContent) {
            for (const auto &conn : std::as_const(m_effectWatch))
                QObject::disconnect(conn);
            m_effectWatch.clear();
            m_effectContent = content;
            if (content)
                for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                                    &QQuickItem::heightChanged})
                    m_effectWatch << QObject::connect(content, signal, m_item, [this] { updateContentEffect(); });
        }
        if (content && !m_itemWatched) {
            m_itemWatched = true;
            QObject::connect(m_item, &QQuickItem::widthChanged, m_item, [this] { updateContentEffect(); });
            QObject::connect(m_item, &QQuickItem::heightChanged, m_item, [this] { updateContentEffect(); });
        }
        updateContentEffect();
    }

    void updateContentEffect()
    {
        QQuickItem *content = m_effectContent;
        if (!content || (!m_cuts && !m_filter)) {
            m_contentEffect.hide();
            return;
        }
        // The content's corners in the box, and how the box's outline passes them.
        const QRectF box(0, 0, m_item->width(), m_item->height());
        const QRectF r(content->x(), content->y(), content->width(), content->height());
        const double half = std::min(box.width(), box.height()) / 2;
        struct Corner {
            double radius, dx, dy; // the box's radius there; the content's distance from both edges
        };
        const Corner corners[4] = {{m_corners.topLeft, r.left(), r.top()},
                                   {m_corners.topRight, box.right() - r.right(), r.top()},
                                   {m_corners.bottomRight, box.right() - r.right(), box.bottom() - r.bottom()},
                                   {m_corners.bottomLeft, r.left(), box.bottom() - r.bottom()}};
        bool reaches = false;
        double inner[4];
        for (int i = 0; i < 4; ++i) {
            const Corner &k = corners[i];
            const double radius = m_circle ? half : std::min(k.radius, half);
            // Inside the corner's square and beyond its arc.
            reaches |= k.dx < radius && k.dy < radius && std::hypot(radius - k.dx, radius - k.dy) > radius;
            inner[i] = std::max(0.0, radius - std::min(k.dx, k.dy)); // concentric with the box's corner
        }
        if (m_circle && box.width() != box.height())
            reaches |= m_cuts && !r.isEmpty(); // an inscribed circle of a longer box: cut whenever asked
        const bool cuts = m_cuts && reaches;
        if (!cuts && !m_filter) {
            m_contentEffect.hide();
            return;
        }
        Gradient tint;
        const QColor color = m_filter ? m_filter->color : QColor(Qt::white);
        tint.colors = {color, color};
        m_contentEffect.show(content, tint, m_filter ? m_filter->blendMode : BlendMode::DstIn,
                             cuts ? BorderRadius{inner[0], inner[1], inner[3], inner[2]} : BorderRadius{});
    }

    void decorationAnimationEnded()
    {
        if (m_reportDecorationEnd)
            control()->triggerEvent(QStringLiteral("animation_end"), QStringLiteral("container"));
    }

    void buildPadding(const Control &c, const std::optional<ui::Animation> &anim)
    {
        const QMarginsF padding = ui::insets(c.get("padding"));
        if (!anim || padding == m_padding) {
            if (!m_paddingAnim || m_paddingAnim->state() != QAbstractAnimation::Running || padding != m_padding)
                m_item->setPadding(padding);
            m_padding = padding;
            return;
        }
        if (!m_paddingAnim) {
            m_paddingAnim = new QVariantAnimation(m_item);
            m_paddingAnim->setStartValue(0.0);
            m_paddingAnim->setEndValue(1.0);
            QObject::connect(m_paddingAnim, &QVariantAnimation::valueChanged, m_item, [this](const QVariant &v) {
                const double t = v.toDouble();
                m_item->setPadding(m_paddingFrom + (m_padding - m_paddingFrom) * t);
            });
        }
        m_paddingFrom = m_padding;
        m_padding = padding;
        m_paddingAnim->stop();
        m_paddingAnim->setDuration(anim->durationMs);
        m_paddingAnim->setEasingCurve(anim->curve);
        m_paddingAnim->start();
    }

    void buildInput(const Control &c)
    {
        const bool onClick = c.getBool("on_click", false);
        const bool onHover = c.getBool("on_hover", false);
        const bool onLong = c.getBool("on_long_press", false);
        const bool onTapDown = c.getBool("on_tap_down", false);
        const bool hasUrl = !c.get("url").isNil();
        const bool interactive = (onClick || onHover || onLong || onTapDown || hasUrl) && !c.disabled();
        if (!interactive) {
            delete m_input;
            m_input = nullptr;
            return;
        }
        if (!m_relay)
            m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        const ColorScheme &scheme = theme().scheme;
        const BorderRadius radius = parseBorderRadius(c.get("border_radius")).value_or(BorderRadius{});
        const bool circle = parseBoxShape(c.get("shape")) == BoxShape::Circle;
        const QColor inkColor = parseColor(c.get("ink_color"), &scheme, scheme.onSurface);
        const QVariantMap props{{"clickable", onClick || onTapDown || hasUrl},
                                {"longPressable", onLong},
                                {"hoverReports", onHover},
                                {"ink", c.getBool("ink", false)},
                                {"inkColor", inkColor},
                                {"circle", circle},
                                {"radius", std::max({radius.topLeft, radius.topRight, radius.bottomLeft, radius.bottomRight})}};
        if (!m_input) {
            QVariantMap initial = props;
            initial.insert("relay", QVariant::fromValue<QObject *>(m_relay));
            m_input = context()->createVisual(QStringLiteral("InputArea"), m_item, initial);
            // Under the content (the content's own controls take their input first), over the
            // background, so the ink shows on the surface.
            m_input->setZ(-0.5);
            fillBox(m_input);
        } else {
            for (auto it = props.begin(); it != props.end(); ++it)
                m_input->setProperty(it.key().toUtf8().constData(), it.value());
        }
    }

    void onInput(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        if (c->disabled())
            return;
        if (name == QLatin1String("click")) {
            ui::openTapUrl(*c);
            c->triggerEvent(QStringLiteral("click"));
        } else if (name == QLatin1String("tap_down")) {
            const QPointF local = data.toPointF();
            c->triggerEvent(QStringLiteral("tap_down"),
                            TapDownDetails{PointerDeviceKind::Mouse, local, m_item->mapToScene(local)}.toMap());
        } else if (name == QLatin1String("long_press")) {
            c->triggerEvent(QStringLiteral("long_press"));
        } else if (name == QLatin1String("hover")) {
            c->triggerEvent(QStringLiteral("hover"), data.toBool());
        }
    }

    MaskedContent m_contentEffect{context(), m_item};
    QPointer<QQuickItem> m_effectContent;
    QList<QMetaObject::Connection> m_effectWatch;
    bool m_itemWatched = false;
    std::optional<ColorFilter> m_filter;
    BorderRadius m_corners;
    bool m_circle = false, m_cuts = false;
    BoxDecorationItem *m_foreground = nullptr;
    QQuickItem *m_backdrop = nullptr;
    QQuickItem *m_input = nullptr;
    EventRelay *m_relay = nullptr;
    QVariantAnimation *m_paddingAnim = nullptr;
    QMarginsF m_padding, m_paddingFrom;
    Value m_layoutKeys;
    bool m_reportDecorationEnd = false;
    bool m_built = false;
};

} // namespace

std::unique_ptr<ControlView> createContainerControl(ControlWidget *widget)
{
    return std::make_unique<ContainerControl>(widget);
}
