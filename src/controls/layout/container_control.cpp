// Container: a decorated, padded, aligned box around one optional child, optionally interactive.

#include "framework/control_widget.h"
#include "controls/layout/layout_controls.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "framework/event_relay.h"

#include <QPropertyAnimation>

namespace {

class ContainerControl : public ItemControlView<BoxLayout> {
public:
    explicit ContainerControl(ControlWidget *widget) : ItemControlView(widget) {}
    ~ContainerControl() override
    {
        delete m_input;
        delete m_shadow;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Container build: %1").arg(c.id()));
        m_item->setPadding(ui::insets(c.get("padding")));
        m_item->setAlignment(ui::alignment(c.get("alignment")));
        ControlWidget *content = buildWidget("content");
        m_item->setChild(content);
        buildDecoration(c);
        buildInput(c);
        m_item->setEnabled(!c.get("ignore_interactions").toBool());
    }

    // Width, height and margin are applied by the common wrapper for this control as well; with
    // "animate" the wrapper animates them and the box animates its padding and color.
    std::optional<ui::Animation> implicitAnimation() const override { return ui::animation(control()->get("animate")); }
    const char *implicitAnimationName() const override { return "container"; }

private:
    void buildDecoration(const Control &c)
    {
        const ColorScheme &scheme = theme().scheme;
        const auto bg = ui::color(c.get("bgcolor"), &scheme);
        const Value gradient = c.get("gradient");
        const Value border = c.get("border");
        const qreal radius = ui::borderRadius(c.get("border_radius"));
        const bool circle = c.getString("shape").toLower() == QLatin1String("circle");

        // A uniform border from the first side that is set; sides without a color use primary.
        QColor borderColor;
        qreal borderWidth = 0;
        for (const char *side : {"top", "right", "bottom", "left"}) {
            const Value s = border[side];
            if (s.isMap()) {
                borderWidth = s["width"].isNumber() ? s["width"].toDouble() : 1.0;
                borderColor = ui::color(s["color"], &scheme).value_or(scheme.primary);
                break;
            }
        }

        QVariantList stops;
        bool horizontal = false;
        if (gradient.isMap()) {
            const ValueList &colors = gradient["colors"].list();
            const ValueList &positions = gradient["stops"].list();
            for (int i = 0; i < colors.size(); ++i) {
                const qreal pos = i < positions.size() ? positions[i].toDouble()
                                                       : (colors.size() > 1 ? qreal(i) / (colors.size() - 1) : 0);
                stops.append(QVariant(QVariantList{pos, ui::color(colors[i], &scheme).value_or(Qt::transparent)}));
            }
            const auto begin = ui::alignment(gradient["begin"]).value_or(LayoutAlignment{-1, 0});
            const auto end = ui::alignment(gradient["end"]).value_or(LayoutAlignment{1, 0});
            horizontal = std::abs(end.x - begin.x) >= std::abs(end.y - begin.y);
            if ((horizontal && end.x < begin.x) || (!horizontal && end.y < begin.y)) {
                for (QVariant &s : stops) {
                    QVariantList l = s.toList();
                    l[0] = 1.0 - l[0].toDouble();
                    s = l;
                }
            }
        }

        const bool wantsGradient = stops.size() > 1;
        const bool wantsBox = bg || borderWidth > 0 || wantsGradient;
        const QString look = wantsGradient ? QStringLiteral("GradientBackground") : QStringLiteral("BoxBackground");
        if (!wantsBox) {
            m_item->setBackground(nullptr);
            m_look.clear();
        } else {
            QVariantMap props{{"circle", circle}, {"cornerRadius", radius}};
            if (wantsGradient) {
                props.insert("stops", stops);
                props.insert("horizontal", horizontal);
            } else {
                props.insert("color", bg.value_or(QColor(Qt::transparent)));
            }
            QQuickItem *bgItem = m_item->background();
            if (!bgItem || m_look != look) {
                bgItem = context()->createVisual(look, m_item, props);
                m_item->setBackground(bgItem);
                m_look = look;
            } else {
                const auto anim = ui::animation(c.get("animate"));
                for (auto it = props.begin(); it != props.end(); ++it) {
                    if (anim && anim->durationMs > 0 && it.key() == QLatin1String("color")
                        && bgItem->property("color") != it.value()) {
                        animateColor(bgItem, it.value().value<QColor>(), *anim);
                        continue;
                    }
                    bgItem->setProperty(it.key().toUtf8().constData(), it.value());
                }
            }
            if (QObject *b = bgItem->property("border").value<QObject *>()) {
                b->setProperty("width", borderWidth);
                b->setProperty("color", borderColor.isValid() ? borderColor : QColor(Qt::transparent));
            }
        }
        m_item->setClip(!c.get("clip_behavior").isNil() ? c.getString("clip_behavior").toLower() != QLatin1String("none")
                                                        : false);

        // Shadows: the first one is drawn.
        Value shadow = c.get("shadow");
        if (shadow.isList())
            shadow = shadow.list().value(0);
        if (shadow.isMap()) {
            const Value off = shadow["offset"];
            QPointF offset;
            if (off.isMap())
                offset = {off["x"].toDouble(), off["y"].toDouble()};
            else if (off.isList() && off.list().size() >= 2)
                offset = {off.list()[0].toDouble(), off.list()[1].toDouble()};
            const QVariantMap props{{"color", ui::color(shadow["color"], &scheme).value_or(QColor(0, 0, 0))},
                                    {"blur", shadow["blur_radius"].toDouble()},
                                    {"spread", shadow["spread_radius"].toDouble()},
                                    {"offset", offset},
                                    {"radius", circle ? 0.0 : radius}};
            if (!m_shadow) {
                m_shadow = context()->createVisual(QStringLiteral("BoxShadow"), m_item, props);
                m_shadow->setZ(-2);
                QObject::connect(m_item, &QQuickItem::widthChanged, m_shadow, [this] { m_shadow->setSize(m_item->size()); });
                QObject::connect(m_item, &QQuickItem::heightChanged, m_shadow, [this] { m_shadow->setSize(m_item->size()); });
                m_shadow->setSize(m_item->size());
            } else {
                for (auto it = props.begin(); it != props.end(); ++it)
                    m_shadow->setProperty(it.key().toUtf8().constData(), it.value());
            }
        } else if (m_shadow) {
            delete m_shadow;
            m_shadow = nullptr;
        }
    }

    void animateColor(QQuickItem *target, const QColor &to, const ui::Animation &anim)
    {
        if (!m_colorAnim || m_colorAnim->targetObject() != target) {
            delete m_colorAnim;
            m_colorAnim = new QPropertyAnimation(target, "color", m_item);
        }
        m_colorAnim->stop();
        m_colorAnim->setStartValue(target->property("color"));
        m_colorAnim->setEndValue(to);
        m_colorAnim->setDuration(anim.durationMs);
        m_colorAnim->setEasingCurve(anim.curve);
        m_colorAnim->start();
    }

    void buildInput(const Control &c)
    {
        const bool onClick = c.get("on_click").toBool();
        const bool onHover = c.get("on_hover").toBool();
        const bool onLong = c.get("on_long_press").toBool();
        const bool onTapDown = c.get("on_tap_down").toBool();
        const bool hasUrl = !c.get("url").isNil();
        const bool interactive = (onClick || onHover || onLong || onTapDown || hasUrl) && !c.disabled();
        if (!interactive) {
            delete m_input;
            m_input = nullptr;
            return;
        }
        if (!m_relay) {
            m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        }
        const QVariantMap props{{"clickable", onClick || onTapDown || hasUrl},
                                {"longPressable", onLong},
                                {"hoverReports", onHover}};
        if (!m_input) {
            QVariantMap initial = props;
            initial.insert("relay", QVariant::fromValue<QObject *>(m_relay));
            m_input = context()->createVisual(QStringLiteral("InputArea"), m_item, initial);
            m_input->setZ(-0.5);
            QObject::connect(m_item, &QQuickItem::widthChanged, m_input, [this] { m_input->setSize(m_item->size()); });
            QObject::connect(m_item, &QQuickItem::heightChanged, m_input, [this] { m_input->setSize(m_item->size()); });
            m_input->setSize(m_item->size());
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
            if (!c->get("on_tap_down").toBool())
                return;
            const QPointF p = data.toPointF();
            const QPointF g = m_item->mapToScene(p);
            c->triggerEvent(QStringLiteral("tap_down"),
                            ValueMap{{"kind", "mouse"}, {"lx", p.x()}, {"ly", p.y()}, {"gx", g.x()}, {"gy", g.y()}});
        } else if (name == QLatin1String("long_press")) {
            c->triggerEvent(QStringLiteral("long_press"));
        } else if (name == QLatin1String("hover")) {
            c->triggerEvent(QStringLiteral("hover"), data.toBool());
        }
    }

    QPropertyAnimation *m_colorAnim = nullptr;
    QString m_look;
    QQuickItem *m_shadow = nullptr;
    QQuickItem *m_input = nullptr;
    EventRelay *m_relay = nullptr;
};

} // namespace

std::unique_ptr<ControlView> createContainerControl(ControlWidget *widget)
{
    return std::make_unique<ContainerControl>(widget);
}
