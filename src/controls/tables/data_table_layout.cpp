/*
 * Lays out a data table as a heading row plus data rows of one shared height, and makes only the
 * rows near the visible area. DataTableLayout takes column widths from the natural widths in the
 * metrics and from the cells of rows made so far. From these it computes column x positions and
 * the row height, and hands them to each DataRowItem as Columns; each row then places its leading
 * part, cells and tap areas. Rows come from the realize callback given to setRows and go back
 * through the release callback. Polishing after layout and after moves drives realizeVisible.
 */
#include "controls/tables/data_table_layout.h"

#include <QQuickWindow>

#include <cmath>

namespace {
constexpr qreal kCacheExtent = 250; // rows this far outside the view are made as well
}

void DataRowItem::setParts(LayoutItem *leading, const QList<LayoutItem *> &cells)
{
    m_leading = leading;
    m_cells = cells;
    // The leading part, possibly null, goes first in the layout children, while m_cells keeps the
    // cells alone, so that index i matches column i in performLayout.
    QList<LayoutItem *> all{leading};
    all += cells;
    setLayoutChildren(all);
    markNeedsLayout();
}

void DataRowItem::setColumns(const Columns &columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    markNeedsLayout();
}

void DataRowItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    LayoutItem::geometryChange(newGeometry, oldGeometry);
    if (m_surface)
        m_surface->setSize(newGeometry.size());
}

QSizeF DataRowItem::performLayout(const LayoutConstraints &c)
{
    const QSizeF size = c.biggest();
    const Columns &k = m_columns;
    if (m_leading) {
        const QSizeF s = m_leading->layout(LayoutConstraints::loose({k.leadingWidth, size.height()}));
        m_leading->setPosition({(k.leadingWidth - s.width()) / 2, (size.height() - s.height()) / 2});
    }
    for (qsizetype i = 0; i < m_cells.size() && i < k.widths.size(); ++i) {
        if (LayoutItem *cell = m_cells[i]) {
            const QSizeF s = cell->layout(LayoutConstraints::loose({k.widths[i], size.height()}));
            const qreal free = k.widths[i] - s.width();
            // Alignment −1 puts the cell at the column's start, 0 centres it and 1 puts it at the
            // end. For example, width 100, cell 60 and align 1 give free 40 and an offset of
            // 40·(1+1)/2 = 40.
            cell->setPosition({k.x[i] + free * (k.align.value(i, -1) + 1) / 2, (size.height() - s.height()) / 2});
        }
        if (QQuickItem *area = m_areas.value(i)) {
            // Each tap area reaches half the column spacing into the gaps on both sides, so
            // neighbouring areas meet. For example, x 80, width 100 and spacing 56 give an area
            // from 52 to 208.
            area->setPosition({k.x[i] - k.spacing / 2, 0});
            area->setSize({k.widths[i] + k.spacing, size.height()});
        }
    }
    return size;
}

void DataRowItem::setSurface(QQuickItem *surface)
{
    delete m_surface;
    m_surface = surface;
    if (surface) {
        surface->setParentItem(this);
        // z −1 keeps the surface under the cells; setCellAreas puts the tap areas at z 1, above
        // them.
        surface->setZ(-1);
        surface->setSize(size());
    }
}

void DataRowItem::setCellAreas(const QList<QQuickItem *> &areas)
{
    // Later: an area may be in the middle of reporting the tap that rebuilds the table.
    for (QQuickItem *area : std::as_const(m_areas))
        if (area && !areas.contains(area)) {
            area->setParentItem(nullptr);
            area->deleteLater();
        }
    m_areas = areas;
    for (QQuickItem *area : std::as_const(m_areas))
        if (area) {
            area->setParentItem(this);
            area->setZ(1);
        }
}

DataTableLayout::DataTableLayout(QQuickItem *parent) : LayoutItem(parent) {}

DataTableLayout::~DataTableLayout()
{
    m_ancestors.stop();
    releaseAll();
}

void DataTableLayout::setMetrics(const Metrics &metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    markNeedsLayout();
}

void DataTableLayout::setHeading(DataRowItem *heading)
{
    if (heading == m_heading)
        return;
    m_heading = heading;
    if (heading)
        heading->setParentItem(this);
    markNeedsLayout();
}

void DataTableLayout::setRows(int count, std::function<DataRowItem *(int)> realize,
                              std::function<void(int, DataRowItem *)> release)
{
    releaseAll();
    m_count = count;
    m_realize = std::move(realize);
    m_release = std::move(release);
    markNeedsLayout();
}

void DataTableLayout::releaseAll()
{
    // The map is copied and cleared before any release callback runs, so a callback that reaches
    // back into the layout finds no rows.
    const auto rows = m_rows;
    m_rows.clear();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (m_release)
            m_release(it.key(), it.value());
    if (!rows.isEmpty())
        polish();
}

void DataTableLayout::setBackground(QQuickItem *background)
{
    delete m_background;
    m_background = background;
    if (background) {
        background->setParentItem(this);
        // The background at z −2 and the lines at z 2 (set in setLines) put the fill under every
        // row and the grid lines over all of them.
        background->setZ(-2);
        background->setSize(size());
    }
}

void DataTableLayout::setLines(QQuickItem *lines)
{
    delete m_lines;
    m_lines = lines;
    if (lines) {
        lines->setParentItem(this);
        lines->setZ(2);
        lines->setSize(size());
    }
}

void DataTableLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    LayoutItem::geometryChange(newGeometry, oldGeometry);
    for (QQuickItem *item : {m_background, m_lines})
        if (item)
            item->setSize(newGeometry.size());
    // A move of the table itself changes which rows are in view, so realizeVisible runs again
    // through polish.
    if (newGeometry.topLeft() != oldGeometry.topLeft())
        polish();
}

void DataTableLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    LayoutItem::itemChange(change, data);
    // Scrolling moves an ancestor (a scroll area's content): every move brings other rows into view.
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        m_ancestors.watch(this, [this] { polish(); });
}

void DataTableLayout::updatePolish()
{
    LayoutItem::updatePolish();
    if (hasLayout())
        realizeVisible();
}

DataRowItem::Columns DataTableLayout::columns(bool heading) const
{
    // Heading columns use the heading alignments from the metrics. Data columns, and heading
    // columns beyond that list, go to the end when numeric and to the start otherwise.
    QList<qreal> align;
    for (qsizetype i = 0; i < m_widths.size(); ++i)
        align << (heading && i < m_metrics.headingAlign.size() ? m_metrics.headingAlign[i]
                                                               : m_metrics.numeric.value(i) ? 1.0 : -1.0);
    return {m_columnX, m_widths, align, m_metrics.checkboxWidth, m_metrics.columnSpacing};
}

void DataTableLayout::layoutRow(DataRowItem *row, qreal y, qreal height, const DataRowItem::Columns &columns)
{
    const qreal width = m_columnX.isEmpty() ? 0 : m_columnX.last() + m_widths.last() + m_metrics.horizontalMargin;
    row->setColumns(columns);
    row->layout(LayoutConstraints::tight({width, height}));
    row->setPosition({0, y});
}

QSizeF DataTableLayout::performLayout(const LayoutConstraints &c)
{
    const Metrics &m = m_metrics;
    const int count = int(m.naturalWidths.size());
    // Columns as wide as their widest content: the view's measures, and cells made so far.
    m_widths = m.naturalWidths;
    qreal tallest = 0;
    auto measure = [&](DataRowItem *row) {
        for (qsizetype i = 0; i < row->cells().size() && i < count; ++i)
            if (LayoutItem *cell = row->cells()[i]) {
                const QSizeF s = cell->layout(LayoutConstraints::loose({LayoutConstraints::kInfinity, m.rowMaxHeight}));
                // Cells are laid out with unbounded width, so a column grows to its widest cell
                // made so far. The heading affects the widths but not the row height.
                m_widths[i] = std::max(m_widths[i], s.width());
                if (row != m_heading)
                    tallest = std::max(tallest, s.height());
            }
    };
    if (m_heading)
        measure(m_heading);
    for (DataRowItem *row : std::as_const(m_rows))
        measure(row);
    // One height for all rows (so rows out of view need no measuring): the tallest content made
    // so far, within the row height range.
    m_rowHeight = std::clamp(tallest, m.rowMinHeight, std::max(m.rowMinHeight, m.rowMaxHeight));
    m_columnX.clear();
    // The first column starts after the checkbox column when there is one, else after the
    // horizontal margin; spacing is added only between columns.
    qreal x = m.checkboxWidth > 0 ? m.checkboxWidth : m.horizontalMargin;
    for (int i = 0; i < count; ++i) {
        m_columnX.append(x);
        x += m_widths[i] + (i + 1 < count ? m.columnSpacing : 0);
    }
    const qreal width = x + m.horizontalMargin;
    const DataRowItem::Columns placed = columns();
    if (m_heading)
        layoutRow(m_heading, 0, m.headingHeight, columns(true));
    const qreal rowHeight = m_rowHeight;
    // The height counts every row, made or not, at the shared row height, plus the bottom line
    // when shown: heading 56, ten rows of 48 and a line of 1 give 537.
    const qreal height = m.headingHeight + m_count * rowHeight + (m.bottomLine ? m.rowLine.width : 0);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        layoutRow(it.value(), m.headingHeight + it.key() * rowHeight, rowHeight, placed);
    updateLines();
    // Polishing after each layout lets realizeVisible fill in rows for the new row height and
    // positions.
    polish();
    return c.constrain({width, height});
}

void DataTableLayout::updateLines()
{
    if (!m_lines)
        return;
    // Each vertical line sits in the middle of the gap between two columns, so there is one line
    // fewer than there are columns.
    QVariantList xs;
    if (m_metrics.columnLine)
        for (qsizetype i = 1; i < m_columnX.size(); ++i)
            xs << m_columnX[i] - m_metrics.columnSpacing / 2;
    m_lines->setProperty("columns", xs);
    m_lines->setProperty("lineColor", m_metrics.columnLine ? m_metrics.columnLine->color : QColor(Qt::transparent));
    m_lines->setProperty("lineWidth", m_metrics.columnLine ? m_metrics.columnLine->width : 0.0);
    m_lines->setProperty("bottomColor", m_metrics.rowLine.color);
    m_lines->setProperty("bottomWidth", m_metrics.bottomLine ? m_metrics.rowLine.width : 0.0);
}

void DataTableLayout::realizeVisible()
{
    // m_realizing blocks re-entry while rows are being made or released; without a window or a
    // realize callback, no row is made.
    if (m_realizing || !m_realize || !window())
        return;
    m_realizing = true;
    const Metrics &m = m_metrics;
    const qreal rowHeight = m_rowHeight;
    // The part of the table inside the window (and every clipping ancestor), widened by the
    // cache extent.
    const QRectF view = viewport::visibleRect(this);
    int first = 0, last = -1;
    // An empty view, a zero row height or no rows leave first at 0 and last at −1, so every row
    // made before is released and none is made.
    if (!view.isEmpty() && rowHeight > 0 && m_count > 0) {
        // For example, view 1000..1600, heading 56 and row height 48 give first = floor(694/48) =
        // 14 and last = ceil(1794/48) = 38, each clamped to 0..count−1.
        first = std::clamp(int(std::floor((view.top() - kCacheExtent - m.headingHeight) / rowHeight)), 0, m_count - 1);
        last = std::clamp(int(std::ceil((view.bottom() + kCacheExtent - m.headingHeight) / rowHeight)), 0, m_count - 1);
    }
    bool added = false;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it.key() < first || it.key() > last) {
            DataRowItem *row = it.value();
            const int index = it.key();
            it = m_rows.erase(it);
            if (m_release)
                m_release(index, row);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (m_rows.contains(i))
            continue;
        // A null row from realize leaves that index empty, and the next pass tries it again.
        if (DataRowItem *row = m_realize(i)) {
            row->setParentItem(this);
            m_rows.insert(i, row);
            layoutRow(row, m.headingHeight + i * rowHeight, rowHeight, columns());
            added = true;
        }
    }
    m_realizing = false;
    // New cells may be wider than their columns so far.
    if (added)
        markNeedsLayout();
}
