/*
 * Lays out one list tile row. performLayout first measures the leading, trailing and
 * additional-text parts against the width left inside the padding, gives the title and subtitle
 * whatever width remains, then sizes the tile and positions each part, mirroring x in
 * right-to-left tiles. setParams and setParts only store their input and mark the layout dirty.
 * setSurface keeps one surface item under the parts, and geometryChange keeps it at the tile's
 * size.
 */
#include "controls/menus/tile_layout.h"

#include <cmath>

void TileLayout::setParams(const Params &params)
{
    // Params compares member by member through its defaulted operator==, so setting equal params
    // causes no relayout.
    if (params == m_params)
        return;
    m_params = params;
    markNeedsLayout();
}

void TileLayout::setParts(LayoutItem *leading, LayoutItem *title, LayoutItem *subtitle, LayoutItem *info,
                          LayoutItem *trailing)
{
    // performLayout checks each pointer, so a null part is simply left out of the row.
    m_leading = leading;
    m_title = title;
    m_subtitle = subtitle;
    m_info = info;
    m_trailing = trailing;
    setLayoutChildren({leading, title, subtitle, info, trailing});
    markNeedsLayout();
}

void TileLayout::setSurface(QQuickItem *surface)
{
    // Replacing the surface deletes the previous one; passing null leaves the tile with none.
    delete m_surface;
    m_surface = surface;
    if (surface) {
        surface->setParentItem(this);
        // Negative z keeps the surface under sibling items at the default z of 0.
        surface->setZ(-1);
        surface->setSize(size());
    }
}

void TileLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    LayoutItem::geometryChange(newGeometry, oldGeometry);
    // Follows every resize so the surface keeps covering the whole tile.
    if (m_surface)
        m_surface->setSize(newGeometry.size());
}

QSizeF TileLayout::performLayout(const LayoutConstraints &c)
{
    const Params &p = m_params;
    const qreal padW = p.padding.left() + p.padding.right();
    const qreal padH = p.padding.top() + p.padding.bottom();
    // room is the content width inside the padding; with unbounded width it stays infinite and the
    // tile width is later built from the parts' natural widths.
    const qreal room = c.hasBoundedWidth() ? c.maxWidth - padW : LayoutConstraints::kInfinity;
    const LayoutConstraints side = LayoutConstraints::loose({std::max<qreal>(0, room), LayoutConstraints::kInfinity});

    QSizeF leading, trailing, info;
    qreal leadingWidth = 0;
    if (m_leading) {
        const qreal box = p.leadingBox.value_or(0);
        // With leadingBox set, the leading part is capped to a square of that side. For example,
        // leadingBox 40 with a 24-wide icon and gap 16 gives leadingWidth max(24, 0, 40) + 16 =
        // 56.
        leading = m_leading->layout(p.leadingBox ? LayoutConstraints::loose({box, box}) : side);
        leadingWidth = std::max({leading.width(), p.minLeadingWidth, box}) + p.leadingGap;
    }
    if (m_trailing)
        trailing = m_trailing->layout(side);
    const qreal trailingWidth = m_trailing ? trailing.width() + p.trailingGap : 0;
    if (m_info)
        info = m_info->layout(side);
    const qreal infoWidth = m_info ? info.width() + p.infoGap : 0;

    // The text column gets what the side parts leave. For example, room 328, leading 56, trailing
    // 24 + 16 and no info give 232; it becomes 0 when the sides overflow.
    const qreal textRoom = std::max<qreal>(0, room - leadingWidth - trailingWidth - infoWidth);
    const LayoutConstraints text = LayoutConstraints::loose({textRoom, LayoutConstraints::kInfinity});
    const QSizeF title = m_title ? m_title->layout(text) : QSizeF();
    const QSizeF subtitle = m_subtitle ? m_subtitle->layout(text) : QSizeF();
    const qreal textHeight = title.height() + (m_subtitle ? p.titleToSubtitle + subtitle.height() : 0);
    const qreal textWidth = std::max(title.width(), subtitle.width());
    const qreal leadingHeight = p.leadingBox ? std::max(leading.height(), *p.leadingBox) : leading.height();

    const qreal content = std::max({textHeight, leadingHeight, trailing.height(), info.height()});
    // A bounded tile fills its whole maximum width; an unbounded one is as wide as its parts plus
    // gaps and padding.
    const qreal width = std::isfinite(room) ? room + padW : leadingWidth + textWidth + infoWidth + trailingWidth + padW;
    // Height is the tallest part plus minVerticalPadding on both sides and the padding, at least
    // minHeight, then clamped by the constraints. For example, 40 of content with 8 each side and
    // no padding gives max(56, 56) = 56.
    const QSizeF size = c.constrain({width, std::max(p.minHeight, content + 2 * p.minVerticalPadding + padH)});

    // The text column is centred between the padding; a three-line tile starts it at the top.
    const qreal innerTop = p.padding.top();
    const qreal innerHeight = size.height() - padH;
    const qreal textTop = p.threeLine ? innerTop + p.minVerticalPadding : innerTop + (innerHeight - textHeight) / 2;
    // Vertical start for a side part of height h. ThreeLine only pins to the top in three-line
    // tiles; otherwise it falls through to the same centring as Center.
    auto sideTop = [&](qreal h) {
        switch (p.alignment) {
        case ListTileTitleAlignment::Top:
            return innerTop + p.minVerticalPadding;
        case ListTileTitleAlignment::Bottom:
            return innerTop + innerHeight - p.minVerticalPadding - h;
        case ListTileTitleAlignment::TitleHeight:
            // Centres the part on the title line, but never above the top padding.
            return std::max(innerTop + p.minVerticalPadding, textTop + (title.height() - h) / 2);
        case ListTileTitleAlignment::ThreeLine:
            if (p.threeLine)
                return innerTop + p.minVerticalPadding;
            break;
        case ListTileTitleAlignment::Center:
            break;
        }
        return innerTop + (innerHeight - h) / 2;
    };
    // Positions from the start edge; mirrored in right-to-left tiles.
    auto place = [&](LayoutItem *item, qreal x, qreal y) {
        // Mirroring uses the part's laid-out width, so each part must already be laid out. For
        // example, a 360-wide tile with x 16 and a 40-wide part gives 304 in RTL.
        if (item)
            item->setPosition({p.rtl ? size.width() - x - item->layoutSize().width() : x, y});
    };
    qreal x = p.padding.left();
    if (m_leading) {
        // Box width without the gap; a 24-wide icon in a 40 box is shifted by 8 to centre it.
        const qreal box = std::max({leading.width(), p.minLeadingWidth, p.leadingBox.value_or(0)});
        const qreal offset = p.leadingBox ? (box - leading.width()) / 2 : 0;
        place(m_leading, x + offset, sideTop(leading.height()));
        x += leadingWidth;
    }
    place(m_title, x, textTop);
    place(m_subtitle, x, textTop + title.height() + p.titleToSubtitle);
    // end is the inner right edge; trailing hugs it and the additional text sits left of the
    // trailing part and its gap.
    const qreal end = size.width() - p.padding.right();
    if (m_trailing)
        place(m_trailing, end - trailing.width(), sideTop(trailing.height()));
    // The additional text is always centred vertically, whatever the alignment.
    if (m_info)
        place(m_info, end - trailingWidth - info.width(), innerTop + (innerHeight - info.height()) / 2);
    return size;
}
