#pragma once

// The row of a list tile: leading element, the title over the subtitle, an additional text and
// the trailing element, over a surface item that takes the pointer. Sizes and gaps are the
// view's (Material or iOS-style metrics); the text column takes the width left over.

#include "layout/layout_item.h"
#include "props/enums.h" // ListTileTitleAlignment

#include <QMarginsF>

class TileLayout : public LayoutItem {
    Q_OBJECT
public:
    struct Params {
        QMarginsF padding;
        qreal minHeight = 56;
        qreal minVerticalPadding = 8;
        qreal minLeadingWidth = 0;
        std::optional<qreal> leadingBox; // the leading element is centred in a square this wide
        qreal leadingGap = 16;           // leading to title
        qreal trailingGap = 16;          // title (or additional text) to trailing
        qreal infoGap = 16;              // title to additional text
        qreal titleToSubtitle = 0;
        ListTileTitleAlignment alignment = ListTileTitleAlignment::ThreeLine;
        bool threeLine = false;
        bool rtl = false;
        bool operator==(const Params &) const = default;
    };
    explicit TileLayout(QQuickItem *parent = nullptr) : LayoutItem(parent) {}
    void setParams(const Params &params);
    void setParts(LayoutItem *leading, LayoutItem *title, LayoutItem *subtitle, LayoutItem *info,
                  LayoutItem *trailing);
    // Drawn under the parts and sized to the tile; owned by this item.
    void setSurface(QQuickItem *surface);

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    Params m_params;
    LayoutItem *m_leading = nullptr, *m_title = nullptr, *m_subtitle = nullptr, *m_info = nullptr,
               *m_trailing = nullptr;
    QQuickItem *m_surface = nullptr;
};
