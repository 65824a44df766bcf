/*
 * Lays out a header above a body that shows only a fraction of its natural height, and moves that
 * fraction between closed (0) and open (1) over time. ExpansionLayout stacks the two, clips while
 * not fully open and keeps an owned background sized to itself. ExpansionMotion passes every
 * animation value through set(), which stores it and calls the apply callback.
 */
#include "controls/expansion/expansion_layout.h"

#include <QVariantAnimation>

#include <cmath>

ExpansionLayout::ExpansionLayout(QQuickItem *parent) : LayoutItem(parent) {}

void ExpansionLayout::setParts(LayoutItem *header, LayoutItem *body)
{
    if (header == m_header && body == m_body)
        return;
    m_header = header;
    m_body = body;
    setLayoutChildren({header, body});
    markNeedsLayout();
}

void ExpansionLayout::setFactor(qreal factor)
{
    // Out-of-range input is pinned: 1.4 becomes 1. An unchanged value skips the relayout.
    factor = std::clamp<qreal>(factor, 0, 1);
    if (factor == m_factor)
        return;
    m_factor = factor;
    // The closing body slides under the header's lower edge.
    setClip(factor < 1);
    markNeedsLayout();
}

void ExpansionLayout::setBackground(QQuickItem *background)
{
    // Any earlier background is destroyed, and the item owns the new one.
    delete m_background;
    m_background = background;
    if (background) {
        background->setParentItem(this);
        // A z of -1 keeps it beneath the header and the body.
        background->setZ(-1);
        background->setSize(size());
    }
}

void ExpansionLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    LayoutItem::geometryChange(newGeometry, oldGeometry);
    if (m_background)
        m_background->setSize(newGeometry.size());
}

QSizeF ExpansionLayout::performLayout(const LayoutConstraints &c)
{
    const LayoutConstraints headerC{c.minWidth, c.maxWidth, 0, LayoutConstraints::kInfinity};
    // Without a header, the width is the narrowest the constraints allow and the height is 0.
    const QSizeF header = m_header ? m_header->layout(headerC) : QSizeF(c.constrainWidth(0), 0);
    if (m_header)
        m_header->setPosition({0, 0});
    qreal bodyHeight = 0;
    if (m_body) {
        m_body->setVisible(m_factor > 0);
        // The body is always measured at full height, tight to the header's width, so the factor
        // changes only the height that is reported.
        const QSizeF body = m_body->layout({header.width(), header.width(), 0, LayoutConstraints::kInfinity});
        m_body->setPosition({0, header.height()});
        bodyHeight = body.height() * m_factor;
    }
    // The visible body height snaps to half pixels: 101 × 0.37 = 37.37, and round(74.74) / 2 gives
    // 37.5.
    return c.constrain({header.width(), header.height() + std::round(bodyHeight * 2) / 2});
}

ExpansionMotion::ExpansionMotion(std::function<void(qreal)> apply, QObject *parent)
    : QObject(parent), m_apply(std::move(apply)), m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { set(v.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, &ExpansionMotion::settled);
}

void ExpansionMotion::set(qreal value)
{
    m_value = value;
    if (m_apply)
        m_apply(value);
}

void ExpansionMotion::jumpTo(bool expanded)
{
    m_animation->stop();
    m_expanded = expanded;
    set(expanded ? 1 : 0);
}

void ExpansionMotion::moveTo(bool expanded, const Timing &timing)
{
    m_expanded = expanded;
    const qreal target = expanded ? 1 : 0;
    const int full = expanded ? timing.durationMs : timing.reverseDurationMs;
    // A reversal midway takes the share of the time that is left to go.
    const int duration = int(std::round(full * std::abs(target - m_value)));
    m_animation->stop();
    // With nothing to animate, the target is applied and settled() is sent here, because no
    // finished() would follow.
    if (duration <= 0) {
        set(target);
        emit settled();
        return;
    }
    // Starting from the stored value lets a reversal continue from where the factor stands.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration);
    m_animation->setEasingCurve(expanded ? timing.curve : timing.reverseCurve);
    m_animation->start();
}

bool ExpansionMotion::isMoving() const { return m_animation->state() == QAbstractAnimation::Running; }
