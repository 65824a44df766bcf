/*
 * Drives one QQuickWindow on X11 through Qt calls, raw XCB properties and client messages (Motif
 * hints, _NET_WM_STATE, theme variant, input focus), and a session-bus launcher-entry signal for
 * task bar progress and badge. An event filter turns the window's Qt events into named events for
 * the registered listeners. Moves and resizes go through one lazily made QVariantAnimation.
 * m_afterFullScreen carries a geometry asked for during full screen over to the moment full screen
 * ends, and m_settled holds callbacks until the running animation finishes. XCB changes are
 * flushed right away, since nothing else would send them.
 */
#include "window/quick_window_manager.h"

#include "models/diagnostics.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QVariantAnimation>
#include <QWindowStateChangeEvent>


#include <xcb/xcb.h>

namespace {

// Every animated move or resize lasts this many milliseconds, with the OutCubic curve set where
// the animation is made.
constexpr int kAnimationMs = 200;
// "moved" is reported once the window has held still this long.
constexpr int kMovedQuietMs = 150;

// This is the XCB connection Qt itself uses, or null when there is no application or the platform
// is not X11. Every X call below checks for it and becomes a no-op or a logged notice without it.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The call blocks for the server's reply. only_if_exists is 0, so a name the server does not
    // know yet is created rather than answered with none.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    // XCB_ATOM_NONE stands for a failed request. XCB allocates the reply with malloc, so free()
    // releases it, and free(nullptr) is harmless.
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    // This is the root window of the first screen in the setup, the target of the _NET_WM_STATE
    // client messages below.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

} // namespace

QuickWindowManager::QuickWindowManager(QQuickWindow *window) : m_window(window)
{
    // Each Move event restarts this single-shot timer, so a drag gives one "moved", 150 ms after
    // the last position, rather than one per position.
    m_moved.setSingleShot(true);
    m_moved.setInterval(kMovedQuietMs);
    connect(&m_moved, &QTimer::timeout, this, [this] { emitEvent(QStringLiteral("moved")); });
    if (!window)
        return;
    // This seeds the baseline the WindowStateChange handler compares with; otherwise the first
    // change would be judged against an empty state.
    m_confirmedStates = window->windowStates();
    window->installEventFilter(this);
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_window)
            emitEvent(m_window->isActive() ? QStringLiteral("focus") : QStringLiteral("blur"));
    });
}

QuickWindowManager::~QuickWindowManager()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void QuickWindowManager::logOnce(const QString &text)
{
    // The set is static and so shared by every manager in the process: each notice text is logged
    // once per run, not once per window.
    static QSet<QString> seen;
    if (seen.contains(text))
        return;
    seen.insert(text);
    VORN_DEBUG(text);
}

std::optional<WindowState> QuickWindowManager::state() const
{
    if (!m_window)
        return std::nullopt;
    const QQuickWindow &w = *m_window;
    const Qt::WindowStates states = w.windowStates();
    const Qt::WindowFlags flags = w.flags();
    WindowState s;
    s.maximized = states.testFlag(Qt::WindowMaximized);
    s.minimized = states.testFlag(Qt::WindowMinimized);
    s.fullScreen = states.testFlag(Qt::WindowFullScreen);
    s.alwaysOnTop = flags.testFlag(Qt::WindowStaysOnTopHint);
    s.focused = w.isActive();
    s.visible = w.isVisible();
    // Qt keeps no flag for these, so they come from this object's own fields, as last set through
    // its setters.
    s.minimizable = m_minimizable;
    s.maximizable = m_maximizable;
    s.resizable = m_resizable;
    s.preventClose = m_preventClose;
    s.skipTaskBar = m_skipTaskBar;
    s.width = w.width();
    s.height = w.height();
    s.left = w.x();
    s.top = w.y();
    s.opacity = w.opacity();
    return s;
}

// The callback is answered synchronously, before this returns; when the window is gone it gets no
// state and an error text.
void QuickWindowManager::getWindowState(StateCallback done)
{
    const auto s = state();
    if (s)
        done(s, {});
    else
        done(std::nullopt, QStringLiteral("The window is gone"));
}

// ---- Events ------------------------------------------------------------------------------------

int QuickWindowManager::addEventListener(std::function<void(const QString &)> listener)
{
    // Ids count up from m_nextListener and are never reused, so a stale id cannot remove a later
    // listener.
    m_listeners.insert(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void QuickWindowManager::removeEventListener(int id) { m_listeners.remove(id); }

void QuickWindowManager::emitEvent(const QString &name)
{
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto &l : listeners)
        l(name);
}

bool QuickWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        emitEvent(QStringLiteral("close"));
        // "close" is emitted even when the close is then refused. destroy() sets m_destroying so
        // that preventClose cannot block its own close.
        if (m_preventClose && !m_destroying) {
            // Ignoring the event and returning true keeps Qt from closing the window.
            event->ignore();
            return true;
        }
        break;
    case QEvent::WindowStateChange: {
        // Compared with the last state the window manager confirmed: a change this side asked
        // for is already in windowStates() before the confirmation arrives.
        const Qt::WindowStates before = m_confirmedStates;
        const Qt::WindowStates now = m_window->windowStates();
        m_confirmedStates = now;
        auto gained = [&](Qt::WindowState s) { return !before.testFlag(s) && now.testFlag(s); };
        auto lost = [&](Qt::WindowState s) { return before.testFlag(s) && !now.testFlag(s); };
        // Each flag is checked on its own, so one change can emit several events. Going from
        // maximised to minimised, with maximised cleared, emits "minimize" and then "unmaximize".
        if (gained(Qt::WindowMinimized))
            emitEvent(QStringLiteral("minimize"));
        if (lost(Qt::WindowMinimized))
            emitEvent(QStringLiteral("restore"));
        if (gained(Qt::WindowMaximized))
            emitEvent(QStringLiteral("maximize"));
        if (lost(Qt::WindowMaximized))
            emitEvent(QStringLiteral("unmaximize"));
        if (gained(Qt::WindowFullScreen))
            emitEvent(QStringLiteral("enter-full-screen"));
        if (lost(Qt::WindowFullScreen)) {
            emitEvent(QStringLiteral("leave-full-screen"));
            // A geometry asked for during full screen was stashed by animateGeometry.
            // std::exchange takes it out once, and the zero-delay timer starts the move on a later
            // turn of the loop, after the old geometry has come back.
            if (const std::optional<QRect> to = std::exchange(m_afterFullScreen, std::nullopt)) {
                QTimer::singleShot(0, this, [this, to] {
                    animateGeometry(to->x(), to->y(), to->width(), to->height());
                    flush();
                });
            }
        }
        break;
    }
    case QEvent::Move:
        m_moved.start();
        break;
    case QEvent::Resize:
        // This is skipped while our own correction is pending (m_adjusting) or while an animation
        // resizes the window, since animateGeometry already applies the ratio to its target.
        if (m_aspectRatio > 0 && !m_adjusting && !isAnimating()) {
            // The user (or the window manager) resized: keep the ratio, led by the width.
            const int wanted = qRound(m_window->width() / m_aspectRatio);
            // Maximised and full-screen sizes belong to the window manager and are not forced to
            // the ratio.
            if (wanted != m_window->height() && !m_window->windowStates().testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen)) {
                m_adjusting = true;
                // The resize is deferred out of the event filter. m_adjusting stays set until it
                // has been applied, so Resize events arriving meanwhile start no second
                // correction.
                QTimer::singleShot(0, this, [this, wanted] {
                    if (m_window)
                        m_window->resize(m_window->width(), wanted);
                    flush();
                    m_adjusting = false;
                });
            }
        }
        break;
    default:
        break;
    }
    return false;
}

// ---- Operations --------------------------------------------------------------------------------

void QuickWindowManager::flush()
{
    // Qt sends its X requests when X events come in; changes made with nothing coming in
    // would wait in the buffer.
    if (xcb_connection_t *c = x11Connection())
        xcb_flush(c);
}

void QuickWindowManager::setTitle(const QString &title)
{
    if (m_window)
        m_window->setTitle(title);
}

void QuickWindowManager::setBackgroundColor(const QColor &color)
{
    if (m_window && color.isValid())
        m_window->setColor(color);
}

void QuickWindowManager::animateGeometry(std::optional<double> left, std::optional<double> top,
                                         std::optional<double> width, std::optional<double> height)
{
    if (!m_window)
        return;
    // A request made during a running animation starts from that animation's target, so the sides
    // not given keep their pending values instead of a half-way frame.
    const QRect from = m_geometry && m_geometry->state() == QAbstractAnimation::Running
                           ? m_geometry->endValue().toRect()
                           : m_window->geometry();
    QRect to(QPoint(left ? qRound(*left) : from.x(), top ? qRound(*top) : from.y()),
             QSize(width ? qRound(*width) : from.width(), height ? qRound(*height) : from.height()));
    // With a ratio set, any size request takes its height from the width, even when a height was
    // passed. For example, width 800 at ratio 1.6 gives height 500.
    if (m_aspectRatio > 0 && (width || height))
        to.setHeight(qRound(to.width() / m_aspectRatio));
    // The animation is made once, on first use, as a child of this object.
    if (!m_geometry) {
        m_geometry = new QVariantAnimation(this);
        m_geometry->setDuration(kAnimationMs);
        m_geometry->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_geometry, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            if (m_window)
                m_window->setGeometry(v.toRect());
            flush();
        });
        // Frames are interpolated, so on finish the exact end rectangle is set. The whenSettled
        // callbacks are then moved out before they run, so a callback may queue a new one for the
        // next animation.
        connect(m_geometry, &QVariantAnimation::finished, this, [this] {
            if (m_window)
                m_window->setGeometry(m_geometry->endValue().toRect());
            flush();
            const auto waiting = std::move(m_settled);
            m_settled.clear();
            for (const auto &done : waiting)
                done();
        });
    }
    // stop() part-way through does not emit finished, so callbacks in m_settled stay queued until
    // some animation does finish.
    m_geometry->stop();
    if (m_window->windowStates().testFlag(Qt::WindowFullScreen)) {
        // Leaving full screen restores the old geometry: the new one follows it.
        m_afterFullScreen = to;
        return;
    }
    if (!m_window->isVisible()) {
        m_window->setGeometry(to); // nothing to watch: no animation
        return;
    }
    // The animation starts from the real current geometry; from only served to fill in the sides
    // that were not given.
    m_geometry->setStartValue(m_window->geometry());
    m_geometry->setEndValue(to);
    m_geometry->start();
}

// Setting the current time to the duration lets the animation reach its end, so the finished
// handler sets the target geometry and runs the waiting whenSettled callbacks before the caller
// goes on.
void QuickWindowManager::finishAnimation()
{
    // A frame of a running move would undo what the window manager does next (full screen,
    // maximise) or race new size hints to it: the move ends where it was going first.
    if (isAnimating())
        m_geometry->setCurrentTime(m_geometry->duration());
}

bool QuickWindowManager::isAnimating() const
{
    return m_geometry && m_geometry->state() == QAbstractAnimation::Running;
}

// done runs at once when nothing is animating, otherwise when the running animation finishes.
void QuickWindowManager::whenSettled(std::function<void()> done)
{
    if (isAnimating())
        m_settled.append(std::move(done));
    else
        done();
}

void QuickWindowManager::setMinimumSize(double width, double height)
{
    // The limit is only stored here; applySizeLimits decides whether it applies, depending on
    // m_resizable.
    m_minSize = QSizeF(width, height);
    applySizeLimits();
}

void QuickWindowManager::setMaximumSize(double width, double height)
{
    m_maxSize = QSizeF(width, height);
    applySizeLimits();
}

void QuickWindowManager::applySizeLimits()
{
    if (!m_window)
        return;
    finishAnimation();
    // A window that is not resizable has its minimum and maximum pinned to its current size. The
    // stored limits are kept and come back when it becomes resizable again.
    if (!m_resizable) {
        m_window->setMinimumSize(m_window->size());
        m_window->setMaximumSize(m_window->size());
        return;
    }
    // Negative minimums become 0, and fractions are rounded.
    m_window->setMinimumSize(QSize(qMax(0, qRound(m_minSize.width())), qMax(0, qRound(m_minSize.height()))));
    // -1 is no limit: the largest size Qt accepts.
    auto limit = [](double v) { return v < 0 ? (1 << 24) - 1 : qRound(v); };
    m_window->setMaximumSize(QSize(limit(m_maxSize.width()), limit(m_maxSize.height())));
}

void QuickWindowManager::setOpacity(double opacity)
{
    // Opacity is clamped to 0..1, so 1.5 gives a fully opaque window.
    if (m_window)
        m_window->setOpacity(qBound(0.0, opacity, 1.0));
}

void QuickWindowManager::setAspectRatio(double ratio)
{
    // A zero or negative ratio switches the ratio off, and later resizes keep their own height.
    m_aspectRatio = ratio > 0 ? ratio : 0;
    // Passing only the width makes animateGeometry derive the height: a window 900 wide at ratio
    // 1.5 goes to 600 high.
    if (m_aspectRatio > 0 && m_window)
        animateGeometry(std::nullopt, std::nullopt, m_window->width(), std::nullopt);
}

void QuickWindowManager::setDarkFrame(bool dark)
{
    // The frame's colour variant as desktops read it from the client window.
    xcb_connection_t *c = x11Connection();
    if (!c || !m_window) {
        logOnce(QStringLiteral("Window brightness: no X11 connection, ignored"));
        return;
    }
    const QByteArray value = dark ? "dark" : "light";
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    // The property _GTK_THEME_VARIANT on the window is replaced with the UTF-8 text "dark" or
    // "light".
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(m_window->winId()), atom(c, "_GTK_THEME_VARIANT"),
                        utf8, 8, uint32_t(value.size()), value.constData());
    xcb_flush(c);
}

void QuickWindowManager::setFlag(Qt::WindowType flag, bool on)
{
    // Nothing happens when the flag already has the wanted value. Otherwise Qt rewrites the
    // window's hints when the flag changes, so ours are written again afterwards.
    if (!m_window || m_window->flags().testFlag(flag) == on)
        return;
    m_window->setFlag(flag, on);
    writeMotifHints();
}

void QuickWindowManager::setMinimizable(bool on)
{
    m_minimizable = on;
    writeMotifHints();
}

void QuickWindowManager::setMaximizable(bool on)
{
    m_maximizable = on;
    writeMotifHints();
}

void QuickWindowManager::writeMotifHints()
{
    // What the window manager offers (move, resize, minimise, maximise, close) and which
    // decorations it draws, rewritten after every flag change (Qt writes its own then).
    xcb_connection_t *c = x11Connection();
    if (!c || !m_window)
        return;
    // These are the flag words of the _MOTIF_WM_HINTS layout; the first word says which of the
    // following words are valid.
    enum : uint32_t { Functions = 1, Decorations = 2 };
    enum : uint32_t { FResize = 2, FMove = 4, FMinimize = 8, FMaximize = 16, FClose = 32 };
    enum : uint32_t { DBorder = 2, DResize = 4, DTitle = 8, DMenu = 16, DMinimize = 32, DMaximize = 64 };
    uint32_t functions = FClose;
    uint32_t decorations = 0;
    if (m_movable)
        functions |= FMove;
    if (m_resizable)
        functions |= FResize;
    if (m_minimizable)
        functions |= FMinimize;
    // Maximise is offered only to a resizable window.
    if (m_maximizable && m_resizable)
        functions |= FMaximize;
    // A frameless window, or one whose title bar is hidden, gets no decorations at all, whatever
    // functions it keeps.
    if (!m_frameless && !m_titleBarHidden) {
        decorations = DBorder | DTitle | DMenu;
        if (m_resizable)
            decorations |= DResize;
        if (functions & FMinimize)
            decorations |= DMinimize;
        if (functions & FMaximize)
            decorations |= DMaximize;
    }
    // For example, a framed window that is movable, resizable and maximizable but not minimizable
    // gives functions 32|4|2|16 = 54 and decorations 2|8|16|4|64 = 94. The last two words, input
    // mode and status, stay 0.
    const uint32_t hints[5] = {Functions | Decorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    // The property's type is the hint atom itself, in 32-bit format with five items.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(m_window->winId()), motif, motif, 32, 5, hints);
    xcb_flush(c);
}

void QuickWindowManager::minimize()
{
    // Any running move is ended first, for the reason finishAnimation gives.
    finishAnimation();
    if (m_window && !m_window->windowStates().testFlag(Qt::WindowMinimized))
        m_window->showMinimized();
}

void QuickWindowManager::restore()
{
    if (!m_window || !m_window->windowStates().testFlag(Qt::WindowMinimized))
        return;
    // Only the minimised flag is cleared, so a window that was maximised before it was minimised
    // comes back maximised; show() then maps it.
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
}

void QuickWindowManager::maximize()
{
    finishAnimation();
    if (m_window && !m_window->windowStates().testFlag(Qt::WindowMaximized))
        m_window->setWindowStates((m_window->windowStates() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void QuickWindowManager::unmaximize()
{
    if (m_window && m_window->windowStates().testFlag(Qt::WindowMaximized))
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMaximized);
}

void QuickWindowManager::setFullScreen(bool on)
{
    // When the window is already in the asked state nothing happens, so a running animation is not
    // cut short for nothing.
    if (!m_window || m_window->windowStates().testFlag(Qt::WindowFullScreen) == on)
        return;
    finishAnimation();
    Qt::WindowStates states = m_window->windowStates();
    states.setFlag(Qt::WindowFullScreen, on);
    m_window->setWindowStates(states);
}

QRect QuickWindowManager::screenArea() const
{
    // The window's own screen is used, or else the primary one; with no screen at all the area is
    // an empty rectangle.
    QScreen *screen = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void QuickWindowManager::align(double x, double y)
{
    if (!m_window)
        return;
    const QRect area = screenArea();
    // While an animation runs, its target size counts, so the alignment fits the size the window
    // is heading to.
    const QSize size = m_geometry && isAnimating() ? m_geometry->endValue().toRect().size() : m_window->size();
    // x and y run from -1 (left or top edge) to 1 (right or bottom edge). For an area at x 0 that
    // is 1920 wide and a window 800 wide, x 0 gives 0 + 1120 * 1 / 2 = 560, x -1 gives 0, and x 1
    // gives 1120.
    const double left = area.x() + (area.width() - size.width()) * (x + 1) / 2;
    const double top = area.y() + (area.height() - size.height()) * (y + 1) / 2;
    animateGeometry(left, top, std::nullopt, std::nullopt);
}

void QuickWindowManager::center() { align(0, 0); }

void QuickWindowManager::setIcon(const QString &path)
{
    if (!m_window)
        return;
    const QIcon icon(path);
    // A path that yields no image sizes leaves the current icon in place and writes a diagnostic.
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        VORN_DEBUG(QStringLiteral("Window icon cannot be read: ") + path);
        return;
    }
    m_window->setIcon(icon);
}

void QuickWindowManager::setShadow(bool)
{
    // On X11 the shadow belongs to the compositor or the window manager's theme.
    logOnce(QStringLiteral("Window shadow: X11 gives clients no control over it, ignored"));
}

void QuickWindowManager::setResizable(bool on)
{
    if (m_resizable == on)
        return;
    m_resizable = on;
    // Limits come before hints: applySizeLimits pins or frees the size, then the hints offer or
    // withdraw resize and maximise.
    applySizeLimits();
    writeMotifHints();
}

void QuickWindowManager::setMovable(bool on)
{
    if (m_movable == on)
        return;
    m_movable = on;
    writeMotifHints();
}

void QuickWindowManager::setAlwaysOnTop(bool on)
{
    // The opposite hint is cleared first, so the window does not carry both.
    if (on)
        setFlag(Qt::WindowStaysOnBottomHint, false);
    setFlag(Qt::WindowStaysOnTopHint, on);
}

void QuickWindowManager::setAlwaysOnBottom(bool on)
{
    if (on)
        setFlag(Qt::WindowStaysOnTopHint, false);
    setFlag(Qt::WindowStaysOnBottomHint, on);
}

void QuickWindowManager::setTitleBarHidden(bool hidden, bool buttonsHidden)
{
    if (hidden && !buttonsHidden)
        logOnce(QStringLiteral("Window title bar: on X11 the buttons go with the title bar"));
    m_titleBarHidden = hidden;
    // FramelessWindowHint stays on while the title bar is hidden or setFrameless() was called;
    // this class has no call that turns m_frameless off.
    setFlag(Qt::FramelessWindowHint, m_frameless || m_titleBarHidden);
    writeMotifHints();
}

void QuickWindowManager::setFrameless()
{
    m_frameless = true;
    setFlag(Qt::FramelessWindowHint, true);
    writeMotifHints();
}

void QuickWindowManager::show()
{
    if (m_window && !m_window->isVisible())
        m_window->show();
}

void QuickWindowManager::hide()
{
    if (m_window && m_window->isVisible())
        m_window->hide();
}

void QuickWindowManager::focus()
{
    // A minimised window is not activated; toFront() restores and shows it first.
    if (!m_window || m_window->isActive() || m_window->windowStates().testFlag(Qt::WindowMinimized))
        return;
    m_window->requestActivate();
}

void QuickWindowManager::blur()
{
    if (!m_window || !m_window->isActive())
        return;
    xcb_connection_t *c = x11Connection();
    if (!c) {
        logOnce(QStringLiteral("Window blur: no X11 connection, ignored"));
        return;
    }
    // Keyboard focus goes back to whatever is under the pointer (the desktop when nothing is).
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(c);
}

void QuickWindowManager::toFront()
{
    if (!m_window)
        return;
    // The window is unminimised and mapped before it is raised and asked for focus.
    restore();
    show();
    m_window->raise();
    m_window->requestActivate();
}

void QuickWindowManager::sendNetWmState(const char *atomName, bool on)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !m_window)
        return;
    const xcb_window_t id = xcb_window_t(m_window->winId());
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t value = atom(c, atomName);
    // A mapped window must ask the window manager through a client message. An unmapped one has
    // its property edited directly.
    if (m_window->isVisible()) {
        // A mapped window asks the window manager.
        xcb_client_message_event_t ev = {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = id;
        ev.type = netWmState;
        // data32[0] is 1 to add the state and 0 to remove it, and data32[1] is the state atom;
        // data32[2] stays 0 (no second atom).
        ev.data.data32[0] = on ? 1 : 0;
        ev.data.data32[1] = value;
        ev.data.data32[3] = 1; // from a normal application
        // The event goes to the root window with the substructure masks, which is where the window
        // manager listens.
        xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
    } else {
        // An unmapped one carries the state into its first mapping.
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
        QList<xcb_atom_t> atoms;
        // The property is read up to 1024 32-bit items. The value length is in bytes, hence the
        // division by 4 to count atoms.
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        // Removing the atom first keeps it from appearing twice when it is turned on again.
        atoms.removeAll(value);
        if (on)
            atoms.append(value);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                            atoms.constData());
    }
    xcb_flush(c);
}

void QuickWindowManager::setSkipTaskBar(bool on)
{
    if (!x11Connection()) {
        logOnce(QStringLiteral("Window skip task bar: no X11 connection, ignored"));
        return;
    }
    // The flag is recorded only with an X connection, so after an ignored call state() still
    // reports the previous value.
    m_skipTaskBar = on;
    sendNetWmState("_NET_WM_STATE_SKIP_TASKBAR", on);
}

void QuickWindowManager::setIgnoreMouseEvents(bool on) { setFlag(Qt::WindowTransparentForInput, on); }

void QuickWindowManager::setProgress(double progress)
{
    // Negative progress hides the bar, and anything above 1 is shown as 1; for example, 2.5
    // becomes 1.0.
    m_progress = progress < 0 ? std::nullopt : std::optional<double>(qMin(progress, 1.0));
    publishLauncherEntry();
}

void QuickWindowManager::setBadgeLabel(const QString &label)
{
    m_badge = label;
    publishLauncherEntry();
}

void QuickWindowManager::publishLauncherEntry()
{
    // The task bar's progress and badge: desktops that show them listen for this signal, keyed by
    // the application's desktop entry. The badge is a count there; other texts cannot be shown.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        logOnce(QStringLiteral("Task bar progress and badge: no session bus, ignored"));
        return;
    }
    // The entry is the desktop file name, or the application name when none is set.
    QString entry = QGuiApplication::desktopFileName();
    if (entry.isEmpty())
        entry = QCoreApplication::applicationName();
    bool numeric = false;
    // "7" or " 7 " shows the count 7. An empty badge does not parse, so it hides the count and
    // logs nothing. "new" hides the count and logs once.
    const qlonglong count = m_badge.trimmed().toLongLong(&numeric);
    if (!m_badge.isEmpty() && !numeric)
        logOnce(QStringLiteral("Task bar badge: only numbers can be shown, \"%1\" is not").arg(m_badge));
    QVariantMap props{{QStringLiteral("count"), numeric ? count : 0},
                      {QStringLiteral("count-visible"), numeric},
                      {QStringLiteral("progress"), m_progress.value_or(0.0)},
                      {QStringLiteral("progress-visible"), m_progress.has_value()}};
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(qHash(entry)),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << QStringLiteral("application://%1.desktop").arg(entry) << props;
    bus.send(signal);
}

void QuickWindowManager::close()
{
    if (m_window)
        m_window->close();
}

void QuickWindowManager::destroy()
{
    if (!m_window)
        return;
    // m_destroying is set only around this close(), so the Close event seen during the call gets
    // through even with preventClose set.
    m_destroying = true;
    m_window->close();
    m_destroying = false;
}

bool QuickWindowManager::startDragging()
{
    if (!m_window)
        return false;
    // The platform refuses unless a pointer press is in progress; the failure is logged and
    // returned to the caller.
    const bool started = m_window->startSystemMove();
    if (!started)
        VORN_DEBUG(QStringLiteral("Window dragging could not start (no button held?)"));
    return started;
}

bool QuickWindowManager::startResizing(Qt::Edges edges)
{
    // An empty edge set returns false without asking the platform.
    if (!m_window || !edges)
        return false;
    const bool started = m_window->startSystemResize(edges);
    if (!started)
        VORN_DEBUG(QStringLiteral("Window resizing could not start (no button held?)"));
    return started;
}
