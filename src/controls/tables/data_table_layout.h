#pragma once

// The layout of a data table: a heading row over data rows of one height range, in columns as
// wide as their widest content. Data rows are made only while they are in or near the window's
// view (rows off screen have no items), so a table of many thousand rows costs the rows seen.

#include "layout/layout_item.h"
#include "layout/viewport.h"
#include "props/borders.h"

#include <QColor>
#include <QHash>

#include <functional>

// One row: its cells placed at the table's column offsets, over a surface that fills the row.
class DataRowItem : public LayoutItem {
    Q_OBJECT
public:
    explicit DataRowItem(QQuickItem *parent = nullptr) : LayoutItem(parent) {}
    // cells[i] may be null (an empty cell); the leading item is the check box, or null.
    void setParts(LayoutItem *leading, const QList<LayoutItem *> &cells);
    // Drawn under the cells and sized to the row; owned by the row.
    void setSurface(QQuickItem *surface);
    // Sized to each column's box (gesture areas of the cells); owned by the row.
    void setCellAreas(const QList<QQuickItem *> &areas);
    const QList<LayoutItem *> &cells() const { return m_cells; }
    LayoutItem *leading() const { return m_leading; }

    // Where the table puts the columns.
    struct Columns {
        QList<qreal> x, widths;
        QList<qreal> align; // per column: -1 start, 0 centre, 1 end
        qreal leadingWidth = 0;
        qreal spacing = 0;
        bool operator==(const Columns &) const = default;
    };
    void setColumns(const Columns &columns);

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    Columns m_columns;
    LayoutItem *m_leading = nullptr;
    QList<LayoutItem *> m_cells;
    QQuickItem *m_surface = nullptr;
    QList<QQuickItem *> m_areas;
};

class DataTableLayout : public LayoutItem {
    Q_OBJECT
public:
    struct Metrics {
        qreal headingHeight = 56;
        qreal rowMinHeight = 48;
        qreal rowMaxHeight = 48;
        qreal horizontalMargin = 24;
        qreal columnSpacing = 56;
        qreal checkboxWidth = 0; // 0: no check box column
        QList<qreal> naturalWidths; // per column, measured by the view (texts, headings)
        QList<bool> numeric;        // per column: content aligned to the end
        QList<qreal> headingAlign;  // per column: the heading's alignment (-1, 0, 1)
        BorderSide rowLine;          // between rows (and under the heading)
        std::optional<BorderSide> columnLine;
        bool bottomLine = false;
        bool operator==(const Metrics &) const = default;
    };
    explicit DataTableLayout(QQuickItem *parent = nullptr);
    ~DataTableLayout() override;

    void setMetrics(const Metrics &metrics);
    void setHeading(DataRowItem *heading);
    // The number of data rows; realize(i) makes row i (owned by the caller), release(i, row)
    // takes it back when it leaves the view.
    void setRows(int count, std::function<DataRowItem *(int)> realize, std::function<void(int, DataRowItem *)> release);
    // Takes back every row made so far (their content changed); rows in view are made again.
    void releaseAll();
    int realizedRows() const { return int(m_rows.size()); }
    DataRowItem *row(int index) const { return m_rows.value(index); }
    // Drawn under everything and sized to the table (the decoration); owned by the table.
    void setBackground(QQuickItem *background);
    // Draws the column lines and the bottom line: a look with "columns" (x offsets), "lineColor",
    // "lineWidth", "bottomColor" and "bottomWidth"; owned by the table.
    void setLines(QQuickItem *lines);
    QList<qreal> columnOffsets() const { return m_columnX; }
    QList<qreal> columnWidths() const { return m_widths; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutRow(DataRowItem *row, qreal y, qreal height, const DataRowItem::Columns &columns);
    DataRowItem::Columns columns(bool heading = false) const;
    void realizeVisible();
    void updateLines();

    Metrics m_metrics;
    DataRowItem *m_heading = nullptr;
    int m_count = 0;
    std::function<DataRowItem *(int)> m_realize;
    std::function<void(int, DataRowItem *)> m_release;
    QHash<int, DataRowItem *> m_rows;
    QList<qreal> m_widths, m_columnX;
    qreal m_rowHeight = 48;
    QQuickItem *m_background = nullptr;
    QQuickItem *m_lines = nullptr;
    viewport::AncestorWatch m_ancestors;
    bool m_realizing = false;
};
