/*
 * Turns the item's own mouse, wheel and native-gesture events, plus presses on passive children
 * caught by the child filter, into calls on one PointerAreaHandler, and follows hover and touch
 * through an event filter on the window. A press stream opens only when the handler's pointerPress
 * returns true. From then on m_active sends moves, extra buttons and the final release to the
 * handler. The stream ends on release, ungrab or cancelStream, and each of these also drops the
 * keep-grab hold. The window filter is placed by watchWindow, which runs again whenever hover,
 * touch watching, the scene or visibility changes, so it sits on the current window or on none.
 */
#include "controls/gestures/pointer_area.h"

#include "layout/pointer_sink.h"
#include "props/event_payloads.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

PointerArea::PointerArea(QQuickItem *parent) : BoxLayout(parent)
{
    // Lets childMouseEventFilter see presses bound for children before the children get them.
    setFiltersChildMouseEvents(true);
}

void PointerArea::setButtons(Qt::MouseButtons buttons)
{
    m_buttons = buttons;
    setAcceptedMouseButtons(buttons);
    // With no buttons left, an open stream is cancelled so the handler is told it ended.
    if (!buttons)
        cancelStream();
}

void PointerArea::setHover(bool on)
{
    m_hover = on;
    watchWindow();
}

void PointerArea::cancelStream()
{
    // With no stream open nothing happens, so the handler gets at most one pointerCancel per
    // stream.
    if (!m_active)
        return;
    m_active = false;
    setKeepMouseGrab(false);
    // The grab is released only while this item still holds it; another grabber is left alone.
    if (window() && window()->mouseGrabberItem() == this)
        ungrabMouse();
    if (m_handler)
        m_handler->pointerCancel();
}

PointerPoint PointerArea::pointOf(const QSinglePointEvent &event, bool doubleClick) const
{
    PointerPoint p;
    p.global = event.scenePosition();
    p.local = mapFromScene(p.global);
    p.button = event.button();
    p.buttons = event.buttons();
    p.modifiers = event.modifiers();
    p.kind = pointerKindOf(event.pointingDevice());
    p.timestamp = event.timestamp();
    p.doubleClick = doubleClick;
    // The point only borrows the event, so p.event is meant for use during the handler call that
    // receives it.
    p.event = &event;
    return p;
}

bool PointerArea::press(QMouseEvent *event, bool doubleClick)
{
    // A press from a button outside m_buttons, or with no handler, is left unaccepted and goes on
    // to the items below.
    if (!m_handler || !(m_buttons & event->button()))
        return false;
    // A double click inside a taken stream is reported as one, any other press during a stream (a
    // second button) becomes a move, and only a fresh press asks the handler, whose false leaves
    // the stream closed.
    if (m_active && doubleClick)
        m_handler->pointerDoubleClick(pointOf(*event, true));
    else if (m_active) // another button joined the stream: report it as a move
        m_handler->pointerMove(pointOf(*event));
    else if (!m_handler->pointerPress(pointOf(*event, doubleClick)))
        return false;
    m_active = true;
    return true;
}

void PointerArea::mousePressEvent(QMouseEvent *event) { event->setAccepted(press(event, false)); }

void PointerArea::mouseDoubleClickEvent(QMouseEvent *event) { event->setAccepted(press(event, true)); }

void PointerArea::mouseMoveEvent(QMouseEvent *event)
{
    if (m_active && m_handler)
        m_handler->pointerMove(pointOf(*event));
}

void PointerArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_active || !m_handler)
        return;
    // buttons() holds what is still down after the release: with left and right held and right
    // released it is left, so the stream stays open.
    if (event->buttons()) { // one of several buttons went up: the stream goes on
        m_handler->pointerMove(pointOf(*event));
        return;
    }
    m_active = false;
    // Drops any keepStream hold so a scroll view may take the next press again.
    setKeepMouseGrab(false);
    m_handler->pointerRelease(pointOf(*event));
}

void PointerArea::mouseUngrabEvent()
{
    // Another item took the grab: the stream ends as a cancel, not a release.
    if (!m_active)
        return;
    m_active = false;
    setKeepMouseGrab(false);
    if (m_handler)
        m_handler->pointerCancel();
}

void PointerArea::itemChange(ItemChange change, const ItemChangeData &data)
{
    BoxLayout::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        watchWindow();
}

void PointerArea::setTouchWatch(bool on)
{
    m_touch = on;
    watchWindow();
}

void PointerArea::watchWindow()
{
    // A window is watched only while hover or touch is wanted and the area is visible; otherwise
    // target is null and the filter comes off.
    QQuickWindow *target = (m_hover || m_touch) && isVisible() ? window() : nullptr;
    if (target == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    // Leaving a window while the pointer is inside ends the hover with an empty point, so every
    // hoverEnter gets its hoverLeave.
    if (m_inside) {
        m_inside = false;
        if (m_handler)
            m_handler->hoverLeave(PointerPoint{});
    }
    m_watched = target;
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool PointerArea::eventFilter(QObject *watched, QEvent *event)
{
    // Events are only read here; what the window does with them is decided by the base filter's
    // result.
    if (watched == m_watched) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
            windowPointer(static_cast<QSinglePointEvent *>(event));
        else if (event->type() == QEvent::Leave)
            windowPointer(nullptr);
        else if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate
                 || event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel)
            windowTouch(static_cast<QTouchEvent *>(event));
    }
    return BoxLayout::eventFilter(watched, event);
}

void PointerArea::windowTouch(const QTouchEvent *event)
{
    if (!m_touch || !m_handler)
        return;
    for (const QEventPoint &point : event->points()) {
        // A TouchCancel ends every point it carries, whatever each point's state.
        const bool cancelled = event->type() == QEvent::TouchCancel;
        if (point.state() == QEventPoint::Pressed && !cancelled) {
            // Only points pressed inside the visible area are recorded. With one finger inside and
            // one outside there is one touchDown, and touchUp follows only for the recorded id,
            // since removeOne fails for the other.
            if (isVisible() && contains(mapFromScene(point.scenePosition()))) {
                m_touches.append(point.id());
                m_handler->touchDown();
            }
        } else if ((point.state() == QEventPoint::Released || cancelled) && m_touches.removeOne(point.id())) {
            m_handler->touchUp();
        }
    }
}

void PointerArea::windowPointer(const QSinglePointEvent *event)
{
    if (!m_hover)
        return;
    // A null event (pointer left the window) always counts as outside.
    const bool inside = event && isVisible() && contains(mapFromScene(event->scenePosition()));
    // Outside and already outside: nothing to report.
    if (!m_handler || (!inside && !m_inside))
        return;
    PointerPoint p;
    if (event)
        p = pointOf(*event);
    if (inside && !m_inside) {
        m_inside = true;
        m_handler->hoverEnter(p);
    } else if (!inside) {
        m_inside = false;
        m_handler->hoverLeave(p);
    } else if (event->type() == QEvent::MouseMove && !event->buttons()) {
        m_handler->hoverMove(p);
    }
}

void PointerArea::wheelEvent(QWheelEvent *event)
{
    // The wheel is accepted only when it is enabled and the handler uses it; otherwise it goes on
    // to what lies below.
    const bool used = m_wheel && m_handler && m_handler->wheel(*event, mapFromScene(event->scenePosition()));
    event->setAccepted(used);
}

bool PointerArea::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture && m_handler) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        const bool used = m_handler->nativeGesture(*gesture, mapFromScene(gesture->scenePosition()));
        event->setAccepted(used);
        // A gesture the handler used stops here; an unused one falls through to the base handling.
        if (used)
            return true;
    }
    return BoxLayout::event(event);
}

bool PointerArea::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    // Only presses on passive surfaces are taken; everything else goes to the child.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // Interactive children keep their presses; only passive surfaces are taken over.
    if (!isPointerSink(item))
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    if (!press(me, event->type() == QEvent::MouseButtonDblClick))
        return false;
    // Takes the exclusive grab of the point, so the moves and release come to the area instead of
    // the child.
    me->setExclusiveGrabber(me->point(0), this);
    return true;
}
