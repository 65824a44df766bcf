#pragma once

// VirtualList: the scroll area of ListView, GridView and ReorderableListView. It holds the item
// controls, but views only for the items inside the viewport plus the cache extent: items that
// leave are parked (hidden, not listening) and bound to entering items of the same type, so
// scrolling 100,000 items keeps a few dozen views alive, and a patch to an item off screen
// touches only the tree.
//
// Item extents along the axis: fixed (grid tiles, "item_extent", a prototype) or measured when an
// item is first laid out; unmeasured items count with the mean of the measured ones. Offsets are
// kept in a Fenwick tree over the entries, so finding the item at an offset is logarithmic. When
// measuring items above the first visible one changes their extent, the offset is corrected so
// that what the user sees does not jump.
//
// Offered an unbounded extent along its axis (inside a scrolling column), the list shrink-wraps:
// it lays out every item and takes their total extent.

#include "framework/scrolling/scroll_area.h"
#include "models/control.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>

#include <optional>
#include <vector>

class ControlWidget;

class VirtualList : public ScrollArea {
    Q_OBJECT
public:
    struct Params {
        bool grid = false;
        int runs = 1;                         // grid: tiles per run when maxCrossExtent is absent
        std::optional<qreal> maxCrossExtent;  // grid: at most this wide (across) per tile
        qreal aspectRatio = 1;                // grid: tile cross extent / main extent
        qreal spacing = 0;                    // gap between items (rows of tiles) along the axis
        qreal runSpacing = 0;                 // grid: gap between tiles across the axis
        qreal dividerThickness = 0;           // list: a line of this thickness centred in each gap
        QColor dividerColor;
        std::optional<qreal> itemExtent;      // list: every item this long along the axis
        bool prototype = false;               // list: the prototype control gives the extent
        QMarginsF padding;
        qreal cacheExtent = 250;
        bool onDemand = true;
        qreal anchor = 0;                     // where offset 0 sits in the viewport (0..1)
        qreal trailingRoom = 0;               // across: room kept after each item (drag handles)
        bool operator==(const Params &) const = default;
    };

    // owner: the widget of the list control; item widgets become its children.
    explicit VirtualList(ControlWidget *owner, QQuickItem *parent = nullptr);
    ~VirtualList() override;

    void setParams(const Params &params);
    const Params &params() const { return m_params; }
    // The items in order. Widgets of items that stay keep their state.
    void setEntries(const QList<ControlPtr> &entries);
    const QList<ControlPtr> &entries() const { return m_entries; }
    void setPrototype(const ControlPtr &prototype);
    // Shown instead of the items when the list is horizontal and its height is unbounded.
    void setUnboundedHeightError(const QString &title, const QString &details);

    // The widget of an entry while it has one.
    ControlWidget *widgetAt(int index) const;
    int indexOf(const ControlWidget *widget) const;
    // Views of items placed by the last layout; lets tests count them.
    int shownItemViews() const { return int(m_active.size()); }

    // Dragging an entry (reorderable lists): the entry follows the pointer's main-axis position
    // (in this item's coordinates); the others make room. endDrag() returns the insertion index
    // in the original order (before removal of the dragged entry).
    void beginDrag(int index, qreal pointerMain);
    void dragTo(qreal pointerMain);
    int endDrag();
    bool isDragging() const { return m_dragIndex >= 0; }
    int dragIndex() const { return m_dragIndex; }
    // The range of entries that may move and where they may go (header and footer stay).
    void setDraggableRange(int first, int last) { m_dragFirst = first, m_dragLast = last; }

signals:
    // An entry got a view and was placed (reorderable lists decorate it).
    void entryPlaced(int index, ControlWidget *widget, const QRectF &rect);
    // A layout pass is over; entries not reported since the last one lost their views.
    void placementDone();

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void applyPixels() override;

private:
    struct Geometry;
    qreal mainOf(QSizeF s) const { return isVertical() ? s.height() : s.width(); }
    qreal crossOf(QSizeF s) const { return isVertical() ? s.width() : s.height(); }
    qreal padMainStart() const;
    qreal padMainEnd() const;
    qreal padCrossStart() const;
    qreal padCrossEnd() const;
    int perRun() const;
    int unitCount() const;
    qreal unitExtent(int unit) const;
    qreal unitStart(int unit) const; // content offset of a unit, without the anchor shift
    int unitAt(qreal offset) const;  // the unit covering a content offset
    qreal contentExtent() const;
    LayoutConstraints itemConstraints() const;
    void fill();
    ControlWidget *acquire(const ControlPtr &control);
    void release(ControlWidget *widget);
    void rebuildTree();
    void measure(int index, qreal extent);
    void placeDividers(int firstUnit, int lastUnit);
    qreal dragShift(int index) const;
    void hideError();

    ControlWidget *m_owner;
    Params m_params;
    QList<ControlPtr> m_entries;
    QHash<qint64, ControlWidget *> m_active;        // by control id
    QHash<QString, QList<ControlWidget *>> m_parked; // by type
    QHash<qint64, qreal> m_measured;                 // extent along the axis, by control id
    // Fenwick trees over entry indexes: measured extents and the number measured.
    std::vector<double> m_fenSum;
    std::vector<int> m_fenCount;
    double m_measuredSum = 0;
    int m_measuredCount = 0;
    qreal m_estimate = 48;
    std::optional<qreal> m_fixed; // the extent every item takes, when known
    qreal m_itemCross = -1;       // the cross extent items were measured at
    qreal m_crossExtent = 0;
    qreal m_viewportMain = 0;
    bool m_shrinkWrap = false;
    bool m_filling = false;
    ControlPtr m_prototypeControl;
    ControlWidget *m_prototype = nullptr;
    QList<QQuickItem *> m_dividers;
    QString m_errorTitle, m_errorDetails;
    LayoutItem *m_error = nullptr;
    // Dragging.
    int m_dragIndex = -1;
    int m_insertIndex = -1;
    qreal m_dragMain = 0;      // pointer position along the axis
    qreal m_dragGrab = 0;      // pointer offset inside the dragged item
    int m_dragFirst = 0, m_dragLast = -1;
};
