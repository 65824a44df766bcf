#include "layout/layout_item.h"
#include "layout/pointer_sink.h"

#include <QMouseEvent>

namespace {
quint64 g_layoutRuns = 0;
}

LayoutItem::LayoutItem(QQuickItem *parent) : QQuickItem(parent) {}

LayoutItem::~LayoutItem()
{
    // Children are owned elsewhere (their views); only forget them here.
    const QList<LayoutItem *> children = m_children;
    m_children.clear();
    for (LayoutItem *child : children) {
        if (child->parentItem() == this)
            child->setParentItem(nullptr);
    }
}

void LayoutItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemChildRemovedChange) {
        // The child may be half destroyed: compare addresses only.
        const QQuickItem *gone = data.item;
        // A layout child that leaves (a retired control) frees its room: lay out again, else the
        // later setLayoutChildren() finds the list already current and the gap stays.
        if (m_children.removeIf([gone](LayoutItem *c) { return static_cast<QQuickItem *>(c) == gone; }) > 0)
            markNeedsLayout();
    }
}

quint64 LayoutItem::layoutRuns() { return g_layoutRuns; }

namespace {

// An empty item that takes every press, hover and touch that reaches it.
class PointerSink : public QQuickItem {
public:
    explicit PointerSink(QQuickItem *parent) : QQuickItem(parent)
    {
        setAcceptedMouseButtons(Qt::AllButtons);
        setAcceptHoverEvents(true);
        setAcceptTouchEvents(true);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void hoverEnterEvent(QHoverEvent *event) override { event->accept(); }
    void hoverMoveEvent(QHoverEvent *event) override { event->accept(); }
    void touchEvent(QTouchEvent *event) override { event->accept(); }
};

} // namespace

bool isPointerSink(const QQuickItem *item) { return dynamic_cast<const PointerSink *>(item) != nullptr; }

void LayoutItem::setAbsorbsPointer(bool absorbs)
{
    if (absorbs == bool(m_pointerSink))
        return;
    if (!absorbs) {
        delete m_pointerSink;
        m_pointerSink = nullptr;
        return;
    }
    // A child rather than this item: the pointer reaches children with a negative z (a
    // background, a box's input area) after their parent, so the sink sits just under the
    // input areas (z -0.5) and over the backgrounds (z -1).
    m_pointerSink = new PointerSink(this);
    m_pointerSink->setZ(-0.75);
    m_pointerSink->setSize(size());
}

QSizeF LayoutItem::layout(const LayoutConstraints &constraints)
{
    if (!m_needsLayout && m_hasLayout && constraints == m_constraints)
        return m_size;
    m_constraints = constraints;
    ++g_layoutRuns;
    const QSizeF size = constraints.constrain(performLayout(constraints));
    m_size = size;
    m_needsLayout = false;
    m_hasLayout = true;
    m_applyingGeometry = true;
    setSize(size);
    m_applyingGeometry = false;
    return size;
}

void LayoutItem::markNeedsLayout()
{
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    LayoutItem *parent = layoutParent();
    // An item laid out under tight constraints keeps its size whatever its content does, so
    // its parent need not run again: lay out this subtree alone.
    if (parent && !(m_hasLayout && m_constraints.isTight()))
        parent->markNeedsLayout();
    else
        polish();
}

void LayoutItem::updatePolish()
{
    if (!m_needsLayout)
        return;
    if (m_hasLayout) {
        layout(m_constraints);
    } else if (!layoutParent() && parentItem()) {
        // Inside a plain item: take its size as the room offered.
        layout(LayoutConstraints::loose(parentItem()->size()));
    }
}

void LayoutItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_pointerSink)
        m_pointerSink->setSize(newGeometry.size());
}

qreal LayoutItem::intrinsicWidth(qreal height)
{
    LayoutConstraints c{0, LayoutConstraints::kInfinity, 0, height};
    m_needsLayout = true;
    return layout(c).width();
}

qreal LayoutItem::intrinsicHeight(qreal width)
{
    LayoutConstraints c{0, width, 0, LayoutConstraints::kInfinity};
    m_needsLayout = true;
    return layout(c).height();
}

QSizeF LayoutItem::performLayout(const LayoutConstraints &constraints)
{
    // Default: children stacked at the origin, the item as big as the largest.
    QSizeF size = constraints.smallest();
    for (LayoutItem *child : std::as_const(m_children)) {
        const QSizeF s = child->layout(constraints.loosen());
        child->setPosition({0, 0});
        size = size.expandedTo(s);
    }
    return size;
}

void LayoutItem::setLayoutChildren(const QList<LayoutItem *> &given)
{
    QList<LayoutItem *> children = given;
    children.removeAll(nullptr); // absent optional children are simply left out
    if (children == m_children)
        return;
    const QList<LayoutItem *> previous = m_children;
    for (LayoutItem *old : previous) {
        if (!children.contains(old) && old->parentItem() == this)
            old->setParentItem(nullptr);
    }
    for (LayoutItem *child : children) {
        if (child->parentItem() != this)
            child->setParentItem(this);
    }
    // Paint in list order: restack only when the relative order differs.
    const QList<QQuickItem *> items = childItems();
    qsizetype last = -1;
    bool ordered = true;
    for (LayoutItem *child : children) {
        const qsizetype at = items.indexOf(child);
        if (at < last) {
            ordered = false;
            break;
        }
        last = at;
    }
    if (!ordered) {
        for (qsizetype i = 1; i < children.size(); ++i)
            children[i]->stackAfter(children[i - 1]);
    }
    m_children = children;
    m_needsLayout = false; // force the walk up even if already dirty
    markNeedsLayout();
}

LayoutItem *LayoutItem::layoutParent() const { return qobject_cast<LayoutItem *>(parentItem()); }

// --- LayoutRoot

LayoutRoot::LayoutRoot(QQuickItem *parent) : LayoutItem(parent)
{
    followParent();
}

void LayoutRoot::setChild(LayoutItem *child)
{
    setLayoutChildren(child ? QList<LayoutItem *>{child} : QList<LayoutItem *>{});
    polish();
}

QSizeF LayoutRoot::performLayout(const LayoutConstraints &constraints)
{
    if (LayoutItem *c = child()) {
        c->layout(constraints);
        c->setPosition({0, 0});
    }
    return constraints.biggest();
}

void LayoutRoot::updatePolish()
{
    const QSizeF room = parentItem() ? parentItem()->size() : size();
    layout(LayoutConstraints::tight(room));
}

void LayoutRoot::itemChange(ItemChange change, const ItemChangeData &data)
{
    LayoutItem::itemChange(change, data);
    if (change == ItemParentHasChanged)
        followParent();
    if (change == ItemSceneChange && data.window)
        polish();
}

void LayoutRoot::followParent()
{
    disconnect(m_widthConn);
    disconnect(m_heightConn);
    if (QQuickItem *p = parentItem()) {
        m_widthConn = connect(p, &QQuickItem::widthChanged, this, [this] { polish(); });
        m_heightConn = connect(p, &QQuickItem::heightChanged, this, [this] { polish(); });
    }
    polish();
}

// --- VisualLeaf

VisualLeaf::VisualLeaf(QQuickItem *parent) : LayoutItem(parent) {}

void VisualLeaf::setVisual(QQuickItem *visual)
{
    if (m_visual == visual)
        return;
    if (m_visual) {
        disconnect(m_visual, nullptr, this, nullptr);
        m_visual->deleteLater();
    }
    m_visual = visual;
    if (visual) {
        visual->setParentItem(this);
        auto changed = [this] {
            if (!m_applyingGeometry)
                markNeedsLayout();
        };
        connect(visual, &QQuickItem::implicitWidthChanged, this, changed);
        connect(visual, &QQuickItem::implicitHeightChanged, this, changed);
    }
    markNeedsLayout();
}

QSizeF VisualLeaf::performLayout(const LayoutConstraints &c)
{
    if (!m_visual)
        return c.smallest();
    m_applyingGeometry = true;
    qreal w = m_visual->implicitWidth();
    qreal h = m_visual->implicitHeight();
    if (m_expands) {
        w = c.hasBoundedWidth() ? c.maxWidth : w;
        h = c.hasBoundedHeight() ? c.maxHeight : h;
    }
    if (m_wrapsWidth) {
        const qreal target = c.constrainWidth(w);
        m_visual->setWidth(target);
        h = m_visual->implicitHeight();
        w = target;
    }
    const QSizeF size = c.constrain({w, h});
    m_visual->setSize(size);
    m_applyingGeometry = false;
    return size;
}
