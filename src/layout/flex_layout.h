#pragma once

// Flex line (row or column) and wrapping flow, the layout of Column, Row, the view body and
// every container that lines children up.

#include "layout/layout_item.h"
#include "props/enums.h" // Axis, MainAxisAlignment, CrossAxisAlignment

class FlexLayout : public LayoutItem {
    Q_OBJECT
public:
    explicit FlexLayout(QQuickItem *parent = nullptr);

    struct Params {
        Axis direction = Axis::Vertical;
        MainAxisAlignment mainAlignment = MainAxisAlignment::Start;
        CrossAxisAlignment crossAlignment = CrossAxisAlignment::Start;
        bool mainSizeMin = false; // take only the room the children need ("tight")
        qreal spacing = 0;
        bool wrap = false;
        qreal runSpacing = 0;
        MainAxisAlignment runAlignment = MainAxisAlignment::Start;
        // Children's flex factors count (the parent hosts expanded children).
        bool hostsFlex = true;
        // Size the cross axis to the largest child's natural extent (intrinsic width/height).
        bool intrinsicCross = false;
        // Right-to-left: horizontal positions are mirrored (start is the right edge).
        bool rtl = false;
        bool operator==(const Params &) const = default;
    };
    void setParams(const Params &params);
    const Params &params() const { return m_params; }

    // True when the last layout met flex children on an unbounded main axis (they were then
    // sized as if they had no flex factor).
    bool hadUnboundedFlex() const { return m_unboundedFlex; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    QSizeF layoutLine(const LayoutConstraints &constraints);
    QSizeF layoutWrap(const LayoutConstraints &constraints);
    void mirror(qreal width);

    Params m_params;
    bool m_unboundedFlex = false;
};

// Space before the first child and between children for a main-axis distribution.
void distributeSpace(MainAxisAlignment alignment, qreal remaining, int count, qreal *leading, qreal *between);
