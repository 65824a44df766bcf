#pragma once

// Single-child and stacking layouts: the padded, aligned box of Container and the stack.

#include "layout/layout_item.h"
#include "props/enums.h" // StackFit

#include <QMarginsF>

// A box around at most one child: padding, an optional alignment of the child (the box then
// takes all the room offered), and an optional background item that fills the box.
class BoxLayout : public LayoutItem {
    Q_OBJECT
public:
    explicit BoxLayout(QQuickItem *parent = nullptr);
    void setPadding(const QMarginsF &padding);
    void setAlignment(std::optional<LayoutAlignment> alignment);
    void setChild(LayoutItem *child);
    LayoutItem *child() const { return layoutChildren().value(0); }
    // The smallest size of the box (a button's minimum); a smaller child is centred in it.
    void setMinSize(QSizeF size);
    // Drawn under the child, sized to the box; owned by this item. A box with a background
    // absorbs the pointer (setAbsorbsPointer).
    void setBackground(QQuickItem *background);
    QQuickItem *background() const { return m_background; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    QMarginsF m_padding;
    QSizeF m_minSize;
    std::optional<LayoutAlignment> m_alignment;
    QQuickItem *m_background = nullptr;
};


// Children painted in order; those with edges in their parent data are placed by the edges,
// the others by the alignment.
class StackLayout : public LayoutItem {
    Q_OBJECT
public:
    explicit StackLayout(QQuickItem *parent = nullptr);
    void setAlignment(LayoutAlignment alignment);
    void setFit(StackFit fit);

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    LayoutAlignment m_alignment{-1, -1};
    StackFit m_fit = StackFit::Loose;
};
