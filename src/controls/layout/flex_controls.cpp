// Column, Row and Stack: the multi-child layouts.

#include "framework/control_widget.h"
#include "controls/layout/layout_controls.h"
#include "framework/scrolling/scrollable_control.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"

namespace {

// Turns the built child widgets into the layout's child list, in the same order, each widget
// standing as its own layout item.
QList<LayoutItem *> asItems(const QList<ControlWidget *> &widgets)
{
    QList<LayoutItem *> items;
    items.reserve(widgets.size());
    for (ControlWidget *w : widgets)
        items.append(w);
    return items;
}

// One class serves both Column and Row; m_axis sets the line's direction and which cross-axis keys
// ("horizontal_alignment" or "vertical_alignment", "intrinsic_width" or "intrinsic_height") are
// read.
class FlexControl : public ItemControlView<FlexLayout> {
public:
    FlexControl(ControlWidget *widget, Axis axis) : ItemControlView(widget), m_axis(axis), m_scroll(widget) {}

    // The line itself, or the scroll area around it while "scroll" is set.
    LayoutItem *item() const override { return m_top ? m_top : m_item; }

    void build() override
    {
        const Control &c = *control();
        const bool column = m_axis == Axis::Vertical;
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(column ? "Column" : "Row").arg(c.id()));
        FlexLayout::Params p;
        p.direction = m_axis;
        // Without a usable "spacing" the gap between children is 10, and the gap between wrapped
        // runs below defaults to 10 as well.
        p.spacing = ui::number(c.get("spacing")).value_or(10);
        p.wrap = c.get("wrap").toBool();
        p.mainSizeMin = c.get("tight").toBool();
        p.mainAlignment = ui::mainAxisAlignment(c.get("alignment"), MainAxisAlignment::Start);
        // A column lines children up at its start edge by default, a row centers them vertically.
        const CrossAxisAlignment crossDefault = column ? CrossAxisAlignment::Start : CrossAxisAlignment::Center;
        p.crossAlignment = ui::crossAxisAlignment(c.get(column ? "horizontal_alignment" : "vertical_alignment"),
                                                  crossDefault);
        // In a wrapping line only Start, End and Center survive; any other cross alignment falls
        // back to the axis default, so a wrapping row asked for another value centers its children
        // and a wrapping column starts them.
        if (p.wrap && p.crossAlignment != CrossAxisAlignment::End && p.crossAlignment != CrossAxisAlignment::Center)
            p.crossAlignment = p.crossAlignment == CrossAxisAlignment::Start ? CrossAxisAlignment::Start : crossDefault;
        p.runSpacing = ui::number(c.get("run_spacing")).value_or(10);
        p.runAlignment = ui::mainAxisAlignment(c.get("run_alignment"), MainAxisAlignment::Start);
        p.intrinsicCross = c.get(column ? "intrinsic_width" : "intrinsic_height").toBool();
        p.rtl = widget()->isRtl();
        m_item->setParams(p);
        m_item->setLayoutChildren(asItems(buildWidgets("controls")));
        // A wrapping line scrolls across its main axis: its runs grow that way.
        const Axis scrollAxis = p.wrap ? (column ? Axis::Horizontal : Axis::Vertical) : m_axis;
        // Runs on every build, so m_top follows the current "scroll" setting and scroll axis each
        // time.
        m_top = m_scroll.build(m_item, scrollAxis);
    }

private:
    Axis m_axis;
    ScrollableControl m_scroll;
    LayoutItem *m_top = nullptr;
};

// Layers all children in one box; alignment, fit and clipping are re-read on each build.
class StackControl : public ItemControlView<StackLayout> {
public:
    explicit StackControl(ControlWidget *widget) : ItemControlView(widget) {}

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Stack build: %1").arg(c.id()));
        // The default is the top corner on the start side of the reading direction.
        LayoutAlignment a = ui::alignment(c.get("alignment")).value_or(LayoutAlignment{-1, -1});
        // Only a missing "alignment" is mirrored for right-to-left text, giving x = 1; an explicit
        // alignment is used as given.
        if (widget()->isRtl() && !c.has("alignment"))
            a.x = 1;
        m_item->setAlignment(a);
        const QString fit = c.getString("fit").toLower();
        // Matched case-insensitively; an absent or unknown "fit" means Loose.
        m_item->setFit(fit == QLatin1String("expand")        ? StackFit::Expand
                       : fit == QLatin1String("passthrough") ? StackFit::Passthrough
                                                             : StackFit::Loose);
        const QString clip = c.getString("clip_behavior").toLower();
        // Clips unless "clip_behavior" is exactly "none" in any letter case, so an absent value
        // also clips.
        m_item->setClip(clip != QLatin1String("none"));
        m_item->setLayoutChildren(asItems(buildWidgets("controls")));
    }

};

} // namespace

// Column is the flex line on the vertical axis; Row below is the same class on the horizontal
// axis.
std::unique_ptr<ControlView> createColumnControl(ControlWidget *widget)
{
    return std::make_unique<FlexControl>(widget, Axis::Vertical);
}

std::unique_ptr<ControlView> createRowControl(ControlWidget *widget)
{
    return std::make_unique<FlexControl>(widget, Axis::Horizontal);
}

std::unique_ptr<ControlView> createStackControl(ControlWidget *widget)
{
    return std::make_unique<StackControl>(widget);
}
