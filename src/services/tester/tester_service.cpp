// The UI test driver. Under a test host (the client started with VORN_TEST_HOST=1, as the
// Python test plugin does) it finds views of the page by text, key, tooltip or icon, taps,
// long-presses, hovers and types into them with real input events on the window, waits for
// the page to settle and takes screenshots. Without a test host there is nothing to drive.

#include "extensions/control_families.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/icons.h"
#include "services/service_support.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// A test host is present when VORN_TEST_HOST is set to anything but an empty text or "0".
bool testHost() { return !qEnvironmentVariableIsEmpty("VORN_TEST_HOST") && qgetenv("VORN_TEST_HOST") != "0"; }

// One stored query: kind picks which of value, pattern or icon is used; the others stay empty.
struct Finder {
    enum Kind { Text, TextContaining, Key, Tooltip, Icon } kind;
    Value value;
    QRegularExpression pattern;
    std::optional<IconGlyph> icon;
};

QString textOf(const Value &v) { return v.isString() ? v.toString() : QString(); }

// The texts a control shows by itself (not those of its child controls).
QStringList shownTexts(const Control &c)
{
    QStringList out;
    // Only string values count, so a control whose value is a number shows no text to the finders.
    for (const char *name : {"value", "text", "label", "title", "content", "hint_text", "semantics_label"}) {
        const Value v = c.get(name);
        if (v.isString())
            out.append(v.toString());
    }
    return out;
}

bool matches(const Finder &f, const ControlWidget &w)
{
    const Control &c = *w.control();
    switch (f.kind) {
    case Finder::Text:
        // Exact, whole-text equality with any one of the shown texts.
        return shownTexts(c).contains(f.value.toString());
    case Finder::TextContaining:
        for (const QString &t : shownTexts(c)) {
            // An unanchored search: the pattern may match anywhere inside a text.
            if (f.pattern.match(t).hasMatch())
                return true;
        }
        return false;
    case Finder::Key: {
        const auto key = parseKey(f.value);
        // A finder value that parseKey rejects matches no widget, and neither does a widget
        // without a key.
        return key && w.key() && *w.key() == *key;
    }
    case Finder::Tooltip: {
        const Value t = c.get("tooltip");
        const QString wanted = f.value.toString();
        // A tooltip may be a plain text or a map whose message is compared.
        return (t.isString() && t.toString() == wanted) || (t.isMap() && textOf(t["message"]) == wanted);
    }
    case Finder::Icon:
        try {
            const auto glyph = parseIconData(c.get("icon"));
            return glyph && f.icon && *glyph == *f.icon;
        } catch (const VornError &) {
            return false;
        }
    }
    return false;
}

void collect(QQuickItem *item, const ControlHost *host, const Finder &f, QList<ControlWidget *> &out)
{
    // A hidden item hides its whole subtree, so nothing under it is found.
    if (!item->isVisible())
        return;
    if (auto *w = qobject_cast<ControlWidget *>(item)) {
        // With a host, only widgets of the same control host count, and widgets showing an error
        // text are skipped. The depth-first walk visits parents before children, so the first
        // entry is the earliest in tree order.
        if (w->control() && (!host || w->control()->host() == host) && w->errorText().isEmpty() && matches(f, *w))
            out.append(w);
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, host, f, out);
}

class TesterService : public MethodService {
public:
    explicit TesterService(ControlPtr c) : MethodService(std::move(c), u"Tester"_s, u"TesterService"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        static const QStringList known = {u"pump"_s, u"pump_and_settle"_s, u"find_by_text"_s,
                                          u"find_by_text_containing"_s, u"find_by_key"_s, u"find_by_tooltip"_s,
                                          u"find_by_icon"_s, u"take_screenshot"_s, u"tap"_s, u"long_press"_s,
                                          u"enter_text"_s, u"mouse_hover"_s, u"tap_at"_s, u"teardown"_s};
        // Names outside this set are left for other handlers.
        if (!known.contains(name))
            return false;
        if (name == "teardown"_L1) {
            // m_nextId is not reset, so ids stay unique across tests while the finders of the
            // ended test are dropped.
            m_finders.clear();
            reply({}, std::nullopt);
            if (testHost()) // the test is over: the client leaves once the answer went out
                QTimer::singleShot(200, qGuiApp, [] { QCoreApplication::exit(0); });
            return true;
        }
        if (!testHost()) {
            // Without a test host a tap_at with no offset still succeeds, doing nothing; every
            // other call fails.
            if (name == "tap_at"_L1 && args["offset"].isNil()) {
                reply({}, std::nullopt);
                return true;
            }
            throw VornError(u"Tester: no test host to drive (start the client with VORN_TEST_HOST=1)"_s);
        }
        QQuickWindow *win = services::window(*control());
        if (!win)
            throw VornError(u"Tester: the page has no window yet"_s);

        if (name == "pump"_L1) {
            win->update();
            // A negative or missing duration waits 0 ms, which still replies on a later event loop
            // turn.
            QTimer::singleShot(std::max<qint64>(0, args["duration"].toInt(0)), guard(), [reply] { reply({}, std::nullopt); });
        } else if (name == "pump_and_settle"_L1) {
            // Steps are at least 16 ms, 100 by default.
            settle(win, int(std::max<qint64>(16, args["duration"].toInt(100))), reply);
        } else if (name.startsWith("find_by_"_L1)) {
            reply(find(name, args), std::nullopt);
        } else if (name == "take_screenshot"_L1) {
            reply(screenshot(win, args["name"].toString()), std::nullopt);
        } else if (name == "tap_at"_L1) {
            const Value o = args["offset"];
            // The offset is in window coordinates, given as [x, y] or {x, y}.
            const QPointF at = o.isList() ? QPointF(o.list().value(0).toDouble(), o.list().value(1).toDouble())
                                          : QPointF(o["x"].toDouble(), o["y"].toDouble());
            click(win, at, 0, reply);
        } else {
            // The finder is evaluated again now, so the tap hits what the page shows at this
            // moment, not what it showed when the finder was made.
            QPointer<ControlWidget> target = resolve(args);
            const QPointF center = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            if (name == "tap"_L1) {
                click(win, center, 0, reply);
            } else if (name == "long_press"_L1) {
                // Held past the system's press-and-hold interval by 200 ms: with an 800 ms
                // interval the button stays down for 1000 ms.
                click(win, center, QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200, reply);
            } else if (name == "mouse_hover"_L1) {
                mouse(win, QEvent::MouseMove, center, Qt::NoButton, Qt::NoButton);
                reply({}, std::nullopt);
            } else { // enter_text
                const QString text = args["text"].isString() ? args["text"].toString() : args["text"].toText();
                // Typing follows a tap meant to give the control focus; the click's own error
                // argument is ignored, and a window that went away reaches enterText as null and
                // gets the no-focus reply.
                click(win, center, 0, [this, win = QPointer<QQuickWindow>(win), text, reply](Value, std::optional<QString>) {
                    enterText(win, text, reply);
                });
            }
        }
        return true;
    }

private:
    // Builds a finder, stores it under a new id and answers that id with the number of matches
    // right now; later taps re-run it by id.
    Value find(const QString &method, const Value &args)
    {
        Finder f{Finder::Text, {}, {}, {}};
        if (method == "find_by_text"_L1) {
            f = {Finder::Text, services::requiredText(args, "text"), {}, {}};
        } else if (method == "find_by_text_containing"_L1) {
            f = {Finder::TextContaining, {}, QRegularExpression(services::requiredText(args, "pattern")), {}};
            if (!f.pattern.isValid())
                throw FormatError(u"Invalid pattern: "_s + f.pattern.errorString());
        } else if (method == "find_by_key"_L1) {
            const Value key = services::required(args, "key");
            f = {Finder::Key, key, {}, {}};
            const auto parsed = parseKey(key);
            // Scroll keys must be registered in the page's global keys, else the search fails at
            // once instead of reporting a count of 0.
            if (parsed && parsed->kind == ControlKey::Kind::Scroll) {
                ControlWidget *page = services::pageWidget(*control());
                if (!page || !page->context()->globalKeys.value(parsed->toText()))
                    throw VornError(u"Key not found: "_s + parsed->toText());
            }
        } else if (method == "find_by_tooltip"_L1) {
            f = {Finder::Tooltip, services::requiredText(args, "value"), {}, {}};
        } else if (method == "find_by_icon"_L1) {
            const Value code = services::required(args, "icon");
            std::optional<IconGlyph> glyph;
            try {
                glyph = parseIconData(code);
            } catch (const VornError &) {
            }
            // A parse error and an unknown icon both end as "Icon not found".
            if (!glyph)
                throw VornError(u"Icon not found: "_s + code.toText());
            f = {Finder::Icon, code, {}, glyph};
        } else {
            throw VornError(u"Unknown Tester method: "_s + method);
        }
        // Ids start at 1 and only grow.
        const int id = m_nextId++;
        m_finders.insert(id, f);
        return ValueMap{{"id", id}, {"count", evaluate(f).size()}};
    }

    QList<ControlWidget *> evaluate(const Finder &f) const
    {
        QList<ControlWidget *> out;
        // No window yet means no matches.
        if (QQuickWindow *win = services::window(*control()))
            collect(win->contentItem(), control()->host(), f, out);
        return out;
    }

    ControlWidget *resolve(const Value &args) const
    {
        const Value id = services::required(args, "finder_id");
        const auto it = m_finders.constFind(int(id.toInt(-1)));
        if (it == m_finders.constEnd())
            throw VornError(u"Tester: no finder with id "_s + id.toText());
        const QList<ControlWidget *> found = evaluate(*it);
        if (found.isEmpty())
            throw VornError(u"Tester: finder %1 matches nothing on the page"_s.arg(id.toText()));
        // With several matches the first in tree order is used.
        return found.first();
    }

    static void mouse(QQuickWindow *win, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Window coordinates serve as both local and scene position; the event is delivered
        // synchronously to the window.
        QMouseEvent event(type, at, at, win->mapToGlobal(at), button, buttons, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(win, &event);
    }

    // Moves there, presses, holds for holdMs, releases; replies once the release was handled.
    void click(QQuickWindow *win, QPointF at, int holdMs, const MethodReply &reply)
    {
        // Moving first lets hover handlers see the pointer before the press.
        mouse(win, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(win, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QPointer<QQuickWindow> w(win);
        // Parented to guard(): if the service goes away before the hold ends, the release is never
        // sent and no reply comes.
        QTimer::singleShot(holdMs, guard(), [w, at, reply] {
            if (!w) {
                reply({}, u"Tester: the window went away"_s);
                return;
            }
            mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            // The reply waits one more event loop turn, so work queued by the release handlers
            // runs first.
            QTimer::singleShot(0, w, [reply] { reply({}, std::nullopt); });
        });
    }

    // Replaces the focused editor's text, as typing over a selection would.
    static void enterText(QQuickWindow *win, const QString &text, const MethodReply &reply)
    {
        // The window's active focus item is the control the preceding tap focused.
        QObject *focus = win ? win->activeFocusItem() : nullptr;
        if (!focus) {
            reply({}, u"Tester: the found control took no keyboard focus"_s);
            return;
        }
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QGuiApplication::sendEvent(focus, &query);
        // An item without input method support answers false here and gets no text.
        if (!query.value(Qt::ImEnabled).toBool()) {
            reply({}, u"Tester: the found control does not take text"_s);
            return;
        }
        // Selecting all first makes the commit replace the old text; invokeMethod just returns
        // false on items without selectAll.
        QMetaObject::invokeMethod(focus, "selectAll");
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QGuiApplication::sendEvent(focus, &commit);
        reply({}, std::nullopt);
    }

    // Settled: a whole step passed without a new frame. Gives up after ten seconds.
    void settle(QQuickWindow *win, int stepMs, const MethodReply &reply)
    {
        // Shared counters outlive this call: the frame count grows on every frameSwapped, and each
        // tick compares it with the count seen at the previous tick.
        auto frames = std::make_shared<int>(0);
        auto steps = std::make_shared<int>(0);
        auto *watch = new QObject(guard());
        QObject::connect(win, &QQuickWindow::frameSwapped, watch, [frames] { ++*frames; });
        auto *timer = new QTimer(watch);
        // seen starts at -1 so the first tick never counts as settled. With 100 ms steps and one
        // frame drawn after update(): tick 1 sees 1 against -1, tick 2 sees 1 against 1 and
        // replies 2.
        auto seen = std::make_shared<int>(-1);
        QObject::connect(timer, &QTimer::timeout, watch, [=] {
            ++*steps;
            if (*frames == *seen) {
                // Deleting watch also deletes the timer and drops both connections, so no later
                // tick replies a second time.
                watch->deleteLater();
                reply(*steps, std::nullopt);
            } else if (*steps * stepMs > 10000) {
                watch->deleteLater();
                reply({}, u"Tester: pump_and_settle timed out (the page keeps drawing new frames)"_s);
            }
            *seen = *frames;
        });
        timer->start(stepMs);
        // Asks for a frame, so a page with nothing pending still draws once before settling.
        win->update();
    }

    static Value screenshot(QQuickWindow *win, const QString &name)
    {
        const QImage image = win->grabWindow();
        if (image.isNull())
            throw VornError(u"Tester: the window could not be captured"_s);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The PNG bytes are always returned; saving to disk below is extra.
        image.save(&buffer, "PNG");
        const QString dir = qEnvironmentVariable("VORN_TEST_SCREENSHOTS");
        if (!dir.isEmpty() && !name.isEmpty()) {
            QDir().mkpath(dir);
            // Only the last path segment of the cleaned name is used: "a/../b/home" becomes
            // home.png in the screenshot folder.
            image.save(QDir(dir).filePath(QDir::cleanPath(name).section(u'/', -1) + u".png"_s), "PNG");
        }
        return Value::fromBytes(png);
    }

    // Finders by id, kept until teardown.
    QHash<int, Finder> m_finders;
    int m_nextId = 1;
};

} // namespace

VORN_SERVICE(tester)
{
    table.add("Tester"_L1, [](const ControlPtr &c) { return std::make_unique<TesterService>(c); });
}
