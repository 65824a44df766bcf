// Shimmer: its content with a highlight that sweeps across it, again and again ("loop" 0) or that
// many times, one sweep per "period". The highlight is "gradient" when given, else a band of
// "highlight_color" between "base_color" on both sides; it colors the content where the content
// is drawn. A disabled shimmer shows its content as it is.

#include "controls/display/display_controls.h"
#include "framework/control_widget.h"
#include "framework/masked_content.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/errors.h"
#include "props/colors.h"

#include <QVariantAnimation>

#include <limits>

namespace {

class ShimmerControl : public ItemControlView<BoxLayout> {
public:
    // The sweep animation is parented to m_item and runs from -1 to 1 once per period.
    explicit ShimmerControl(ControlWidget *widget)
        : ItemControlView(widget), m_mask(context(), m_item), m_sweep(new QVariantAnimation(m_item))
    {
        m_sweep->setStartValue(-1.0);
        m_sweep->setEndValue(1.0);
        // Each animation step moves the mask's sweep along one axis. Reversed directions negate t,
        // so "rtl" travels from 1 to -1.
        QObject::connect(m_sweep, &QVariantAnimation::valueChanged, m_item, [this](const QVariant &v) {
            const double t = v.toDouble();
            m_mask.setSweep(m_vertical ? QPointF(0, m_forward ? t : -t) : QPointF(m_forward ? t : -t, 0));
        });
    }

    void build() override
    {
        const Control &c = *control();
        const QString direction = c.getString("direction", QStringLiteral("ltr"));
        // For example "btt" is vertical and not forward. Any unknown direction acts as "ltr".
        m_vertical = direction == QLatin1String("ttb") || direction == QLatin1String("btt");
        m_forward = direction != QLatin1String("rtl") && direction != QLatin1String("btt");
        // This must come after m_vertical is set, because the band's orientation depends on it.
        const Gradient gradient = highlight(c);
        // The period is at least 1 ms.
        const int periodMs = std::max(ui::durationMs(c.get("period"), 1500), 1);
        const qint64 loops = c.getInt("loop", 0);

        ControlWidget *content = buildWidget("content");
        if (!content)
            throw StateError(QStringLiteral("Shimmer.content must be provided and visible"));
        m_item->setChild(content);

        // A disabled shimmer stops the sweep and hides the mask; the content still shows.
        if (c.disabled()) {
            m_sweep->stop();
            m_mask.hide();
            return;
        }
        m_mask.show(content, gradient, BlendMode::SrcATop);
        // A "loop" of 0 or less becomes -1, which makes the animation repeat without end. Larger
        // counts are capped at the int maximum; for example 3 stays 3.
        const int loopCount = loops <= 0 ? -1 : int(std::min<qint64>(loops, std::numeric_limits<int>::max()));
        // The sweep restarts only if it is stopped or its period or loop count changed, so a
        // rebuild with the same settings does not jump back mid-sweep.
        if (m_sweep->state() != QAbstractAnimation::Running || m_sweep->duration() != periodMs
            || m_sweep->loopCount() != loopCount) {
            m_sweep->stop();
            m_sweep->setDuration(periodMs);
            m_sweep->setLoopCount(loopCount);
            m_sweep->start();
        }
    }

private:
    Gradient highlight(const Control &c) const
    {
        if (std::optional<Gradient> given = getGradient(c, "gradient", &theme().scheme))
            return *given;
        const QColor base = getColor(c, "base_color", &theme().scheme);
        const QColor light = getColor(c, "highlight_color", &theme().scheme);
        if (!base.isValid() || !light.isValid())
            throw StateError(QStringLiteral("Shimmer needs a gradient, or both base_color and highlight_color"));
        Gradient band;
        band.colors = {base, light, base};
        // The highlight peaks at the centre (0.5) and fades to the base color at 0.35 and 0.65.
        band.stops = {0.35, 0.5, 0.65};
        // A vertical band runs from top to bottom; a horizontal one keeps the gradient's default
        // begin and end.
        if (m_vertical) {
            band.begin = Alignment{0, -1};
            band.end = Alignment{0, 1};
        }
        return band;
    }

    MaskedContent m_mask;
    QVariantAnimation *m_sweep;
    bool m_vertical = false;
    bool m_forward = true;
};

} // namespace

std::unique_ptr<ControlView> createShimmerControl(ControlWidget *widget)
{
    return std::make_unique<ShimmerControl>(widget);
}
