/*
 * Lays out children along one axis, either as a single flex line or as wrapping runs. AxisView
 * maps main and cross to width and height, so one routine serves both rows and columns.
 * performLayout may first tighten the cross axis to the children's intrinsic extent. It then picks
 * a line or wrap layout and mirrors the x positions for right-to-left. distributeSpace turns
 * leftover main-axis space into a leading gap and a per-gap addition for both modes.
 */
#include "layout/flex_layout.h"

#include <cmath>

namespace {

struct AxisView {
    bool horizontal;
    qreal main(QSizeF s) const { return horizontal ? s.width() : s.height(); }
    qreal cross(QSizeF s) const { return horizontal ? s.height() : s.width(); }
    QSizeF size(qreal main, qreal cross) const { return horizontal ? QSizeF(main, cross) : QSizeF(cross, main); }
    QPointF point(qreal main, qreal cross) const { return horizontal ? QPointF(main, cross) : QPointF(cross, main); }
    qreal maxMain(const LayoutConstraints &c) const { return horizontal ? c.maxWidth : c.maxHeight; }
    qreal minMain(const LayoutConstraints &c) const { return horizontal ? c.minWidth : c.minHeight; }
    qreal maxCross(const LayoutConstraints &c) const { return horizontal ? c.maxHeight : c.maxWidth; }
    qreal minCross(const LayoutConstraints &c) const { return horizontal ? c.minHeight : c.minWidth; }
    LayoutConstraints make(qreal minMain, qreal maxMain, qreal minCross, qreal maxCross) const
    {
        return horizontal ? LayoutConstraints{minMain, maxMain, minCross, maxCross}
                          : LayoutConstraints{minCross, maxCross, minMain, maxMain};
    }
};

} // namespace

// Example with 60 remaining and 3 children: SpaceBetween adds 30 between children; SpaceAround
// adds 20 between with 10 leading; SpaceEvenly adds 15 between with 15 leading.
void distributeSpace(MainAxisAlignment alignment, qreal remaining, int count, qreal *leading, qreal *between)
{
    *leading = 0;
    *between = 0;
    // Overflow is clamped to zero, so children never shift backwards before the start.
    remaining = std::max<qreal>(0, remaining);
    switch (alignment) {
    case MainAxisAlignment::Start:
        break;
    case MainAxisAlignment::End:
        *leading = remaining;
        break;
    case MainAxisAlignment::Center:
        *leading = remaining / 2;
        break;
    case MainAxisAlignment::SpaceBetween:
        *between = count > 1 ? remaining / (count - 1) : 0;
        break;
    case MainAxisAlignment::SpaceAround:
        *between = count > 0 ? remaining / count : 0;
        *leading = *between / 2;
        break;
    case MainAxisAlignment::SpaceEvenly:
        *between = count > 0 ? remaining / (count + 1) : 0;
        *leading = *between;
        break;
    }
}

FlexLayout::FlexLayout(QQuickItem *parent) : LayoutItem(parent) {}

void FlexLayout::setParams(const Params &params)
{
    if (params == m_params)
        return;
    m_params = params;
    markNeedsLayout();
}

QSizeF FlexLayout::performLayout(const LayoutConstraints &constraints)
{
    LayoutConstraints c = constraints;
    // Wrap ignores intrinsicCross. Each child is measured with an infinite main axis, and the
    // result is clamped into the constraints by tighten.
    if (m_params.intrinsicCross && !m_params.wrap) {
        // As wide (column) or tall (row) as the largest child's natural extent.
        const bool horizontal = m_params.direction == Axis::Horizontal;
        qreal extent = 0;
        for (LayoutItem *child : layoutChildren()) {
            extent = std::max(extent, horizontal ? child->intrinsicHeight(LayoutConstraints::kInfinity)
                                                 : child->intrinsicWidth(LayoutConstraints::kInfinity));
        }
        if (horizontal)
            c = c.tighten(std::nullopt, extent);
        else
            c = c.tighten(extent, std::nullopt);
    }
    const QSizeF size = m_params.wrap ? layoutWrap(c) : layoutLine(c);
    // Mirroring uses the final width and runs after either layout, for rows and columns alike.
    if (m_params.rtl)
        mirror(size.width());
    return size;
}

void FlexLayout::mirror(qreal width)
{
    // Example: a width of 300 and a child at x 20, 50 wide, moves the child to x 230.
    for (LayoutItem *child : layoutChildren())
        child->setX(width - child->x() - child->layoutSize().width());
}

QSizeF FlexLayout::layoutLine(const LayoutConstraints &c)
{
    const AxisView ax{m_params.direction == Axis::Horizontal};
    const QList<LayoutItem *> &children = layoutChildren();
    const int count = int(children.size());
    const qreal maxMain = ax.maxMain(c);
    // Flex factors only apply when the main axis is bounded.
    const bool canFlex = maxMain < LayoutConstraints::kInfinity;
    const qreal maxCross = ax.maxCross(c);
    // Stretch needs a bounded cross axis; stretched children then get min equal to max on the
    // cross axis.
    const bool stretch = m_params.crossAlignment == CrossAxisAlignment::Stretch && maxCross < LayoutConstraints::kInfinity;
    const qreal spacingTotal = count > 1 ? m_params.spacing * (count - 1) : 0;

    // Reset each pass, so hadUnboundedFlex reports only the latest layout.
    m_unboundedFlex = false;
    int totalFlex = 0;
    qreal allocated = 0;
    qreal crossSize = 0;
    QList<QSizeF> sizes(count);
    // First pass: children without flex get an unbounded main axis. Flex children are only counted
    // here.
    for (int i = 0; i < count; ++i) {
        LayoutItem *child = children[i];
        const int flex = m_params.hostsFlex ? child->parentData.flex : 0;
        if (flex > 0 && canFlex) {
            totalFlex += flex;
            continue;
        }
        if (flex > 0)
            m_unboundedFlex = true;
        const LayoutConstraints cc = ax.make(0, LayoutConstraints::kInfinity, stretch ? maxCross : 0, maxCross);
        sizes[i] = child->layout(cc);
        allocated += ax.main(sizes[i]);
        crossSize = std::max(crossSize, ax.cross(sizes[i]));
    }
    // Example: a maximum of 300, fixed children of 100, and spacing 10 across three gaps (30)
    // leave 170. With flex 1 and 2 the shares are 56.7 and 113.3. flexLoose lowers the minimum to
    // zero so a child may take less.
    if (totalFlex > 0) {
        const qreal free = std::max<qreal>(0, maxMain - allocated - spacingTotal);
        const qreal perFlex = free / totalFlex;
        for (int i = 0; i < count; ++i) {
            LayoutItem *child = children[i];
            const int flex = m_params.hostsFlex ? child->parentData.flex : 0;
            if (flex <= 0)
                continue;
            const qreal share = perFlex * flex;
            const LayoutConstraints cc = ax.make(child->parentData.flexLoose ? 0 : share, share,
                                              stretch ? maxCross : 0, maxCross);
            sizes[i] = child->layout(cc);
            allocated += ax.main(sizes[i]);
            crossSize = std::max(crossSize, ax.cross(sizes[i]));
        }
    }

    // The line fills a bounded main axis unless mainSizeMin asks for only the content's size.
    const qreal ideal = (!m_params.mainSizeMin && canFlex) ? maxMain : allocated + spacingTotal;
    const qreal mainSize = std::clamp(ideal, ax.minMain(c), std::max(ax.minMain(c), maxMain));
    if (stretch)
        crossSize = maxCross;
    crossSize = std::clamp(crossSize, ax.minCross(c), std::max(ax.minCross(c), maxCross));

    qreal leading = 0, between = 0;
    // The leftover can be negative when children overflow; distributeSpace clamps it.
    distributeSpace(m_params.mainAlignment, mainSize - allocated - spacingTotal, count, &leading, &between);
    qreal pos = leading;
    for (int i = 0; i < count; ++i) {
        qreal crossPos = 0;
        const qreal free = crossSize - ax.cross(sizes[i]);
        // Start and Stretch both leave the child at cross position 0.
        switch (m_params.crossAlignment) {
        case CrossAxisAlignment::End:
            crossPos = free;
            break;
        case CrossAxisAlignment::Center:
            crossPos = free / 2;
            break;
        default:
            break;
        }
        children[i]->setPosition(ax.point(pos, crossPos));
        pos += ax.main(sizes[i]) + m_params.spacing + between;
    }
    return ax.size(mainSize, crossSize);
}

QSizeF FlexLayout::layoutWrap(const LayoutConstraints &c)
{
    const AxisView ax{m_params.direction == Axis::Horizontal};
    const QList<LayoutItem *> &children = layoutChildren();
    const qreal maxMain = ax.maxMain(c);

    struct Run {
        int first = 0, count = 0;
        qreal main = 0, cross = 0;
    };
    QList<Run> runs;
    QList<QSizeF> sizes(children.size());
    Run run;
    for (int i = 0; i < children.size(); ++i) {
        // Each child may be at most maxMain long and is unbounded across.
        sizes[i] = children[i]->layout(ax.make(0, maxMain, 0, LayoutConstraints::kInfinity));
        const qreal m = ax.main(sizes[i]);
        // The 1e-6 tolerance absorbs rounding. Because of the count check, a child longer than
        // maxMain still starts its own run.
        if (run.count > 0 && run.main + m_params.spacing + m > maxMain + 1e-6) {
            runs.append(run);
            run = Run{i, 0, 0, 0};
        }
        run.main += (run.count > 0 ? m_params.spacing : 0) + m;
        run.cross = std::max(run.cross, ax.cross(sizes[i]));
        ++run.count;
    }
    if (run.count > 0)
        runs.append(run);

    // The widest run sets the main extent; run cross sizes plus runSpacing set the cross extent.
    qreal mainExtent = 0, crossExtent = 0;
    for (const Run &r : std::as_const(runs)) {
        mainExtent = std::max(mainExtent, r.main);
        crossExtent += r.cross;
    }
    if (runs.size() > 1)
        crossExtent += m_params.runSpacing * (runs.size() - 1);
    const QSizeF size = c.constrain(ax.size(mainExtent, crossExtent));
    const qreal containerMain = ax.main(size), containerCross = ax.cross(size);

    qreal runLeading = 0, runBetween = 0;
    // Runs are spread across the leftover cross space by runAlignment. Each run is then spread
    // along the main axis by mainAlignment.
    distributeSpace(m_params.runAlignment, containerCross - crossExtent, int(runs.size()), &runLeading, &runBetween);
    qreal crossPos = runLeading;
    for (const Run &r : std::as_const(runs)) {
        qreal leading = 0, between = 0;
        distributeSpace(m_params.mainAlignment, containerMain - r.main, r.count, &leading, &between);
        qreal pos = leading;
        for (int i = r.first; i < r.first + r.count; ++i) {
            const qreal free = r.cross - ax.cross(sizes[i]);
            qreal offset = 0;
            if (m_params.crossAlignment == CrossAxisAlignment::End)
                offset = free;
            else if (m_params.crossAlignment == CrossAxisAlignment::Center)
                offset = free / 2;
            children[i]->setPosition(ax.point(pos, crossPos + offset));
            pos += ax.main(sizes[i]) + m_params.spacing + between;
        }
        // Advances to the next run past its cross size, the run spacing and any distributed gap.
        crossPos += r.cross + m_params.runSpacing + runBetween;
    }
    return size;
}
