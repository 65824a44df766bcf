/*
 * Implements a list or grid that scrolls along one axis and keeps views only for entries in or
 * near the visible range. Positions are counted in units: one entry for a list, one run of tiles
 * for a grid. A unit's extent is either one fixed extent for all units, or a measured extent kept
 * per entry id and summed in a Fenwick tree, with the mean of the measured extents standing in for
 * unmeasured entries. fill() is the central pass. It picks the units within the cache range, takes
 * views from the active set or from per-type parking pools, and lays them out. It corrects the
 * scroll offset when new measurements move the first visible unit, parks the views no longer used,
 * then positions the placed views, emitting entryPlaced for each and placementDone at the end.
 * While an entry is dragged, its neighbours shift to open a gap at the insertion index, and
 * endDrag returns that index.
 */
#include "controls/lists/virtual_list.h"

#include "framework/control_widget.h"
#include "framework/error_control.h"

#include <QSet>

#include <cmath>

namespace {

// release() retires a view once its type's pool already holds this many.
constexpr int kParkedPerType = 48; // views kept for reuse per item type

} // namespace

// The owner's context creates every child view, and the owner is their parent widget. The list
// starts vertical until setAxis is called.
VirtualList::VirtualList(ControlWidget *owner, QQuickItem *parent) : ScrollArea(Axis::Vertical, parent), m_owner(owner) {}

VirtualList::~VirtualList()
{
    // Active views, parked views and the hidden prototype are all retired.
    for (ControlWidget *w : std::as_const(m_active))
        w->retire();
    for (const auto &pool : std::as_const(m_parked)) {
        for (ControlWidget *w : pool)
            w->retire();
    }
    if (m_prototype)
        m_prototype->retire();
}

void VirtualList::setParams(const Params &params)
{
    // Equal params cost nothing.
    if (params == m_params)
        return;
    const bool extentRules = params.grid != m_params.grid || params.itemExtent != m_params.itemExtent
                             || params.prototype != m_params.prototype;
    m_params = params;
    if (extentRules)
        m_itemCross = -1; // measure again
    markNeedsLayout();
}

void VirtualList::setEntries(const QList<ControlPtr> &entries)
{
    m_entries = entries;
    // Measurements are kept by entry id, so reordered entries keep their extents; only the tree is
    // rebuilt, in linear time.
    rebuildTree();
    markNeedsLayout();
}

void VirtualList::setPrototype(const ControlPtr &prototype)
{
    // The same prototype pointer leaves the hidden widget untouched.
    if (prototype == m_prototypeControl)
        return;
    m_prototypeControl = prototype;
    if (m_prototype) {
        m_prototype->retire();
        m_prototype = nullptr;
    }
    if (prototype) {
        // Laid out for its extent, never shown.
        m_prototype = new ControlWidget(prototype, m_owner->context(), m_owner);
        m_prototype->setParentItem(this);
        m_prototype->setVisible(false);
    }
    markNeedsLayout();
}

void VirtualList::setUnboundedHeightError(const QString &title, const QString &details)
{
    // A non-empty title is what turns on the error branch in performLayout.
    m_errorTitle = title;
    m_errorDetails = details;
}

ControlWidget *VirtualList::widgetAt(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    // Only currently placed entries have a widget; any other entry gives null.
    return m_active.value(m_entries[index]->id());
}

int VirtualList::indexOf(const ControlWidget *widget) const
{
    if (!widget)
        return -1;
    const qint64 id = widget->control()->id();
    // The widget must be the active view for its control's id, so parked views and the prototype
    // give -1. With a repeated control, the first matching entry index is returned.
    if (m_active.value(id) != widget)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->id() == id)
            return i;
    }
    return -1;
}

// ---- extents

qreal VirtualList::padMainStart() const { return isVertical() ? m_params.padding.top() : m_params.padding.left(); }
qreal VirtualList::padMainEnd() const { return isVertical() ? m_params.padding.bottom() : m_params.padding.right(); }
qreal VirtualList::padCrossStart() const { return isVertical() ? m_params.padding.left() : m_params.padding.top(); }
qreal VirtualList::padCrossEnd() const { return isVertical() ? m_params.padding.right() : m_params.padding.bottom(); }

int VirtualList::perRun() const
{
    // Every list run holds exactly one entry.
    if (!m_params.grid)
        return 1;
    if (m_params.maxCrossExtent && *m_params.maxCrossExtent > 0) {
        const qreal room = m_crossExtent - padCrossStart() - padCrossEnd();
        // For example, a room of 500 with a maximum extent of 150 and a run spacing of 10 gives
        // ceil(500/160) = 4 tiles per run. With an unbounded cross axis the room is negative,
        // which gives 1.
        return std::max(1, int(std::ceil(room / (*m_params.maxCrossExtent + m_params.runSpacing))));
    }
    return std::max(1, m_params.runs);
}

int VirtualList::unitCount() const
{
    const int n = int(m_entries.size());
    const int per = perRun();
    // Rounds up, so 10 entries with 4 per run make 3 units; no entries make 0 units.
    return (n + per - 1) / per;
}

qreal VirtualList::unitExtent(int unit) const
{
    if (m_fixed)
        return *m_fixed;
    // Used when no fixed extent is set; an entry not yet measured counts at the current estimate.
    return m_measured.value(m_entries[unit]->id(), m_estimate);
}

qreal VirtualList::unitStart(int unit) const
{
    qreal before;
    if (m_fixed) {
        before = unit * *m_fixed;
    } else {
        double sum = 0;
        int count = 0;
        // A Fenwick prefix query over the units before this one, giving the sum and the count of
        // the measured ones. For example, for unit 3 with units 0 and 2 measured at 40 and 60 and
        // an estimate of 50, before is 100 + 1 × 50 = 150.
        for (int i = unit; i > 0; i -= i & -i) {
            sum += m_fenSum[i];
            count += m_fenCount[i];
        }
        before = sum + (unit - count) * m_estimate;
    }
    // Adds the main-start padding and one spacing for each earlier unit.
    return padMainStart() + before + unit * m_params.spacing;
}

int VirtualList::unitAt(qreal offset) const
{
    // Finds the last unit whose start is at or before the offset. Offsets before the first unit
    // give 0, and so does an empty list.
    int lo = 0, hi = unitCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (unitStart(mid) <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    return std::max(0, lo);
}

qreal VirtualList::contentExtent() const
{
    const int units = unitCount();
    // Unmeasured units count at the estimate, the same rule unitStart uses.
    const qreal items = m_fixed ? units * *m_fixed : m_measuredSum + (units - m_measuredCount) * m_estimate;
    // Spacing comes only between units, so there is none for one unit or for none.
    return padMainStart() + items + std::max(0, units - 1) * m_params.spacing + padMainEnd();
}

void VirtualList::rebuildTree()
{
    const int n = int(m_entries.size());
    // Both arrays are 1-based, with slot i+1 for entry i, and start at 0.
    m_fenSum.assign(n + 1, 0);
    m_fenCount.assign(n + 1, 0);
    m_measuredSum = 0;
    m_measuredCount = 0;
    // With no measurements the zeroed tree is already correct.
    if (m_measured.isEmpty())
        return;
    for (int i = 0; i < n; ++i) {
        const auto it = m_measured.constFind(m_entries[i]->id());
        // Measurements of ids no longer listed stay in m_measured but are not counted.
        if (it == m_measured.cend())
            continue;
        m_fenSum[i + 1] = *it;
        m_fenCount[i + 1] = 1;
        m_measuredSum += *it;
        ++m_measuredCount;
    }
    // Each node adds its value into its parent, at index i + (i & -i), which fills the tree
    // without a query per entry.
    for (int i = 1; i <= n; ++i) { // linear construction
        const int j = i + (i & -i);
        if (j <= n) {
            m_fenSum[j] += m_fenSum[i];
            m_fenCount[j] += m_fenCount[i];
        }
    }
}

void VirtualList::measure(int index, qreal extent)
{
    const qint64 id = m_entries[index]->id();
    const auto it = m_measured.find(id);
    double add = extent;
    int count = 1;
    if (it != m_measured.end()) {
        // A change below 1e-6 is ignored, so laying out the same view again does no work.
        if (std::abs(*it - extent) < 1e-6)
            return;
        // A known id adds only the difference and no count; a new id adds its full extent and a
        // count of 1.
        add = extent - *it;
        count = 0;
        *it = extent;
    } else {
        m_measured.insert(id, extent);
    }
    const int n = int(m_entries.size());
    // The Fenwick update walks up through the nodes that cover this entry.
    for (int i = index + 1; i <= n; i += i & -i) {
        m_fenSum[i] += add;
        m_fenCount[i] += count;
    }
    m_measuredSum += add;
    m_measuredCount += count;
    if (m_measuredCount > 0)
        m_estimate = m_measuredSum / m_measuredCount;
}

LayoutConstraints VirtualList::itemConstraints() const
{
    const qreal cross = m_itemCross;
    LayoutConstraints c;
    if (m_params.grid) {
        const int per = perRun();
        // A grid tile is tight on both axes: its share of the cross extent after the run gaps, by
        // the fixed main extent.
        const qreal tile = std::max<qreal>(0, (cross - (per - 1) * m_params.runSpacing) / per);
        const qreal main = m_fixed.value_or(0);
        return isVertical() ? LayoutConstraints::tight({tile, main}) : LayoutConstraints::tight({main, tile});
    }
    // Without a fixed extent, an item chooses its main extent freely and is measured afterwards.
    // An unknown cross extent (-1) leaves the cross axis unbounded.
    const qreal minMain = m_fixed.value_or(0);
    const qreal maxMain = m_fixed.value_or(LayoutConstraints::kInfinity);
    const qreal minCross = cross >= 0 ? cross : 0;
    const qreal maxCross = cross >= 0 ? cross : LayoutConstraints::kInfinity;
    return isVertical() ? LayoutConstraints{minCross, maxCross, minMain, maxMain}
                        : LayoutConstraints{minMain, maxMain, minCross, maxCross};
}

// ---- layout

QSizeF VirtualList::performLayout(const LayoutConstraints &c)
{
    const bool mainBounded = isVertical() ? c.hasBoundedHeight() : c.hasBoundedWidth();
    const bool crossBounded = isVertical() ? c.hasBoundedWidth() : c.hasBoundedHeight();
    // A horizontal list given unbounded height shows only the error control. The error control is
    // made once, kept as a child, and reused, and every active view is released.
    if (!isVertical() && !c.hasBoundedHeight() && !m_errorTitle.isEmpty()) {
        for (ControlWidget *w : std::as_const(m_active))
            release(w);
        m_active.clear();
        if (!m_error) {
            m_error = createErrorControl(m_owner->context(), m_errorTitle, m_errorDetails);
            m_error->setParent(this);
        }
        m_error->setParentItem(this);
        m_error->setVisible(true);
        const QSizeF size = m_error->layout(c.loosen());
        m_error->setPosition({0, 0});
        setExtents(0, 0);
        return c.constrain(size);
    }
    hideError();

    // With an unbounded main axis, the list takes the size of its content, and fill lays out every
    // entry.
    m_shrinkWrap = !mainBounded;
    m_crossExtent = crossBounded ? (isVertical() ? c.maxWidth : c.maxHeight) : -1;
    // For example, a width of 400 with 8 of padding on each side and a trailing room of 40 leaves
    // 344 for each list item. Grids do not reserve the trailing room.
    const qreal itemCross = m_crossExtent < 0 ? -1
                                              : std::max<qreal>(0, m_crossExtent - padCrossStart() - padCrossEnd()
                                                                       - (m_params.grid ? 0 : m_params.trailingRoom));
    if (itemCross != m_itemCross) {
        m_itemCross = itemCross;
        // A changed cross extent invalidates every measurement, since each one was taken at the
        // old width.
        m_measured.clear(); // items are measured at a width
        rebuildTree();
    }

    m_fixed.reset();
    if (m_params.grid) {
        const int per = perRun();
        const qreal tile = std::max<qreal>(0, (std::max<qreal>(0, itemCross) - (per - 1) * m_params.runSpacing) / per);
        // For example, a cross extent of 420 with 4 runs and a run spacing of 10 gives a tile of
        // (420 - 30)/4 = 97.5. An aspect ratio of 1.5 then makes each run 65 along the main axis.
        m_fixed = m_params.aspectRatio > 0 ? tile / m_params.aspectRatio : tile;
    } else if (m_params.spacing <= 0 && m_params.itemExtent) {
        m_fixed = std::max<qreal>(0, *m_params.itemExtent);
    } else if (m_params.spacing <= 0 && m_params.prototype && m_prototype) {
        m_fixed = mainOf(m_prototype->layout(itemConstraints()));
    }

    // Starts at 0 when the main axis is unbounded; fill sets it to the content extent.
    m_viewportMain = mainBounded ? (isVertical() ? c.maxHeight : c.maxWidth) : 0;
    QSizeF size = c.biggest();
    if (!crossBounded) {
        if (isVertical())
            size.setWidth(c.minWidth);
        else
            size.setHeight(c.minHeight);
    }
    if (mainBounded) {
        m_applyingGeometry = true;
        // The size is set before fill, because placeDividers reads width() and height() for the
        // divider length.
        setSize(size);
        m_applyingGeometry = false;
    }
    fill();
    if (m_shrinkWrap) {
        // In shrink-wrap mode the main size becomes the content extent that fill stored in
        // m_viewportMain, within the constraints.
        if (isVertical())
            size.setHeight(c.constrainHeight(m_viewportMain));
        else
            size.setWidth(c.constrainWidth(m_viewportMain));
    }
    if (!crossBounded) {
        // Across an unbounded axis: as wide as the widest item shown.
        qreal widest = 0;
        for (ControlWidget *w : std::as_const(m_active))
            widest = std::max(widest, crossOf(w->size()));
        // The trailing room is added back, so the default drag handles still fit beside the widest
        // item.
        widest += padCrossStart() + padCrossEnd() + m_params.trailingRoom;
        if (isVertical())
            size.setWidth(c.constrainWidth(widest));
        else
            size.setHeight(c.constrainHeight(widest));
    }
    m_applyingGeometry = true;
    setSize(size);
    m_applyingGeometry = false;
    layoutBar();
    return size;
}

void VirtualList::applyPixels()
{
    // Skipped while a fill is running, before the first layout, and while the error is shown.
    if (!m_filling && hasLayout() && !m_error)
        fill();
}

void VirtualList::hideError()
{
    if (m_error && m_error->isVisible()) {
        m_error->setVisible(false);
        // The error control is taken out of the scene but kept for reuse.
        m_error->setParentItem(nullptr);
    }
}

ControlWidget *VirtualList::acquire(const ControlPtr &control)
{
    // Parked views are pooled by control type, so a view is reused only for a control of the same
    // type.
    QList<ControlWidget *> &pool = m_parked[control->type()];
    ControlWidget *w;
    if (!pool.isEmpty()) {
        w = pool.takeLast();
        // A reused view is rebound to the new control and shown again.
        w->setControl(control);
        w->setVisible(true);
    } else {
        w = new ControlWidget(control, m_owner->context(), m_owner);
        w->setParentItem(this);
    }
    return w;
}

void VirtualList::release(ControlWidget *widget)
{
    // The z is reset, so a view parked while it was dragged does not come back above its
    // neighbours.
    widget->setZ(0);
    QList<ControlWidget *> &pool = m_parked[widget->control()->type()];
    if (pool.size() < kParkedPerType) {
        widget->setControl(nullptr); // parked: hidden, not listening
        pool.append(widget);
    } else {
        // Once the pool is full, the view is retired instead of kept.
        widget->retire();
    }
}

void VirtualList::fill()
{
    // Guards against re-entry, for example from the scroll correction made inside the pass.
    if (m_filling)
        return;
    m_filling = true;
    const int units = unitCount();
    const int per = perRun();
    const int n = int(m_entries.size());
    // The anchor shift pushes the content by a share of the viewport; it is 0 when
    // shrink-wrapping.
    const qreal shift = m_shrinkWrap ? 0 : m_params.anchor * m_viewportMain;
    // When shrink-wrapping, or when building on demand is off, every entry is laid out.
    const bool all = m_shrinkWrap || !m_params.onDemand;
    const LayoutConstraints itemC = itemConstraints();

    QHash<qint64, ControlWidget *> next;
    QList<QPair<int, ControlWidget *>> placed;
    for (int pass = 0; pass < 3; ++pass) {
        next.reserve(m_active.size() + 8);
        placed.clear();
        const qreal top = pixels() - shift;
        const qreal from = all ? -LayoutConstraints::kInfinity : top - m_params.cacheExtent;
        const qreal to = all ? LayoutConstraints::kInfinity : top + m_viewportMain + m_params.cacheExtent;
        // The first visible unit and its start are kept as the anchor before this pass measures
        // anything.
        const int anchorUnit = units > 0 ? unitAt(std::max<qreal>(0, top)) : 0;
        const qreal anchorBefore = units > 0 ? unitStart(anchorUnit) : 0;
        for (int u = units > 0 ? unitAt(std::max<qreal>(0, from)) : 0; u < units && unitStart(u) < to; ++u) {
            for (int i = u * per; i < std::min(n, (u + 1) * per); ++i) {
                const ControlPtr &control = m_entries[i];
                const qint64 id = control->id();
                // Each control id gets only one view; its later repeats are skipped.
                if (next.contains(id))
                    continue; // the same control twice: shown once
                // The view already showing this id is preferred. A new ControlPtr with the same id
                // is bound to that view.
                ControlWidget *w = m_active.take(id);
                if (!w)
                    w = acquire(control);
                else if (w->control() != control)
                    w->setControl(control);
                next.insert(id, w);
                placed.append({i, w});
                const QSizeF s = w->layout(itemC);
                if (!m_fixed)
                    measure(i, mainOf(s));
            }
        }
        // Widgets not reached in this pass wait in m_active for the next one.
        for (auto it = next.cbegin(); it != next.cend(); ++it)
            m_active.insert(it.key(), it.value());
        next.clear();
        // With fixed extents, shrink-wrapping or no units, measuring cannot move the anchor, so
        // one pass is enough.
        if (m_fixed || m_shrinkWrap || units == 0)
            break;
        const qreal moved = unitStart(anchorUnit) - anchorBefore;
        // If the anchor unit's start moved, the scroll offset moves with it, and the pass runs
        // again, at most three times. For example, if unit 10 started at 500 while units 8 and 9
        // were estimated at 50 and both measure 80, it now starts at 560, and pixels grows by 60.
        if (std::abs(moved) < 0.5)
            break;
        correctPixels(std::max<qreal>(0, pixels() + moved)); // keep what the user sees in place
    }
    // Views of entries outside the range (or no longer listed) are parked.
    QSet<qint64> shown;
    shown.reserve(placed.size());
    for (const auto &[i, w] : std::as_const(placed))
        shown.insert(m_entries[i]->id());
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!shown.contains(it.key())) {
            release(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }

    const qreal content = contentExtent();
    // In shrink-wrap mode the viewport equals the content, so the list never scrolls.
    if (m_shrinkWrap)
        m_viewportMain = content;
    // The anchor shift is included. For example, content of 2000, a viewport of 600 and an anchor
    // of 0.5 give a shift of 300 and a first value of 1700.
    setExtents(content + shift - m_viewportMain, m_viewportMain);

    // In a grid, each tile steps across by its tile width plus the run spacing.
    const qreal tileCross = m_params.grid ? crossOf(itemC.biggest()) : 0;
    int firstUnit = units, lastUnit = -1;
    for (const auto &[i, w] : std::as_const(placed)) {
        const int u = i / per;
        firstUnit = std::min(firstUnit, u);
        lastUnit = std::max(lastUnit, u);
        const qreal extent = mainOf(w->size());
        // The dragged entry follows the pointer, less its grab offset. The others take their
        // laid-out place plus any gap shift.
        qreal main = shift + unitStart(u) - pixels() + dragShift(i);
        if (i == m_dragIndex)
            main = m_dragMain - m_dragGrab;
        // In reverse the position is mirrored within the viewport; for example, a viewport of 600,
        // main 100 and extent 50 give 450. The dragged entry is not mirrored, since its position
        // already comes from the pointer on screen.
        if (isReverse() && i != m_dragIndex)
            main = m_viewportMain - main - extent;
        const qreal cross = padCrossStart() + (i % per) * (tileCross + m_params.runSpacing);
        const QPointF pos = isVertical() ? QPointF(cross, main) : QPointF(main, cross);
        w->setPosition(pos);
        w->setZ(i == m_dragIndex ? 1 : 0);
        emit entryPlaced(i, w, QRectF(pos, w->size()));
    }
    // Dividers are drawn only between the units placed in this pass.
    placeDividers(firstUnit, lastUnit);
    emit placementDone();
    m_filling = false;
}

void VirtualList::placeDividers(int firstUnit, int lastUnit)
{
    // Dividers appear only in lists with spacing and a nonzero thickness. They are hidden during a
    // drag, while the entries shift.
    const bool lines = !m_params.grid && m_params.spacing > 0 && m_params.dividerThickness != 0;
    const int units = unitCount();
    int used = 0;
    if (lines && !isDragging()) {
        const qreal shift = m_params.anchor * m_viewportMain;
        const qreal thickness = std::abs(m_params.dividerThickness);
        const qreal crossStart = padCrossStart();
        const qreal crossLength = std::max<qreal>(0, (isVertical() ? width() : height()) - crossStart - padCrossEnd());
        // The last unit gets no divider after it.
        for (int u = firstUnit; u <= lastUnit && u + 1 < units; ++u) {
            // The divider is centred in the gap. For example, a unit at 100 with extent 50,
            // spacing 10 and thickness 2 puts the divider at 154, before the scroll offset is
            // subtracted.
            qreal main = shift + unitStart(u) + unitExtent(u) + (m_params.spacing - thickness) / 2 - pixels();
            if (isReverse())
                main = m_viewportMain - main - thickness;
            // Divider visuals are made only when more are needed, reused across passes, and any
            // left over are hidden below.
            if (used == m_dividers.size())
                m_dividers.append(m_owner->context()->createVisual(QStringLiteral("ListDivider"), this,
                                                                   {{"color", m_params.dividerColor}}));
            QQuickItem *d = m_dividers[used++];
            d->setProperty("color", m_params.dividerColor);
            d->setVisible(true);
            if (isVertical()) {
                d->setPosition({crossStart, main});
                d->setSize({crossLength, thickness});
            } else {
                d->setPosition({main, crossStart});
                d->setSize({thickness, crossLength});
            }
        }
    }
    for (int i = used; i < m_dividers.size(); ++i)
        m_dividers[i]->setVisible(false);
}

// ---- dragging

qreal VirtualList::dragShift(int index) const
{
    // The entries between the dragged one and the insertion slot move by the dragged extent plus
    // one spacing, which opens the gap. For example, dragging 2 with the slot at 5 moves 3 and 4
    // back. Dragging 5 with the slot at 2 moves 2, 3 and 4 forward.
    if (m_dragIndex < 0 || index == m_dragIndex || m_insertIndex < 0)
        return 0;
    const qreal room = unitExtent(m_dragIndex) + m_params.spacing;
    if (m_dragIndex < index && index < m_insertIndex)
        return -room;
    if (m_insertIndex <= index && index < m_dragIndex)
        return room;
    return 0;
}

void VirtualList::beginDrag(int index, qreal pointerMain)
{
    ControlWidget *w = widgetAt(index);
    // Grids and entries that are not placed cannot be dragged.
    if (!w || m_params.grid)
        return;
    m_dragIndex = index;
    m_insertIndex = index;
    const qreal start = isVertical() ? w->y() : w->x();
    // The grab offset keeps the item from jumping to the pointer when the drag starts.
    m_dragGrab = pointerMain - start;
    m_dragMain = pointerMain;
    fill();
}

void VirtualList::dragTo(qreal pointerMain)
{
    if (m_dragIndex < 0)
        return;
    m_dragMain = pointerMain;
    const int d = m_dragIndex;
    const qreal extent = unitExtent(d);
    const qreal shift = m_params.anchor * m_viewportMain;
    const qreal screenStart = pointerMain - m_dragGrab;
    // The dragged item's screen start is turned back into a content position: un-mirrored in
    // reverse, with the scroll offset added and the anchor shift removed.
    const qreal contentStart = isReverse() ? m_viewportMain - screenStart - extent : screenStart;
    const qreal center = contentStart + extent / 2 + pixels() - shift;
    const int first = m_dragFirst;
    // With no range end set, the range runs to the last entry.
    const int last = m_dragLast >= 0 ? m_dragLast : int(m_entries.size()) - 1;
    auto mid = [this](int i) { return unitStart(i) + unitExtent(i) / 2; };
    // Entries of the draggable range whose middle lies before the dragged one's middle.
    int lo = first, hi = last + 1;
    // The middles of the entries increase with their index, so a binary search counts the entries
    // in the range whose middle lies before the dragged centre.
    while (lo < hi) {
        const int m = (lo + hi) / 2;
        if (mid(m) < center)
            lo = m + 1;
        else
            hi = m;
    }
    int before = lo - first;
    // The dragged entry itself is not counted among the entries before it.
    if (mid(d) < center)
        --before;
    const int k = first + before;
    // Turns the count into a slot counted before removal. For example, with first 0, dragged 1,
    // middles 25, 75, 125 and 175, and a centre of 140, lo is 3 and before is 2. Since k = 2 is
    // after d, the slot is 3, after entry 2.
    m_insertIndex = std::clamp(k <= d ? k : k + 1, first, last + 1);
    fill();
}

int VirtualList::endDrag()
{
    const int insert = m_insertIndex;
    m_dragIndex = -1;
    m_insertIndex = -1;
    // The list refills with no gap and the dragged item back in its old place. The caller reorders
    // the entries with the returned slot.
    fill();
    return insert;
}
