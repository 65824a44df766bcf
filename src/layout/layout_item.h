#pragma once

// The layout engine: QQuickItems that lay themselves out under box constraints.
//
// A parent calls child->layout(constraints); the child picks a size within them, lays out its
// own children, and keeps the size (QQuickItem geometry). The parent then positions it. A change
// that may alter a size calls markNeedsLayout(), which walks up to the nearest item whose size
// cannot change (tight constraints, or the top of the tree) and schedules one polish there, so a
// patch re-lays out only the affected subtree, once per frame.

#include "layout/layout_constraints.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>

#include <optional>

// A point inside a box in fractions: -1 is the start edge, 0 the centre, 1 the end edge.
struct LayoutAlignment {
    qreal x = -1;
    qreal y = -1;
    QPointF place(QSizeF child, QSizeF box) const
    {
        return {(box.width() - child.width()) * (x + 1) / 2, (box.height() - child.height()) * (y + 1) / 2};
    }
    bool operator==(const LayoutAlignment &) const = default;
};

// What a flex parent and a stack parent read from a child.
struct ParentData {
    int flex = 0;           // share of free space along a flex parent's main axis
    bool flexLoose = false; // at most the share (true) or exactly the share (false)
    std::optional<qreal> left, top, right, bottom; // edges inside a stack
    bool isPositioned() const { return left || top || right || bottom; }
    bool operator==(const ParentData &) const = default;
};

class LayoutItem : public QQuickItem {
    Q_OBJECT
public:
    explicit LayoutItem(QQuickItem *parent = nullptr);
    ~LayoutItem() override;

    // Lays out under the constraints (again only when something changed) and sets the size.
    QSizeF layout(const LayoutConstraints &constraints);
    // Schedules a layout of this item and of every ancestor whose size may depend on it.
    void markNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    bool hasLayout() const { return m_hasLayout; }
    const LayoutConstraints &constraints() const { return m_constraints; }
    QSizeF layoutSize() const { return m_size; }

    // The natural size along one axis when the other is limited (used by intrinsic-size
    // boxes). The default measures by laying out without a limit on that axis.
    virtual qreal intrinsicWidth(qreal height);
    virtual qreal intrinsicHeight(qreal width);

    ParentData parentData;

    // The ordered children that take part in layout (the item tree may hold other helpers).
    const QList<LayoutItem *> &layoutChildren() const { return m_children; }
    // Replaces the children in this order: new ones are adopted, missing ones are unparented
    // (not deleted: their owner decides), and the painting order follows the list. Null entries
    // are skipped.
    void setLayoutChildren(const QList<LayoutItem *> &children);

    // Takes the pointer (presses, hover, touch) over its box, so items painted below it (the
    // earlier children of a stack) get none of it, as behind any opaque surface; items above
    // it, its own children included, still get theirs first. Off by default: a plain layout is
    // transparent to the pointer.
    void setAbsorbsPointer(bool absorbs);
    bool absorbsPointer() const { return m_pointerSink; }

    // Number of performLayout() runs since start; lets tests see that a patch re-laid out
    // only what it touched.
    static quint64 layoutRuns();

protected:
    // Picks a size within the constraints and lays out and positions the children.
    virtual QSizeF performLayout(const LayoutConstraints &constraints);
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    // True while this item is setting its own geometry (its size signals are then ignored).
    bool m_applyingGeometry = false;

private:
    LayoutItem *layoutParent() const;

    QList<LayoutItem *> m_children;
    LayoutConstraints m_constraints;
    QSizeF m_size;
    bool m_needsLayout = true;
    bool m_hasLayout = false;
    bool m_isRoot = false;
    QQuickItem *m_pointerSink = nullptr; // see setAbsorbsPointer()
};

// The top of a laid out tree: fills its parent item (the window's content item or any QML
// item) and lays its one child out with tight constraints of that size.
class LayoutRoot : public LayoutItem {
    Q_OBJECT
public:
    explicit LayoutRoot(QQuickItem *parent = nullptr);
    void setChild(LayoutItem *child);
    LayoutItem *child() const { return layoutChildren().value(0); }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void followParent();
    QMetaObject::Connection m_widthConn, m_heightConn;
};

// A leaf that shows one QQuickItem (a QML look) at its natural (implicit) size, clamped to the
// constraints. With wrapsWidth, a visual wider than the room is given that width and its
// implicit height is read again (text that wraps).
class VisualLeaf : public LayoutItem {
    Q_OBJECT
public:
    explicit VisualLeaf(QQuickItem *parent = nullptr);
    void setVisual(QQuickItem *visual);
    QQuickItem *visual() const { return m_visual; }
    void setWrapsWidth(bool wraps) { m_wrapsWidth = wraps; }
    // Fills the whole room offered instead of taking the natural size.
    void setExpands(bool expands) { m_expands = expands; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    QPointer<QQuickItem> m_visual;
    bool m_wrapsWidth = false;
    bool m_expands = false;
};
