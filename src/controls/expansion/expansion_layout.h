#pragma once

// What the expansion tile and the panels of a panel list share: a header over a body that opens
// by a factor (0 closed, 1 open), and the motion that drives the factor.

#include "layout/layout_item.h"

#include <QEasingCurve>
#include <QObject>

#include <functional>

class QVariantAnimation;

// The header takes the width offered; the body below it gets the header's width and as much
// height as it needs, of which factor × its height shows (the rest is clipped away).
class ExpansionLayout : public LayoutItem {
    Q_OBJECT
public:
    explicit ExpansionLayout(QQuickItem *parent = nullptr);
    void setParts(LayoutItem *header, LayoutItem *body);
    void setFactor(qreal factor);
    qreal factor() const { return m_factor; }
    // Drawn under header and body, sized to the whole; owned by this item.
    void setBackground(QQuickItem *background);
    LayoutItem *header() const { return m_header; }
    LayoutItem *body() const { return m_body; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    LayoutItem *m_header = nullptr;
    LayoutItem *m_body = nullptr;
    QQuickItem *m_background = nullptr;
    qreal m_factor = 0;
};

// Moves a factor between 0 and 1 towards the open or closed state; apply() runs for every step
// and settled() once the factor has arrived.
class ExpansionMotion : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int durationMs = 200;
        int reverseDurationMs = 200;
        QEasingCurve curve{QEasingCurve::InCubic};
        QEasingCurve reverseCurve{QEasingCurve::InCubic};
    };
    ExpansionMotion(std::function<void(qreal)> apply, QObject *parent);
    // Jumps to the state without animating (and without settled()).
    void jumpTo(bool expanded);
    void moveTo(bool expanded, const Timing &timing);
    bool expanded() const { return m_expanded; }
    bool isMoving() const;
    qreal value() const { return m_value; }

signals:
    void settled();

private:
    void set(qreal value);

    std::function<void(qreal)> m_apply;
    QVariantAnimation *m_animation;
    bool m_expanded = false;
    qreal m_value = 0;
};
