/*
 * Lays out a visual at its implicit size, spanning the bounded room along the stretch axis; both
 * setters re-lay out only when the value actually changes.
 */
#include "layout/stretch_leaf.h"

void StretchLeaf::setStretch(std::optional<Qt::Orientation> axis)
{
    if (m_stretch != axis) {
        m_stretch = axis;
        markNeedsLayout();
    }
}

void StretchLeaf::setExtraConstraints(std::optional<LayoutConstraints> constraints)
{
    if (m_extra != constraints) {
        m_extra = constraints;
        markNeedsLayout();
    }
}

QSizeF StretchLeaf::performLayout(const LayoutConstraints &offered)
{
    const LayoutConstraints c = m_extra ? m_extra->enforce(offered) : offered;
    QQuickItem *v = visual();
    if (!v)
        return c.smallest();
    qreal w = v->implicitWidth();
    qreal h = v->implicitHeight();
    // With a horizontal stretch and maxWidth 300, an implicit 40x2 line becomes 300 wide before
    // clamping; with an unbounded width it stays 40 wide.
    if (m_stretch == Qt::Horizontal && c.hasBoundedWidth())
        w = c.maxWidth;
    if (m_stretch == Qt::Vertical && c.hasBoundedHeight())
        h = c.maxHeight;
    const QSizeF size = c.constrain({w, h});
    v->setSize(size);
    return size;
}
