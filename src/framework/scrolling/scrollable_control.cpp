/*
 * Wraps a control's content in a scroll area according to its scroll properties, answers the
 * "scroll_to" method, and turns scroll-area signals into throttled "scroll" events.
 * ScrollableControl::build reads the control on every call and either uses the host's controller
 * or creates, keeps or drops its own SingleChildScrollArea, then sets the bar, auto-scroll and the
 * reporter. The method listener sits on the current control object and is moved whenever build
 * finds a different object behind the widget. ScrollNotificationControl follows one area at a time
 * and throttles each event kind separately before triggering the control's event.
 */
#include "framework/scrolling/scrollable_control.h"

#include "framework/control_widget.h"
#include "models/errors.h"
#include "props/animations.h"
#include "props/time.h"

#include <QElapsedTimer>

namespace {

// One monotonic clock for the process, started on the first call; only differences between its
// readings matter, for the per-kind throttle in report().
qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Nil gives no value and ints are widened to double; any other type throws TypeError naming the
// argument, which handleMethod sends back as the reply's error text.
std::optional<double> numberArg(const Value &args, const char *name)
{
    const Value v = args[name];
    if (v.isNil())
        return std::nullopt;
    if (v.isInt())
        return double(v.toInt());
    if (v.isDouble())
        return v.toDouble();
    throw TypeError(QStringLiteral("scroll_to: \"%1\" must be a number, got %2").arg(QLatin1String(name), v.toText()));
}

} // namespace

// ---- ScrollableControl

ScrollableControl::ScrollableControl(ControlWidget *widget, Options options) : m_widget(widget), m_options(options)
{
    // The listener is registered right away; build() calls listen() again to follow a replaced
    // control object.
    listen();
}

ScrollableControl::~ScrollableControl()
{
    unlisten();
    // Dropping the reporter first removes its connections before the owned area is released.
    m_reporter.reset();
    if (m_own) {
        m_own->setChild(nullptr);
        m_own->setParentItem(nullptr);
    }
}

void ScrollableControl::listen()
{
    if (!m_options.listenForMethods)
        return;
    const ControlPtr &control = m_widget->control();
    // Same control object as before: the listener already in place is kept, so it is never
    // registered twice.
    if (m_listened.lock() == control)
        return;
    unlisten();
    m_listened = control;
    // The lambda captures this, so the destructor's unlisten() must remove it before the wrapper
    // goes away.
    m_methodListener = control->addInvokeMethodListener([this](const QString &name, const Value &args, MethodReply reply) {
        // Names the wrapper does not know are left to the control's own handlers.
        if (!handleMethod(name, args, reply))
            reply({}, std::nullopt);
    });
}

void ScrollableControl::unlisten()
{
    // The weak pointer lets a control that is already gone be skipped; -1 marks that no listener
    // is registered.
    if (const ControlPtr c = m_listened.lock(); c && m_methodListener >= 0)
        c->removeInvokeMethodListener(m_methodListener);
    m_methodListener = -1;
    m_listened.reset();
}

ScrollArea *ScrollableControl::area() const
{
    // The host's controller wins; the result is null only without a controller while the last
    // build read "scroll" as "none".
    if (m_options.controller)
        return m_options.controller;
    return m_own.get();
}

LayoutItem *ScrollableControl::build(LayoutItem *content, Axis axis)
{
    listen(); // the widget may hold a new control object of the same id
    const Control &c = *m_widget->control();
    const QString mode = c.getString("scroll", QStringLiteral("none")).toLower();
    // Values outside the five known ones fall back to "none", in any letter case: "Always" becomes
    // "always", "sideways" becomes "none".
    m_mode = mode == QLatin1String("auto") || mode == QLatin1String("adaptive") || mode == QLatin1String("always")
                     || mode == QLatin1String("hidden")
                 ? mode
                 : QStringLiteral("none");

    ScrollArea *area = m_options.controller;
    LayoutItem *top = area;
    // With a controller the content is left where it is and the controller is returned; otherwise
    // "none" releases any owned area and returns the bare content.
    if (!area) {
        if (m_mode == QLatin1String("none")) {
            if (m_own) {
                m_own->setChild(nullptr);
                m_own->setParentItem(nullptr);
                m_own.reset();
            }
            top = content;
        } else {
            // The owned area is made once and kept across builds so the scroll offset survives;
            // its axis and child are set again on every build.
            if (!m_own) {
                m_own = std::make_unique<SingleChildScrollArea>(axis);
                m_own->setParent(m_widget);
            }
            m_own->setAxis(axis);
            m_own->setChild(content);
            area = m_own.get();
            top = area;
        }
    }

    if (area) {
        // "adaptive" shows the bar like "always", "hidden" gives no bar, and "auto" shows it while
        // scrolling.
        const ScrollArea::BarMode bar = m_mode == QLatin1String("always") || m_mode == QLatin1String("adaptive")
                                            ? ScrollArea::BarMode::Always
                                        : m_mode == QLatin1String("hidden") ? ScrollArea::BarMode::Hidden
                                                                            : ScrollArea::BarMode::Auto;
        area->setBar(bar, m_widget->context(), m_widget->theme().scheme.onSurface);
        area->setBarOnLeft(m_widget->isRtl());
        // Requests a one-second animated move to the end once the next layout has run.
        if (c.get("auto_scroll").toBool())
            area->scrollToEndAfterLayout(1000, parseCurve(Value("ease"), QEasingCurve(QEasingCurve::OutCubic)));
    }

    // Only a literal true enables reporting; otherwise, or without an area, the reporter is
    // destroyed together with its connections. A kept reporter re-reads the interval, 10 ms by
    // default.
    if (c.get("on_scroll") == Value(true) && area) {
        if (!m_reporter)
            m_reporter = std::make_unique<ScrollNotificationControl>(m_widget);
        m_reporter->setInterval(c.getInt("scroll_interval", 10));
        m_reporter->attach(area);
    } else {
        m_reporter.reset();
    }
    return top;
}

bool ScrollableControl::handleMethod(const QString &name, const Value &args, const MethodReply &reply)
{
    // Other names return false without replying, so the caller can answer them itself.
    if (name != QLatin1String("scroll_to"))
        return false;
    try {
        scrollTo(args);
        reply({}, std::nullopt);
    } catch (const VornError &e) {
        reply({}, e.message());
    }
    return true;
}

void ScrollableControl::scrollTo(const Value &args)
{
    // A missing duration gives 0 ms; a missing curve gives the "ease" curve, with OutCubic as the
    // fallback.
    const std::optional<Duration> duration = parseDuration(args["duration"], Duration{});
    const int ms = int(duration ? duration->milliseconds() : 0);
    const QEasingCurve curve = parseCurve(args["curve"], parseCurve(Value("ease"), QEasingCurve(QEasingCurve::OutCubic)));

    const Value keyValue = args["scroll_key"];
    // A scroll key takes precedence over offset and delta; the target widget is looked up in the
    // context's global key registry.
    if (!keyValue.isNil()) {
        const std::optional<ControlKey> key = parseKey(keyValue);
        const QPointer<ControlWidget> target = key ? m_widget->context()->globalKeys.value(key->toText()) : nullptr;
        if (!target || !target->window() || !target->isVisible())
            return; // not registered or not on screen
        // Innermost area first, so that outer areas see where the inner one put the target.
        for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
            if (auto *area = qobject_cast<ScrollArea *>(p))
                area->ensureVisible(target, ms, curve);
        }
        return;
    }

    ScrollArea *a = area();
    if (!a)
        return; // "scroll" is "none": nothing scrolls
    std::optional<double> target;
    // Offset wins over delta. Negative offsets count from the end: with maxExtent 800, offset -1
    // gives 800 and -101 gives 700. animateTo clamps, so delta 50 at pixels 780 stops at 800.
    if (const auto offset = numberArg(args, "offset"))
        target = *offset < 0 ? a->maxExtent() + *offset + 1 : *offset;
    else if (const auto delta = numberArg(args, "delta"))
        target = a->pixels() + *delta;
    // Neither offset nor delta is given: nothing moves, and handleMethod still replies without an
    // error.
    if (!target)
        return;
    a->animateTo(*target, ms, curve);
}

// ---- ScrollNotificationControl

ScrollNotificationControl::ScrollNotificationControl(ControlWidget *widget) : m_widget(widget) {}

void ScrollNotificationControl::attach(ScrollArea *area)
{
    // Attaching the same area again does nothing; otherwise every connection from the previous
    // area to this object is removed first.
    if (area == m_area)
        return;
    if (m_area)
        m_area->disconnect(this);
    m_area = area;
    if (!area)
        return;
    // Each signal maps to one event kind; the connections are bound to this, so they end with the
    // reporter.
    connect(area, &ScrollArea::scrollStarted, this, [this] { report("start", {}); });
    connect(area, &ScrollArea::scrollUpdated, this, [this](qreal delta) { report("update", {{"scroll_delta", delta}}); });
    connect(area, &ScrollArea::scrollEnded, this, [this] { report("end", {}); });
    connect(area, &ScrollArea::overscrolled, this, [this](qreal amount, qreal velocity) {
        report("overscroll", {{"overscroll", amount}, {"velocity", velocity}});
    });
    connect(area, &ScrollArea::userDirectionChanged, this, [this](ScrollArea::Direction d) {
        const char *text = d == ScrollArea::Direction::Forward   ? "forward"
                           : d == ScrollArea::Direction::Reverse ? "reverse"
                                                                 : "idle";
        report("user", {{"direction", text}});
    });
}

// The time is recorded only for events that pass, and the first event of a kind always passes.
// With a 10 ms interval, "update" at 0 ms passes, at 10 ms is dropped and at 11 ms passes.
void ScrollNotificationControl::report(const char *kind, std::initializer_list<ValueMap::Entry> extra)
{
    // A QPointer becomes null when its area is destroyed, so a deleted or detached area reports
    // nothing.
    if (!m_area)
        return;
    const qint64 now = nowMs();
    const QByteArray k(kind);
    const auto last = m_last.constFind(k);
    if (last != m_last.cend() && now - *last <= m_intervalMs)
        return;
    m_last.insert(k, now);
    ValueMap data{{"pixels", double(m_area->pixels())},
                  {"min_scroll_extent", double(m_area->minExtent())},
                  {"max_scroll_extent", double(m_area->maxExtent())},
                  {"viewport_dimension", double(m_area->viewportDimension())},
                  {"event_type", kind}};
    for (const auto &[key, value] : extra)
        data.insert(key, value);
    try {
        m_widget->control()->triggerEvent(QStringLiteral("scroll"), data);
    } catch (const std::exception &) {
        // A closed session drops events; scrolling goes on.
    }
}
