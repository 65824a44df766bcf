// WindowDragArea: dragging it moves the real window through the window system's own move (or,
// under a window manager that offers none, by following the pointer itself); a double click
// maximises or restores the window.

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/pointer_area.h"
#include "controls/gestures/pointer_tracks.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/event_payloads.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QQuickWindow>

namespace {

using namespace Qt::Literals::StringLiterals;

// A release and the next press within 300 ms and 100 px of each other count as a double click.
constexpr qint64 kDoubleClickMs = 300;
constexpr qreal kDoubleClickSlop = 100;

// Acts as its own PointerArea handler: it takes every left-button press, starts a drag once the
// pointer passes the pan slop, and detects double clicks with its own clock.
class WindowDragAreaControl : public ItemControlView<PointerArea>, public PointerAreaHandler {
public:
    explicit WindowDragAreaControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setHandler(this);
        m_item->setButtons(Qt::LeftButton);
        m_clock.start();
    }
    // Detaches itself so the area calls no handler after this object is gone.
    ~WindowDragAreaControl() override { m_item->setHandler(nullptr); }

    void build() override
    {
        VORN_DEBUG(u"WindowDragArea build: %1"_s.arg(control()->id()));
        ControlWidget *content = buildWidget("content");
        if (!content)
            throw VornError(u"WindowDragArea.content must be provided and visible"_s);
        m_item->setChild(content);
    }

    bool pointerPress(const PointerPoint &p) override
    {
        m_press = p;
        // Screen coordinates are kept because the window itself moves while it follows, which
        // would shift window coordinates under the pointer.
        m_pressScreen = screenPosition(p);
        m_moving = false;
        m_following = false;
        m_velocity.reset();
        m_velocity.add(p.global);
        const qint64 now = m_clock.elapsed();
        // A release at 1000 ms and a press at 1250 ms, 40 px apart, pass both tests (250 ≤ 300, 40
        // ≤ 100). Clearing m_lastUp makes a third click start a new pair.
        if (control()->getBool("maximizable", true) && m_lastUp
            && now - m_lastUp->first <= kDoubleClickMs && QLineF(p.global, m_lastUp->second).length() <= kDoubleClickSlop) {
            m_lastUp.reset();
            toggleMaximized();
        }
        // Every left press is taken, a double click too, so the moves and the release that follow
        // come here.
        return true;
    }

    void pointerMove(const PointerPoint &p) override
    {
        m_velocity.add(p.global);
        QQuickWindow *w = m_item->window();
        if (m_following && w) {
            // The window goes to its start plus the pointer's travel on screen: a start of
            // (100,100) and a travel of (+30,−10) give (130,90).
            w->setPosition(m_windowStart + (screenPosition(p) - m_pressScreen).toPoint());
            return;
        }
        // No drag starts until the pointer leaves the slop around the press (2 px for a mouse, 36
        // for touch), and drag_start fires once per stream.
        if (m_moving || QLineF(p.global, m_press.global).length() <= panSlop(p.kind))
            return;
        m_moving = true;
        control()->triggerEvent(u"drag_start"_s,
                                DragStartDetails{p.kind, p.local, p.global, Duration{qint64(p.timestamp) * 1000}}.toMap());
        // startSystemMove returning false means the window system offers no move of its own.
        if (w && !w->startSystemMove()) {
            // No move of the window system's: the window follows the pointer from here.
            m_following = true;
            m_windowStart = w->position();
            w->setPosition(m_windowStart + (screenPosition(p) - m_pressScreen).toPoint());
        }
    }

    void pointerRelease(const PointerPoint &p) override
    {
        // The time and place of the release are kept for the double-click test of the next press.
        if (control()->getBool("maximizable", true))
            m_lastUp = std::make_pair(m_clock.elapsed(), p.global);
        finish(p.local, p.global);
    }

    void pointerCancel() override
    {
        // A cancelled stream can't begin a double click, and its drag_end is placed at the press.
        m_lastUp.reset();
        finish(m_press.local, m_press.global);
    }

private:
    static QPointF screenPosition(const PointerPoint &p)
    {
        return p.event ? p.event->globalPosition() : QPointF(QCursor::pos());
    }

    void finish(QPointF local, QPointF global)
    {
        m_following = false;
        // drag_end is sent only after a drag_start.
        if (!m_moving)
            return;
        m_moving = false;
        control()->triggerEvent(u"drag_end"_s, DragEndDetails{local, global, m_velocity.velocity(), std::nullopt}.toMap());
    }

    void toggleMaximized()
    {
        QQuickWindow *w = m_item->window();
        if (!w)
            return;
        const bool maximized = w->windowStates().testFlag(Qt::WindowMaximized);
        if (maximized)
            w->showNormal();
        else
            w->showMaximized();
        // The event says what was done, taken from the state before the toggle.
        control()->triggerEvent(u"double_tap"_s, maximized ? u"unmaximize"_s : u"maximize"_s);
    }

    PointerPoint m_press;
    QPointF m_pressScreen;
    QPoint m_windowStart;
    bool m_moving = false;
    bool m_following = false; // moving the window by hand
    QElapsedTimer m_clock;
    std::optional<std::pair<qint64, QPointF>> m_lastUp;
    VelocityTracker m_velocity;
};

} // namespace

std::unique_ptr<ControlView> createWindowDragAreaControl(ControlWidget *widget)
{
    return std::make_unique<WindowDragAreaControl>(widget);
}
