#pragma once

// A look that spans the room along one axis (a line, a bar) and keeps its natural extent across
// it; along an unbounded axis it keeps its natural size too. Extra constraints (an indicator's
// own size constraints) are applied within what the parent offers.

#include "layout/layout_item.h"

#include <optional>

class StretchLeaf : public VisualLeaf {
    Q_OBJECT
public:
    explicit StretchLeaf(QQuickItem *parent = nullptr) : VisualLeaf(parent) {}
    void setStretch(std::optional<Qt::Orientation> axis);
    void setExtraConstraints(std::optional<LayoutConstraints> constraints);

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    std::optional<Qt::Orientation> m_stretch;
    std::optional<LayoutConstraints> m_extra;
};
