#pragma once

// PointerArea: a box around one child that follows the pointer over its whole area for a view
// that reads raw input (gesture detectors, draggables, dismissibles, viewers, window drag areas).
//
// Presses that reach the child's passive surfaces (painted boxes, which only absorb the pointer)
// are offered to the handler as if they hit the area itself; presses that an interactive child
// (a button, a field, a slider) takes stay with it, so the innermost control wins, as desktop
// users expect. A scroll view around the area takes over a press stream only until the handler
// keeps it (keepStream()), which a drag does once it starts.
//
// Hover is followed from the window's pointer moves, so it is seen over the whole area whatever
// the children do with it (a painted box takes hover to keep it from what lies below).

#include "layout/box_layouts.h"
#include "props/enums.h"

#include <QPointF>
#include <QPointer>
#include <QQuickWindow>

#include <optional>

class QSinglePointEvent;
class QWheelEvent;
class QNativeGestureEvent;
class QKeyEvent;
class QTouchEvent;

struct PointerPoint {
    QPointF local;  // in the area's coordinates
    QPointF global; // in the window's
    Qt::MouseButton button = Qt::NoButton; // the button that changed (press, release)
    Qt::MouseButtons buttons;             // the buttons held after the event
    Qt::KeyboardModifiers modifiers;
    std::optional<PointerDeviceKind> kind;
    quint64 timestamp = 0; // ms, the event's
    bool doubleClick = false; // the second press of a double click
    const QSinglePointEvent *event = nullptr; // none when the pointer left the window
};

class PointerAreaHandler {
public:
    virtual ~PointerAreaHandler() = default;
    // A press over the area: true takes the stream (moves, release, cancel follow).
    virtual bool pointerPress(const PointerPoint &) { return false; }
    virtual void pointerMove(const PointerPoint &) {}
    // The window's double-click signal for the second press of a stream already taken.
    virtual void pointerDoubleClick(const PointerPoint &) {}
    virtual void pointerRelease(const PointerPoint &) {}
    // The stream went elsewhere (a scroll view took it, the window lost the pointer).
    virtual void pointerCancel() {}
    virtual void hoverEnter(const PointerPoint &) {}
    virtual void hoverMove(const PointerPoint &) {}
    virtual void hoverLeave(const PointerPoint &) {}
    // True when the wheel was used up here; false lets it go on (to a scroll view below).
    virtual bool wheel(const QWheelEvent &, const QPointF &) { return false; }
    virtual bool nativeGesture(const QNativeGestureEvent &, const QPointF &) { return false; }
    // Touch points (watched, never taken): one went down over the area, or one of those went up
    // or was cancelled.
    virtual void touchDown() {}
    virtual void touchUp() {}
};

class PointerArea : public BoxLayout {
    Q_OBJECT
public:
    explicit PointerArea(QQuickItem *parent = nullptr);

    void setHandler(PointerAreaHandler *handler) { m_handler = handler; }
    // Which buttons may start a stream, and whether hover is followed.
    void setButtons(Qt::MouseButtons buttons);
    void setHover(bool on);
    void setWheel(bool on) { m_wheel = on; }
    void setTouchWatch(bool on);
    // Called by the handler when a stream must not be taken away any more (a drag started).
    void keepStream(bool keep) { setKeepMouseGrab(keep); }
    bool streamActive() const { return m_active; }
    // Presses are no longer delivered (disabled): an open stream is cancelled.
    void cancelStream();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void wheelEvent(QWheelEvent *event) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    PointerPoint pointOf(const QSinglePointEvent &event, bool doubleClick = false) const;
    bool press(QMouseEvent *event, bool doubleClick);
    void watchWindow();
    void windowPointer(const QSinglePointEvent *event); // null: the pointer left the window

    QPointer<QQuickWindow> m_watched;
    void windowTouch(const QTouchEvent *event);
    bool m_hover = false;
    bool m_touch = false;
    bool m_inside = false;
    QList<int> m_touches; // ids of the touch points that went down over the area

    PointerAreaHandler *m_handler = nullptr;
    Qt::MouseButtons m_buttons;
    bool m_wheel = false;
    bool m_active = false;
};
