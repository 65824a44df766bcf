#pragma once

// ScrollArea: a layout item that shows a window onto content longer than itself along one axis,
// and the scroll position ("controller") of that window: the offset in pixels, its extent and the
// viewport's length. It takes the input desktop users expect (wheel and touchpad, dragging with a
// fling, PageUp/PageDown/Home/End and, when it holds the focus, the arrow keys), draws one scroll
// bar in our look, animates programmatic moves, and reports the scroll notifications (start,
// update, end, overscroll, user direction) as signals.
//
// Subclasses lay the content out: SingleChildScrollArea below (Column, Row, the view body) and the
// virtual list of the list controls. A subclass calls setExtents() from performLayout() and
// reacts to offset changes in applyPixels().

#include "layout/layout_item.h"
#include "props/enums.h" // Axis

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

class QVariantAnimation;
class RenderContext;
class EventRelay;

class ScrollArea : public LayoutItem {
    Q_OBJECT
public:
    // How the bar shows: while scrolling (and hovered), always, or never (zero thickness).
    enum class BarMode { Auto, Always, Hidden };
    // The user's scroll direction as reported: forward moves toward the zero offset.
    enum class Direction { Idle, Forward, Reverse };

    explicit ScrollArea(Axis axis, QQuickItem *parent = nullptr);
    ~ScrollArea() override;

    Axis axis() const { return m_axis; }
    void setAxis(Axis axis);
    bool isVertical() const { return m_axis == Axis::Vertical; }
    // Offset 0 at the end (bottom or right) of the viewport: input moves the other way round.
    void setReverse(bool reverse);
    bool isReverse() const { return m_reverse; }

    qreal pixels() const { return m_pixels; }
    qreal minExtent() const { return 0; }
    qreal maxExtent() const { return m_maxExtent; }
    qreal viewportDimension() const { return m_viewport; }

    // Moves to the offset (clamped) at once, reporting start, update and end.
    void jumpTo(qreal pixels);
    // Animates to the offset (clamped when the animation starts and on every step).
    void animateTo(qreal pixels, int durationMs, const QEasingCurve &curve);
    // Once the next layout has run, animates to the end (the "auto_scroll" behaviour).
    void scrollToEndAfterLayout(int durationMs, const QEasingCurve &curve);
    // Moves so that the item (a descendant) is wholly inside the viewport, as little as needed.
    // False when it is not a descendant or nothing had to move.
    bool ensureVisible(QQuickItem *item, int durationMs, const QEasingCurve &curve);

    // The bar's look; made on first need through the context.
    void setBar(BarMode mode, RenderContext *context, const QColor &thumbColor);
    // A vertical bar along the left edge (right-to-left layouts) instead of the right one.
    void setBarOnLeft(bool left);
    QQuickItem *barItem() const { return m_bar; }

signals:
    void scrollStarted();
    void scrollUpdated(qreal delta);
    void scrollEnded();
    void overscrolled(qreal amount, qreal velocity);
    void userDirectionChanged(ScrollArea::Direction direction);

protected:
    // Subclasses: after laying out, the total offset range and the viewport length.
    void setExtents(qreal maxExtent, qreal viewport);
    // The offset changed: move or re-lay out the content.
    virtual void applyPixels() = 0;
    // Corrects the offset without a notification (content above the anchor changed size).
    void correctPixels(qreal pixels);
    // Places the bar over the viewport; subclasses call it at the end of performLayout().
    void layoutBar();

    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

private:
    enum class Activity { Idle, Drag, Wheel, Ballistic, Animation };
    qreal mainOf(QPointF p) const { return isVertical() ? p.y() : p.x(); }
    // Sets the offset (clamped) inside an activity; reports overscroll of the refused rest.
    qreal moveTo(qreal pixels, qreal velocity = 0);
    void beginActivity(Activity activity);
    void endActivity();
    void setDirection(Direction direction);
    void stopAnimation();
    // The one animation of the area, stepping through the values from..to.
    void runAnimation(qreal from, qreal to, int durationMs, const QEasingCurve &curve, std::function<void(qreal)> step,
                      bool endsActivity);
    void startFling(qreal velocity);
    void dragStart(qreal pos);
    void dragMove(qreal pos);
    void dragEnd();
    void updateBar();
    void fadeBarLater();

    Axis m_axis;
    bool m_reverse = false;
    qreal m_pixels = 0;
    qreal m_maxExtent = 0;
    qreal m_viewport = 0;
    Activity m_activity = Activity::Idle;
    Direction m_direction = Direction::Idle;
    QVariantAnimation *m_animation = nullptr;
    qreal m_wheelTarget = 0;
    QTimer m_wheelIdle;
    QTimer m_barFade;
    // Dragging: the pointer's main-axis position, the offset then, and recent samples for the
    // fling velocity.
    bool m_pressed = false;
    bool m_dragging = false;
    qreal m_pressPos = 0;
    qreal m_pressPixels = 0;
    QList<QPair<qint64, qreal>> m_samples;
    QElapsedTimer m_clock;
    // End-of-content request ("auto_scroll").
    bool m_toEndPending = false;
    int m_toEndMs = 0;
    QEasingCurve m_toEndCurve;

    BarMode m_barMode = BarMode::Auto;
    bool m_barOnLeft = false;
    QQuickItem *m_bar = nullptr;
    EventRelay *m_barRelay = nullptr;
};

// The scroll area of one child (Column, Row, the view body): the child is laid out without a
// limit along the axis and with the area's own limits across it.
class SingleChildScrollArea : public ScrollArea {
    Q_OBJECT
public:
    explicit SingleChildScrollArea(Axis axis, QQuickItem *parent = nullptr);
    void setChild(LayoutItem *child);
    LayoutItem *child() const { return layoutChildren().value(0); }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void applyPixels() override;
};
