#pragma once

// A look over a view's content that draws the content blended with a gradient by a blend mode
// and clipped to rounded corners (ShaderMask, Shimmer). The content stays a normal child of the
// view's item; the look covers it and hides it while the effect draws. A renderer without shaders
// (the software one) shows the content as it is.

#include "props/enums.h"
#include "props/geometry.h"
#include "props/gradients.h"

#include <QPointF>

class QQuickItem;
class RenderContext;

class MaskedContent {
public:
    MaskedContent(RenderContext *context, QQuickItem *parent);
    void show(QQuickItem *content, const Gradient &gradient, BlendMode mode, const BorderRadius &radius = {});
    // Shifts where the gradient is read, as a fraction of the content's size (a moving highlight).
    void setSweep(QPointF sweep);
    // The content as it is, without the effect.
    void hide();

private:
    RenderContext *m_context;
    QQuickItem *m_parent;
    QQuickItem *m_look = nullptr;
};
