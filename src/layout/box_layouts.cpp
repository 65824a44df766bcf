/*
 * Lays out single-child boxes and stacks. BoxLayout deflates its constraints by the padding, then
 * sizes and places its child in one of four ways: empty, aligned, with a minimum size, or plain.
 * It also keeps an optional background the size of the box. StackLayout sizes itself from its
 * unpositioned children first. A second pass then places every child, by alignment or by the edge
 * offsets in its parent data.
 */
#include "layout/box_layouts.h"

BoxLayout::BoxLayout(QQuickItem *parent) : LayoutItem(parent) {}

void BoxLayout::setPadding(const QMarginsF &padding)
{
    // Equal values return early, so repeated setting does not queue a layout.
    if (padding == m_padding)
        return;
    m_padding = padding;
    markNeedsLayout();
}

void BoxLayout::setAlignment(std::optional<LayoutAlignment> alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    markNeedsLayout();
}

void BoxLayout::setMinSize(QSizeF size)
{
    if (size == m_minSize)
        return;
    m_minSize = size;
    markNeedsLayout();
}

void BoxLayout::setChild(LayoutItem *child)
{
    setLayoutChildren(child ? QList<LayoutItem *>{child} : QList<LayoutItem *>{});
}

void BoxLayout::setBackground(QQuickItem *background)
{
    if (background == m_background)
        return;
    // The box owns its background: the previous one is deleted when replaced.
    delete m_background;
    m_background = background;
    // A painted box is a surface: what lies under it gets no pointer through it. A background
    // that takes the pointer itself (a button's) needs no help.
    setAbsorbsPointer(background && background->acceptedMouseButtons() == Qt::NoButton);
    if (background) {
        background->setParentItem(this);
        // A z of -1 keeps the background under the child, which sits at the default z of 0.
        background->setZ(-1);
        // Sized immediately so a background set after layout already fills the box.
        background->setSize(size());
    }
}

QSizeF BoxLayout::performLayout(const LayoutConstraints &c)
{
    const LayoutConstraints inner = c.deflate(m_padding);
    const qreal padW = m_padding.left() + m_padding.right();
    const qreal padH = m_padding.top() + m_padding.bottom();
    LayoutItem *kid = child();
    QSizeF size;
    if (!kid) {
        // An empty box fills bounded room and shrinks to its padding in unbounded room.
        size = {inner.hasBoundedWidth() ? inner.maxWidth : inner.minWidth,
                inner.hasBoundedHeight() ? inner.maxHeight : inner.minHeight};
        size = c.constrain(size + QSizeF(padW, padH));
    } else if (m_alignment) {
        const QSizeF childSize = kid->layout(inner.loosen());
        const QSizeF box(inner.hasBoundedWidth() ? inner.maxWidth : childSize.width(),
                         inner.hasBoundedHeight() ? inner.maxHeight : childSize.height());
        size = c.constrain(box + QSizeF(padW, padH));
        const QSizeF innerSize(size.width() - padW, size.height() - padH);
        kid->setPosition(m_alignment->place(childSize, innerSize) + QPointF(m_padding.left(), m_padding.top()));
    } else if (!m_minSize.isEmpty()) {
        // A button: at least the minimum, the child at its own size in the middle of whatever
        // the box is given (a set width or height, an expanded button).
        const QSizeF childSize = kid->layout(inner.loosen());
        // Example: a child 40x20, horizontal padding 8+8 and a minimum of 64x36. (56,20) expands
        // to (64,36), free is (8,16), and the child lands at (12,8).
        size = c.constrain((childSize + QSizeF(padW, padH)).expandedTo(m_minSize));
        const QSizeF free(size.width() - padW - childSize.width(), size.height() - padH - childSize.height());
        kid->setPosition({m_padding.left() + free.width() / 2, m_padding.top() + free.height() / 2});
    } else {
        // Inner is passed unloosened, so tight constraints on the box force the child's size.
        const QSizeF childSize = kid->layout(inner);
        size = c.constrain(childSize + QSizeF(padW, padH));
        const QSizeF free(size.width() - padW - childSize.width(), size.height() - padH - childSize.height());
        // When the padding alone exceeds the room, free goes negative; the clamp keeps the child
        // at the padding edge instead.
        kid->setPosition({m_padding.left() + std::max<qreal>(0, free.width()) / 2,
                          m_padding.top() + std::max<qreal>(0, free.height()) / 2});
    }
    // Runs after every branch, so the background always matches the final size.
    if (m_background)
        m_background->setSize(size);
    return size;
}

StackLayout::StackLayout(QQuickItem *parent) : LayoutItem(parent) {}

void StackLayout::setAlignment(LayoutAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    markNeedsLayout();
}

void StackLayout::setFit(StackFit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    markNeedsLayout();
}

QSizeF StackLayout::performLayout(const LayoutConstraints &c)
{
    // Loose lets children shrink to zero, Expand forces the largest allowed size, and Passthrough
    // hands the stack's own constraints on unchanged.
    LayoutConstraints childC = c.loosen();
    if (m_fit == StackFit::Expand)
        childC = LayoutConstraints::tight(c.biggest());
    else if (m_fit == StackFit::Passthrough)
        childC = c;

    // Only unpositioned children contribute to the stack's size.
    bool anyPlain = false;
    QSizeF size(c.minWidth, c.minHeight);
    for (LayoutItem *child : layoutChildren()) {
        if (child->parentData.isPositioned())
            continue;
        anyPlain = true;
        size = size.expandedTo(child->layout(childC));
    }
    // With no unpositioned children, including an empty stack, the stack takes the biggest size
    // allowed.
    if (!anyPlain)
        size = c.biggest();
    size = c.constrain(size);

    for (LayoutItem *child : layoutChildren()) {
        const ParentData &pd = child->parentData;
        if (!pd.isPositioned()) {
            child->setPosition(m_alignment.place(child->layoutSize(), size));
            continue;
        }
        // A positioned child is unbounded except on an axis pinned at both edges. Example: width
        // 200 with left 10 and right 30 gives a tight width of 160.
        LayoutConstraints pc = LayoutConstraints::unbounded();
        if (pd.left && pd.right)
            pc = pc.tighten(std::max<qreal>(0, size.width() - *pd.left - *pd.right), std::nullopt);
        if (pd.top && pd.bottom)
            pc = pc.tighten(std::nullopt, std::max<qreal>(0, size.height() - *pd.top - *pd.bottom));
        const QSizeF s = child->layout(pc);
        // The left offset wins, then right measured from the far edge, then the alignment.
        qreal x = pd.left ? *pd.left : pd.right ? size.width() - *pd.right - s.width()
                                                 : m_alignment.place(s, size).x();
        qreal y = pd.top ? *pd.top : pd.bottom ? size.height() - *pd.bottom - s.height()
                                                : m_alignment.place(s, size).y();
        child->setPosition({x, y});
    }
    return size;
}
