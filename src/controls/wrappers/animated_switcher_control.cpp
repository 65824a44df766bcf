// AnimatedSwitcher: every build shows the content in a new widget that comes in with the
// transition ("fade", "rotation" or "scale") while the widget of the build before goes out with
// the reverse one, the two stacked and centred. The content is marked to rebuild the switcher,
// so a change of the content is a switch too; the outgoing widget keeps showing the content as
// it was, because the content's changes reach only the switcher.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/errors.h"

#include <QVariantAnimation>

#include <array>

namespace {

enum class Transition { Fade, Rotation, Scale };

Transition parseTransition(const Value &value)
{
    const QString name = value.isString() ? value.toString().toLower() : QString();
    if (name == QLatin1String("rotation"))
        return Transition::Rotation;
    if (name == QLatin1String("scale"))
        return Transition::Scale;
    return Transition::Fade;
}

// Where a layer is in its transition: 0 is gone, 1 is fully shown.
void applyTransition(QQuickItem *layer, Transition transition, double t)
{
    layer->setOpacity(transition == Transition::Fade ? t : 1.0);
    layer->setScale(transition == Transition::Scale ? t : 1.0);
    layer->setRotation(transition == Transition::Rotation ? t * 360.0 : 0.0);
}

class AnimatedSwitcherControl : public ItemControlView<StackLayout> {
public:
    explicit AnimatedSwitcherControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setAlignment(LayoutAlignment{0, 0});
        for (Layer &layer : m_layers) {
            layer.box = new BoxLayout(m_item);
            layer.animation = new QVariantAnimation(m_item);
            QObject::connect(layer.animation, &QVariantAnimation::valueChanged, m_item, [this, &layer](const QVariant &v) {
                applyTransition(layer.box, m_transition, v.toDouble());
            });
        }
    }

    void build() override
    {
        const Control &c = *control();
        m_transition = parseTransition(c.get("transition"));
        const int inMs = ui::durationMs(c.get("duration"), 1000);
        const int outMs = ui::durationMs(c.get("reverse_duration"), 1000);
        const QEasingCurve inCurve = ui::curve(c.get("switch_in_curve"));
        const QEasingCurve outCurve = ui::curve(c.get("switch_out_curve"));

        const int in = m_builds % 2, out = 1 - in;
        // The layer about to come in may still hold the widget of two builds ago: it goes now.
        m_layers[in].animation->stop();
        QObject::disconnect(m_layers[in].finished);
        m_layers[in].box->setChild(nullptr);
        reconcile(slotName(in), {});
        const ControlPtr content = c.child("content");
        if (content)
            content->setNotifyParent(true);
        ControlWidget *incoming = content ? reconcile(slotName(in), {content}).value(0) : nullptr;
        if (!incoming)
            throw StateError(QStringLiteral("AnimatedSwitcher.content must be provided and visible"));
        m_layers[in].box->setChild(incoming);

        const bool switching = m_builds > 0 && m_layers[out].box->child();
        ++m_builds;
        if (!switching) {
            applyTransition(m_layers[in].box, m_transition, 1.0);
            m_item->setLayoutChildren({m_layers[in].box});
            return;
        }
        m_item->setLayoutChildren({m_layers[out].box, m_layers[in].box});
        run(in, 0.0, 1.0, inMs, inCurve);
        // The outgoing layer leaves from wherever it is now (a switch may cut the last one short).
        Layer &leaving = m_layers[out];
        const double from = leaving.animation->state() == QAbstractAnimation::Running
                                ? leaving.animation->currentValue().toDouble()
                                : 1.0;
        QObject::disconnect(leaving.finished);
        leaving.finished = QObject::connect(leaving.animation, &QVariantAnimation::finished, m_item, [this, out] {
            // Gone: its widget is retired and only the incoming layer stays in the stack.
            m_layers[out].box->setChild(nullptr);
            reconcile(slotName(out), {});
            m_item->setLayoutChildren({m_layers[1 - out].box});
        });
        run(out, from, 0.0, outMs, outCurve);
    }

private:
    struct Layer {
        BoxLayout *box = nullptr;
        QVariantAnimation *animation = nullptr;
        QMetaObject::Connection finished;
    };

    static QByteArray slotName(int layer) { return layer ? QByteArrayLiteral("content#1") : QByteArrayLiteral("content#0"); }

    void run(int layer, double from, double to, int durationMs, const QEasingCurve &curve)
    {
        QVariantAnimation *a = m_layers[layer].animation;
        a->stop();
        applyTransition(m_layers[layer].box, m_transition, from);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(std::max(durationMs, 0));
        a->setEasingCurve(curve);
        a->start();
    }

    std::array<Layer, 2> m_layers;
    Transition m_transition = Transition::Fade;
    quint64 m_builds = 0;
};

} // namespace

std::unique_ptr<ControlView> createAnimatedSwitcherControl(ControlWidget *widget)
{
    return std::make_unique<AnimatedSwitcherControl>(widget);
}
