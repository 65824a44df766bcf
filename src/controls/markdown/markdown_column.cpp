#include "controls/markdown/markdown_column.h"

#include "layout/viewport.h"

#include <QQuickWindow>
#include <QTimer>

#include <cmath>

namespace {
// Blocks this far outside the view are made as well, from the second frame on (the first one
// shows only what is in view).
constexpr qreal kCacheExtent = 400;
}

MarkdownColumn::MarkdownColumn(QQuickItem *parent) : LayoutItem(parent) {}

MarkdownColumn::~MarkdownColumn()
{
    m_ancestors.stop();
    releaseAll();
}

void MarkdownColumn::releaseIf(const std::function<bool(int, LayoutItem *)> &drop)
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (drop(it.key(), it.value())) {
            const int index = it.key();
            LayoutItem *item = it.value();
            it = m_items.erase(it);
            m_blocks.release(index, item);
        } else {
            ++it;
        }
    }
}

void MarkdownColumn::setBlocks(Blocks blocks, int unchanged)
{
    releaseIf([&](int index, LayoutItem *) { return index >= unchanged || index >= blocks.count; });
    m_blocks = std::move(blocks);
    if (unchanged <= 0)
        m_extent = 0; // a new document: its first screen first
    m_heights.resize(m_blocks.count);
    for (int i = std::max(0, unchanged); i < m_blocks.count; ++i)
        m_heights[i] = -1;
    markNeedsLayout();
}

void MarkdownColumn::releaseAll()
{
    releaseIf([](int, LayoutItem *) { return true; });
}

void MarkdownColumn::setSizing(bool stretch, bool shrinkWrap, bool rtl)
{
    if (stretch == m_stretch && shrinkWrap == m_shrinkWrap && rtl == m_rtl)
        return;
    m_stretch = stretch;
    m_shrinkWrap = shrinkWrap;
    m_rtl = rtl;
    markNeedsLayout();
}

LayoutConstraints MarkdownColumn::childConstraints() const
{
    LayoutConstraints c = LayoutConstraints::loose({m_width, LayoutConstraints::kInfinity});
    if (m_stretch && std::isfinite(m_width))
        c.minWidth = m_width;
    return c;
}

QSizeF MarkdownColumn::performLayout(const LayoutConstraints &c)
{
    const qreal width = c.maxWidth;
    if (width != m_width) {
        // Heights measured at another width no longer hold.
        m_width = width;
        m_heights.fill(-1);
    }
    const LayoutConstraints child = childConstraints();
    qreal widest = 0;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const QSizeF s = it.value()->layout(child);
        m_heights[it.key()] = s.height();
        widest = std::max(widest, s.width());
    }
    m_tops.resize(m_blocks.count);
    qreal y = 0;
    for (int i = 0; i < m_blocks.count; ++i) {
        if (m_heights[i] < 0)
            m_heights[i] = m_blocks.estimate ? m_blocks.estimate(i, m_width) : 0;
        m_tops[i] = y;
        y += m_heights[i];
    }
    // Blocks without items may be as wide as the room: only a column that shows all of its
    // blocks can be narrower.
    if (m_items.size() < m_blocks.count && std::isfinite(m_width))
        widest = m_width;
    const qreal outerWidth = c.constrainWidth(widest);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        LayoutItem *item = it.value();
        item->setPosition({m_rtl ? outerWidth - item->width() : 0, m_tops[it.key()]});
    }
    polish();
    const qreal height = m_shrinkWrap || !c.hasBoundedHeight() ? y : std::max(y, c.maxHeight);
    return c.constrain({outerWidth, height});
}

void MarkdownColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    LayoutItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.topLeft() != oldGeometry.topLeft())
        polish();
}

void MarkdownColumn::itemChange(ItemChange change, const ItemChangeData &data)
{
    LayoutItem::itemChange(change, data);
    // Scrolling moves an ancestor (a scroll area's content): every move brings other blocks into view.
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        m_ancestors.watch(this, [this] { polish(); });
}

void MarkdownColumn::updatePolish()
{
    LayoutItem::updatePolish();
    if (hasLayout())
        realizeVisible();
}

// A block that holds the focus (a selection being made, a caret) keeps its item out of view.
bool MarkdownColumn::holdsFocus(LayoutItem *item) const
{
    QQuickItem *focus = window() ? window()->activeFocusItem() : nullptr;
    return focus && (focus == item || item->isAncestorOf(focus));
}

void MarkdownColumn::realizeVisible()
{
    if (m_realizing || !m_blocks.realize || !window() || m_tops.size() != m_blocks.count)
        return;
    m_realizing = true;
    // The part of the column that can be seen, widened by the cache extent.
    const QRectF view = viewport::visibleRect(this);
    if (m_extent == 0 && !m_widening) {
        m_widening = true;
        QTimer::singleShot(0, this, [this] {
            m_widening = false;
            m_extent = kCacheExtent;
            polish();
        });
    }
    const qreal top = view.top() - m_extent, bottom = view.bottom() + m_extent;
    auto inView = [&](int i) { return !view.isEmpty() && m_tops[i] < bottom && m_tops[i] + m_heights[i] > top; };
    releaseIf([&](int index, LayoutItem *item) { return !inView(index) && !holdsFocus(item); });
    bool added = false;
    // The first block in view, then on while blocks still start above the bottom.
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top);
    for (int i = std::max(0, int(first - m_tops.cbegin()) - 1); i < m_blocks.count && m_tops[i] < bottom; ++i) {
        if (m_items.contains(i) || !inView(i))
            continue;
        if (LayoutItem *item = m_blocks.realize(i)) {
            item->setParentItem(this);
            m_items.insert(i, item);
            const QSizeF s = item->layout(childConstraints());
            item->setPosition({m_rtl ? width() - s.width() : 0, m_tops[i]});
            added = true;
        }
    }
    m_realizing = false;
    // Measured blocks move the ones below them.
    if (added)
        markNeedsLayout();
}
