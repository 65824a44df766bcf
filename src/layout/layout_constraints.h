#pragma once

// Layout constraints (box constraints): the range of sizes a parent allows a child. Tight when min == max on an
// axis; unbounded when max is infinite (inside a scroll view or an unconstrained flex axis).

#include <QMarginsF>
#include <QSizeF>

#include <algorithm>
#include <optional>
#include <limits>

struct LayoutConstraints {
    static constexpr qreal kInfinity = std::numeric_limits<qreal>::infinity();

    qreal minWidth = 0;
    qreal maxWidth = kInfinity;
    qreal minHeight = 0;
    qreal maxHeight = kInfinity;

    static LayoutConstraints tight(QSizeF size)
    {
        return {size.width(), size.width(), size.height(), size.height()};
    }
    static LayoutConstraints loose(QSizeF size) { return {0, size.width(), 0, size.height()}; }
    static LayoutConstraints unbounded() { return {}; }

    bool hasBoundedWidth() const { return maxWidth < kInfinity; }
    bool hasBoundedHeight() const { return maxHeight < kInfinity; }
    bool hasTightWidth() const { return minWidth >= maxWidth; }
    bool hasTightHeight() const { return minHeight >= maxHeight; }
    bool isTight() const { return hasTightWidth() && hasTightHeight(); }

    LayoutConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }

    // Shrinks by the insets (margin or padding); never below zero.
    LayoutConstraints deflate(const QMarginsF &m) const
    {
        const qreal h = m.left() + m.right();
        const qreal v = m.top() + m.bottom();
        const qreal minW = std::max<qreal>(0, minWidth - h);
        const qreal minH = std::max<qreal>(0, minHeight - v);
        return {minW, std::max(minW, maxWidth - h), minH, std::max(minH, maxHeight - v)};
    }

    // These constraints, limited to stay within `outer` (the result always satisfies outer).
    LayoutConstraints enforce(const LayoutConstraints &outer) const
    {
        return {std::clamp(minWidth, outer.minWidth, outer.maxWidth),
                std::clamp(maxWidth, outer.minWidth, outer.maxWidth),
                std::clamp(minHeight, outer.minHeight, outer.maxHeight),
                std::clamp(maxHeight, outer.minHeight, outer.maxHeight)};
    }

    // Tightens the given axes to a size, kept within these constraints.
    LayoutConstraints tighten(std::optional<qreal> width, std::optional<qreal> height) const;

    qreal constrainWidth(qreal w) const { return std::clamp(w, minWidth, std::max(minWidth, maxWidth)); }
    qreal constrainHeight(qreal h) const
    {
        return std::clamp(h, minHeight, std::max(minHeight, maxHeight));
    }
    QSizeF constrain(QSizeF s) const { return {constrainWidth(s.width()), constrainHeight(s.height())}; }
    QSizeF biggest() const { return {constrainWidth(kInfinity), constrainHeight(kInfinity)}; }
    QSizeF smallest() const { return {minWidth, minHeight}; }

    bool operator==(const LayoutConstraints &) const = default;
};

inline LayoutConstraints LayoutConstraints::tighten(std::optional<qreal> width, std::optional<qreal> height) const
{
    LayoutConstraints c = *this;
    if (width) {
        const qreal w = constrainWidth(*width);
        c.minWidth = c.maxWidth = w;
    }
    if (height) {
        const qreal h = constrainHeight(*height);
        c.minHeight = c.maxHeight = h;
    }
    return c;
}
