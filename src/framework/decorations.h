#pragma once

// The common decorations of a control, as read from its properties: what the wrapper applies
// around the view's item (opacity, tooltip, size, transforms, alignment, margin, position, badge,
// expansion). Layout-affecting parts can be interpolated for implicit animations.

#include "framework/control_widget.h"

struct ControlWidget::Decor {
    bool full = true; // all steps (LayoutControl) or the reduced set (BaseControl)
    std::optional<qreal> opacity;
    std::optional<ui::Animation> animOpacity;
    Value tooltip;
    bool rtl = false;
    std::optional<qreal> width, height;
    std::optional<ui::Animation> animSize;
    std::optional<qreal> rotation; // radians
    LayoutAlignment rotationOrigin{0, 0};
    std::optional<ui::Animation> animRotation;
    std::optional<qreal> scale;
    LayoutAlignment scaleOrigin{0, 0};
    std::optional<ui::Animation> animScale;
    QPointF offset;
    std::optional<ui::Animation> animOffset;
    std::optional<qreal> aspectRatio;
    std::optional<LayoutAlignment> align;
    std::optional<ui::Animation> animAlign;
    QMarginsF margin;
    std::optional<ui::Animation> animMargin;
    ParentData parentData;
    std::optional<ui::Animation> animPosition;
    Value badge;

    // Nothing to apply: the wrapper passes its constraints straight to the content.
    bool isIdentity() const
    {
        return !opacity && !animOpacity && tooltip.isNil() && !rtl && !width && !height && !animSize && !rotation
            && !animRotation && !scale && !animScale && offset.isNull() && !animOffset && !aspectRatio && !align
            && !animAlign && margin.isNull() && !animMargin && parentData == ParentData() && !animPosition
            && badge.isNil();
    }

    // The state a fraction t of the way from this one to another.
    Decor interpolated(const Decor &to, qreal t) const;
};
