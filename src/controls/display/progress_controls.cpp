// ProgressBar and ProgressRing (Material 3, with the earlier 2023 style on request) and the
// iOS-style activity indicator.

#include "controls/display/display_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "layout/box_layouts.h"
#include "layout/stretch_leaf.h"
#include "models/diagnostics.h"
#include "props/enums.h"
#include "props/geometry.h"

namespace {

// Sets the look's properties (making the look on the first build).
void applyLook(ControlView *view, VisualLeaf *leaf, const QString &look, const QVariantMap &props)
{
    // On the first build the look is created with every property as its initial value. Later
    // builds only set each property on the existing visual, so the look's type stays as first
    // made.
    if (!leaf->visual()) {
        leaf->setVisual(view->context()->createVisual(look, leaf, props));
        return;
    }
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
}

// The label and the value text that assistive tools read for an indicator.
void describeIndicator(QQuickItem *look, const Control &c)
{
    // The description is the raw number as text, for example 0.25 gives "0.25". With no
    // "semantics_value" it is empty.
    const auto value = c.getOptionalDouble("semantics_value");
    accessibility::describe(look, {.role = QAccessible::ProgressBar,
                                   .name = c.getString("semantics_label"),
                                   .description = value ? QString::number(*value) : QString(),
                                   .focusable = false});
}

// The value: absent means indeterminate; a number is clamped to 0..1.
std::optional<double> progressValue(const Control &c)
{
    // For example 1.4 becomes 1.0 and -0.2 becomes 0.0. An absent value stays absent, and the
    // callers then draw an indeterminate indicator.
    const auto v = c.getOptionalDouble("value");
    return v ? std::optional<double>(std::clamp(*v, 0.0, 1.0)) : std::nullopt;
}

class ProgressBarControl : public ItemControlView<StretchLeaf> {
public:
    // The bar stretches horizontally to fill the width it is given.
    explicit ProgressBarControl(ControlWidget *widget) : ItemControlView(widget) { m_item->setStretch(Qt::Horizontal); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ProgressBar build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        // The 2023 style turns the stop indicator and the track gap off (both 0). It also changes
        // the default track color and the default corner radius.
        const bool y2023 = c.getBool("year_2023");
        const auto value = progressValue(c);
        // The bar color is also the default color of the stop indicator.
        const QColor bar = ui::color(c.get("color"), &s).value_or(s.primary);
        const qreal height = c.getDouble("bar_height", 4);
        const auto radius = parseBorderRadius(c.get("border_radius"));
        // While indeterminate, "value" is passed as 0 and the look goes by the "indeterminate"
        // flag.
        applyLook(this, m_item, QStringLiteral("ProgressBarLook"),
                  {{"indeterminate", !value},
                   {"value", value.value_or(0)},
                   {"barColor", bar},
                   {"trackColor", ui::color(c.get("bgcolor"), &s).value_or(y2023 ? s.surfaceContainerHighest : s.secondaryContainer)},
                   {"stopColor", ui::color(c.get("stop_indicator_color"), &s).value_or(bar)},
                   {"stopRadius", y2023 ? 0.0 : c.getDouble("stop_indicator_radius", 2)},
                   {"trackGap", y2023 ? 0.0 : c.getDouble("track_gap", 4)},
                   {"barHeight", height},
                   {"cornerRadius", radius ? radius->topLeft : (y2023 ? 0.0 : height / 2)},
                   {"flipped", widget()->isRtl()}});
        // This runs after applyLook so that the visual it describes exists.
        describeIndicator(m_item->visual(), c);
    }
};

class ProgressRingControl : public ItemControlView<BoxLayout> {
public:
    // The ring is a stretching leaf inside a box, and the box's padding lies around the ring.
    explicit ProgressRingControl(ControlWidget *widget) : ItemControlView(widget), m_ring(new StretchLeaf(m_item))
    {
        m_item->setChild(m_ring);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ProgressRing build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool y2023 = c.getBool("year2023");
        const auto value = progressValue(c);
        const qreal stroke = c.getDouble("stroke_width", 4);
        // The default cap is Square in the 2023 style and Round otherwise.
        const StrokeCap cap = parseStrokeCap(c.get("stroke_cap"), y2023 ? StrokeCap::Square : StrokeCap::Round).value();
        // Butt maps to the flat cap value; the other two caps map to the other two values the look
        // reads.
        const int capStyle = cap == StrokeCap::Butt ? 0x00 /* FlatCap */ : cap == StrokeCap::Square ? 0x10 : 0x20;
        // 0 centres the stroke on the circle, -1 puts it inside; the default keeps it inside the box.
        const qreal align = c.getDouble("stroke_align", -1);
        // By default the ring is at least 36 by 36 and has no upper bound. Any "size_constraints"
        // replaces all four limits, minimums included.
        LayoutConstraints extra{36, LayoutConstraints::kInfinity, 36, LayoutConstraints::kInfinity};
        if (const auto bc = parseBoxConstraints(c.get("size_constraints")))
            extra = {bc->minWidth, bc->maxWidth, bc->minHeight, bc->maxHeight};
        m_ring->setExtraConstraints(extra);
        m_item->setPadding(ui::insets(c.get("padding")));
        applyLook(this, m_ring, QStringLiteral("ProgressRingLook"),
                  {{"indeterminate", !value},
                   {"value", value.value_or(0)},
                   {"barColor", ui::color(c.get("color"), &s).value_or(s.primary)},
                   {"trackColor", ui::color(c.get("bgcolor"), &s).value_or(y2023 ? QColor(Qt::transparent) : s.secondaryContainer)},
                   {"strokeWidth", stroke},
                   {"strokeAlign", align},
                   {"capStyle", capStyle},
                   {"trackGap", y2023 ? 0.0 : c.getDouble("track_gap", 4)},
                   {"diameter", 36}});
        describeIndicator(m_ring->visual(), c);
    }

private:
    // The ring is created with m_item as its parent and is the box's only child.
    StretchLeaf *m_ring;
};

class CupertinoActivityIndicatorControl : public ItemControlView<VisualLeaf> {
public:
    using ItemControlView::ItemControlView;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoActivityIndicatorControl build: %1").arg(c.id()));
        // An absent "progress" is passed as -1.0. Any given value is clamped into 0..1, so the
        // look can tell the two cases apart.
        const auto progress = c.getOptionalDouble("progress");
        applyLook(this, m_item, QStringLiteral("ActivityIndicatorLook"),
                  {{"radius", c.getDouble("radius", 10)},
                   {"color", ui::color(c.get("color"), &theme().scheme).value_or(QColor(0x99, 0x99, 0x99))},
                   {"progress", progress ? std::clamp(*progress, 0.0, 1.0) : -1.0},
                   {"spinning", c.getBool("animating", true)}});
        // The accessible name is always "In progress"; "semantics_label" is not read here.
        accessibility::describe(m_item->visual(), {.role = QAccessible::Animation,
                                                   .name = QStringLiteral("In progress"),
                                                   .focusable = false});
    }
};

} // namespace

// Each factory returns a new view bound to the given widget.
std::unique_ptr<ControlView> createProgressBarControl(ControlWidget *widget)
{
    return std::make_unique<ProgressBarControl>(widget);
}

std::unique_ptr<ControlView> createProgressRingControl(ControlWidget *widget)
{
    return std::make_unique<ProgressRingControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoActivityIndicatorControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoActivityIndicatorControl>(widget);
}
