#pragma once

// The column of a Markdown document's blocks. Only the blocks in or near the window's view have
// items (made through realize(), given back through release() when they leave it); the others
// take the height they had when last laid out at this width, or an estimate until they have
// been seen. So a long document costs what is on screen, as a data table's rows do.

#include "layout/layout_item.h"
#include "layout/viewport.h"

#include <QHash>

#include <functional>

class MarkdownColumn : public LayoutItem {
    Q_OBJECT
public:
    struct Blocks {
        int count = 0;
        // Makes the item of block i (owned by the caller); release(i, item) takes it back.
        std::function<LayoutItem *(int)> realize;
        std::function<void(int, LayoutItem *)> release;
        // The likely height of block i at a width, for blocks not laid out yet.
        std::function<qreal(int, qreal)> estimate;
    };
    explicit MarkdownColumn(QQuickItem *parent = nullptr);
    ~MarkdownColumn() override;

    // Blocks from `unchanged` on are new: items made for them are given back and their heights
    // forgotten; items of earlier blocks stay (the caller updates them in place).
    void setBlocks(Blocks blocks, int unchanged);
    // Takes back every item made so far.
    void releaseAll();
    // Children fill the width (stretch) or take their natural width (the column then is as wide
    // as its widest block); shrinkWrap: only as tall as the blocks, else the whole height offered.
    void setSizing(bool stretch, bool shrinkWrap, bool rtl);

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    LayoutConstraints childConstraints() const;
    void realizeVisible();
    void releaseIf(const std::function<bool(int, LayoutItem *)> &drop);
    bool holdsFocus(LayoutItem *item) const;

    Blocks m_blocks;
    QHash<int, LayoutItem *> m_items;
    QList<qreal> m_heights; // per block; < 0: not known at this width
    QList<qreal> m_tops;
    qreal m_width = -1;     // the width the blocks are laid out at
    bool m_stretch = false, m_shrinkWrap = true, m_rtl = false;
    qreal m_extent = 0; // how far beyond the view blocks are made
    bool m_widening = false;
    bool m_realizing = false;
    viewport::AncestorWatch m_ancestors;
};
