/*
 * Keeps one "MaskedContent" look over a view's content. show creates the look on its first call
 * and afterwards only resets its properties; setSweep acts only while a look exists; hide deletes
 * it, so the next show makes a fresh one. The mask travels as a BoxPaint whose decoration holds
 * only the gradient.
 */
#include "framework/masked_content.h"

#include "framework/render_context.h"
#include "painting/box_decoration_item.h" // BoxPaint in a QVariant

#include <QQuickItem>
#include <QVector2D>
#include <QVector4D>

MaskedContent::MaskedContent(RenderContext *context, QQuickItem *parent) : m_context(context), m_parent(parent) {}

void MaskedContent::show(QQuickItem *content, const Gradient &gradient, BlendMode mode, const BorderRadius &radius)
{
    BoxPaint mask;
    mask.decoration.gradient = gradient;
    // The blend mode is sent as the enum's integer value in a double, and the corners as one
    // vector in top-left, top-right, bottom-right, bottom-left order.
    const QVariantMap props{
        {QStringLiteral("source"), QVariant::fromValue(content)},
        {QStringLiteral("maskPaint"), QVariant::fromValue(mask)},
        {QStringLiteral("mode"), double(int(mode))},
        {QStringLiteral("radii"),
         QVector4D(float(radius.topLeft), float(radius.topRight), float(radius.bottomRight), float(radius.bottomLeft))},
    };
    if (!m_look) {
        m_look = m_context->createVisual(QStringLiteral("MaskedContent"), m_parent, props);
        m_look->setZ(1); // over the content it stands for
        return;
    }
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        m_look->setProperty(it.key().toLatin1().constData(), it.value());
}

void MaskedContent::setSweep(QPointF sweep)
{
    if (m_look)
        m_look->setProperty("sweep", QVector2D(float(sweep.x()), float(sweep.y())));
}

void MaskedContent::hide()
{
    delete m_look;
    m_look = nullptr;
}
