// The session against a scripted channel, a fake window, a fake clock and a fake scheduler:
// registration and the send queue, dispatch, events and updates, page reports, reconnecting,
// asset sources and error texts.

#include "session/vorn_backend.h"

#include "models/diagnostics.h"
#include "models/weak_value_map.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>

namespace {

// Collects every diagnostic line while captureLine is the installed sink. Each test that uses it
// clears it first and resets the sink to nullptr afterwards, so lines from other tests never land
// here.
QStringList g_lines;
void captureLine(const QString &line) { g_lines.append(line); }

// Shared record that the fake channel writes into. It outlives every channel the backend creates,
// so sent messages and connect counts add up across reconnects.
struct Wire {
    QList<Message> sent;
    int connects = 0;
    // These are the answers the channel gives for locality and default interval. The
    // unresolved-host row leaves both empty and still expects the same 500 ms doubling series as
    // the public row.
    std::optional<bool> local = true;
    std::optional<int> interval = 200;
    // done receives this optional as is, so leaving it empty makes the connect succeed.
    std::optional<QString> failConnect; // next connects fail with this text
    // While set, connect parks its callback in pendingConnect instead of completing, so the
    // connect stays open until a test calls it.
    bool holdConnect = false;
    ChannelConnectCallback pendingConnect;
    // Points at the most recently constructed FakeChannel. Tests reach the live channel through
    // it, and it is reset to nullptr when that channel is destroyed.
    class FakeChannel *channel = nullptr;

    // Keeps only the messages with the given action, in the order they were sent.
    QList<Message> sentWith(MessageAction action) const
    {
        QList<Message> out;
        for (const Message &m : sent)
            if (m.action == action)
                out.append(m);
        return out;
    }
};

// Stands in for the transport. Outgoing messages are appended to the Wire, and connect completes
// synchronously unless held. receive and drop feed input and a connection loss through the base
// class hooks, the same way real traffic would arrive.
class FakeChannel : public VornBackendChannel {
public:
    FakeChannel(Wire &wire, ChannelMessageHandler m, ChannelDisconnectHandler d)
        : VornBackendChannel(std::move(m), std::move(d)), m_wire(wire)
    {
        // Registering here means that after a reconnect, wire.channel refers to the new channel
        // rather than the old one.
        wire.channel = this;
    }
    ~FakeChannel() override
    {
        // Only the current channel clears the pointer, so an older channel destroyed after a newer
        // one was built leaves the newer pointer intact.
        if (m_wire.channel == this)
            m_wire.channel = nullptr;
    }
    void connect(ChannelConnectCallback done) override
    {
        // Counted before holding or failing, so connects equals the number of attempts, not
        // successes.
        ++m_wire.connects;
        if (m_wire.holdConnect) {
            m_wire.pendingConnect = std::move(done);
            return;
        }
        // Completion happens inside connect itself. With failConnect set, start() therefore
        // already sees the failure and the first retry delay, for example delays == {50} right
        // after start.
        done(m_wire.failConnect);
    }
    void send(const Message &message) override { m_wire.sent.append(message); }
    // Only marks the close as ours; it does not go through reportDisconnect the way drop does.
    void disconnect() override { markClosedByUs(); }
    std::optional<bool> isLocalConnection() const override { return m_wire.local; }
    std::optional<int> defaultReconnectIntervalMs() const override { return m_wire.interval; }

    // The message goes in as its list form, the same shape the base class parses from real input.
    void receive(const Message &message) { deliver(message.toList()); }
    // Simulates the other side going away. The backend reacts through its disconnect handler, and
    // any retry lands in Env's scheduler instead of a real timer.
    void drop() { reportDisconnect(); }

private:
    Wire &m_wire;
};

// Answers synchronously with whatever state the test set and an empty second argument.
struct FakeWindow : WindowManager {
    WindowState state;
    void getWindowState(StateCallback done) override { done(state, {}); }
};

// Deterministic surroundings for one backend. The clock returns now, and the scheduler only
// records each delay and callback. Tests move time by assigning now and fire retries with
// runTimers. Each test declares Env before the backend, so Env is destroyed last and the captured
// this stays valid.
struct Env {
    Wire wire;
    qint64 now = 1000;
    QList<int> delays;
    QList<std::function<void()>> timers;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();

    // The channel factory ignores its url and bool arguments and always builds a FakeChannel on
    // the same Wire.
    VornBackendOptions options(const QString &url = QStringLiteral("tcp://127.0.0.1:8550"))
    {
        VornBackendOptions o;
        o.pageUrl = url;
        o.windowManager = window;
        o.clockMs = [this] { return now; };
        o.scheduler = [this](int ms, std::function<void()> f) {
            delays.append(ms);
            timers.append(std::move(f));
        };
        o.channelFactory = [this](const QString &, bool, ChannelMessageHandler m, ChannelDisconnectHandler d) {
            return std::make_unique<FakeChannel>(wire, std::move(m), std::move(d));
        };
        return o;
    }
    void runTimers()
    {
        // Moving out first means callbacks that schedule new timers append to the emptied list.
        // One runTimers call therefore fires exactly one generation, which is why each call in the
        // reconnect tests yields one attempt.
        const auto pending = std::move(timers);
        timers.clear();
        for (const auto &f : pending)
            f();
    }
};

// Builds a registration reply with session id s1. An empty patch and a nil error are the success
// case.
Message answer(ValueMap pagePatch = {}, Value error = {})
{
    return Message{MessageAction::registerClient,
                   ValueMap{{"session_id", "s1"}, {"page_patch", pagePatch}, {"error", error}}};
}

// Starts a session the way the root view does and waits for its registration to go out.
void start(VornBackend &backend, Env &env)
{
    // Size before route: the registration carries width 800 and height 600. QTRY_COMPARE spins the
    // event loop, since the connect may start from a queued call rather than inside
    // onRouteUpdated.
    backend.updatePageSize(QSizeF(800, 600));
    backend.onRouteUpdated(QStringLiteral("/"));
    QTRY_COMPARE(env.wire.connects, 1);
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    // Checks the fixed ids (page 1, window 2), the registration content, and the exact order in
    // which held-back messages are flushed once the answer arrives.
    void registrationComesFirstAndTheQueueFollowsInOrder()
    {
        Env env;
        // Expected to surface as page.window.width = 1024.0 in the registration body.
        env.window->state.width = 1024;
        VornBackend backend(env.options());
        QVERIFY(backend.isLoading());
        QCOMPARE(backend.page()->id(), 1);
        QCOMPARE(backend.window()->id(), 2);
        QCOMPARE(backend.controls().get(2), backend.window());

        // Subscribing to resize before start is what adds the "resize" event to the queue right
        // after the page size update.
        backend.page()->update(ValueMap{{"on_resize", true}}, false);
        start(backend, env);
        // Raised while loading: held back.
        backend.triggerControlEventById(1, QStringLiteral("early"), Value(1));
        QCOMPARE(backend.page()->getString("route"), QStringLiteral("/"));
        QCOMPARE(backend.page()->getString("platform"), QStringLiteral("linux"));

        QVERIFY(!env.wire.sent.isEmpty());
        const Message reg = env.wire.sent.first();
        QCOMPARE(reg.action, MessageAction::registerClient);
        // The registration is the only message sent before the answer.
        QCOMPARE(env.wire.sent.size(), 1); // nothing else until the answer
        const ValueMap page = reg.body.value("page").map();
        QStringList keys;
        for (const auto &[k, v] : page)
            keys.append(k.toString());
        // Compared as a list, so the key order of the page map is part of what is checked.
        QCOMPARE(keys, (QStringList{"route", "pwa", "web", "debug", "wasm", "test", "multi_view", "pyodide",
                                    "platform_brightness", "width", "height", "platform", "window", "media"}));
        QCOMPARE(page.value("route"), Value("/"));
        QCOMPARE(page.value("width"), Value(800.0));
        QCOMPARE(page.value("window")["width"], Value(1024.0));
        QCOMPARE(reg.body.value("page_name"), Value(""));
        // The key is present but nil on the first registration; a session id is only known after
        // an answer.
        QVERIFY(reg.body.contains("session_id") && reg.body.value("session_id").isNil());

        // A view that answers the page patch at once speaks after everything raised before it.
        bool redrawn = false;
        // Fires while the answer is being applied. std::exchange limits it to one event, which
        // must come out after everything raised before the answer.
        backend.window()->addListener([&] {
            if (!std::exchange(redrawn, true))
                backend.triggerControlEventById(2, QStringLiteral("redrawn"));
        });
        // The window entry uses id 2, so it merges into the existing window control rather than
        // creating a new one; the view with _i 20 is registered.
        env.wire.channel->receive(answer(ValueMap{{"views", ValueList{ValueMap{{"_c", "View"}, {"_i", 20}}}},
                                                  {"window", ValueMap{{"_c", "Window"}, {"_i", 2}, {"title", "T"}}}}));
        QVERIFY(!backend.isLoading());
        QCOMPARE(backend.error(), QString());
        QVERIFY(backend.controls().get(20));
        QCOMPARE(backend.window()->getString("title"), QStringLiteral("T")); // merged, same control
        // The queue went out after the registration, in the order raised.
        QList<std::pair<MessageAction, QString>> order;
        // mid(1) skips the registration so only the flushed queue is compared.
        for (const Message &m : env.wire.sent.mid(1))
            order.append({m.action, m.body.value("name").toString()});
        QCOMPARE(order, (QList<std::pair<MessageAction, QString>>{
                            {MessageAction::updateControl, {}},      // page width/height
                            {MessageAction::controlEvent, "resize"}, // "on_resize" is true
                            {MessageAction::updateControl, {}},      // window state
                            {MessageAction::controlEvent, "early"},
                            {MessageAction::controlEvent, "redrawn"}}));
        // After the flush the queue is empty.
        QCOMPARE(backend.sendQueueSize(), 0);

        // From now on messages go straight out.
        backend.triggerControlEventById(1, QStringLiteral("late"));
        // Once loaded, an event goes out immediately. Its body still contains "data" when none was
        // passed, carried as nil.
        QCOMPARE(env.wire.sent.last().body.value("name"), Value("late"));
        QVERIFY(env.wire.sent.last().body.contains("data"));
    }

    // The scoped block destroys the backend while the sink is installed, so the disposal line is
    // captured. "Send queue: 3" counts the page size update, the window state update and event
    // "x". No resize event is queued here, because on_resize was never set.
    void diagnosticLines()
    {
        g_lines.clear();
        diagnostics::setSink(&captureLine);
        {
            Env env;
            VornBackend backend(env.options());
            start(backend, env);
            backend.triggerControlEventById(1, QStringLiteral("x"));
            env.wire.channel->receive(answer());
            env.wire.channel->drop();
        }
        diagnostics::setSink(nullptr);
        for (const char *line : {"Page size updated: Size(800, 600)", "Route changed: /",
                                 "Registering web client with route: /",
                                 "Connecting to Vorn backend tcp://127.0.0.1:8550...", "Do not set cookie!",
                                 "Send queue: 3", "Reconnect in 200 milliseconds", "Disposing Vorn backend."})
            QVERIFY2(g_lines.contains(QLatin1String(line)), line);
        // The registration is also printed as JSON, and its first key must be route.
        QVERIFY(!g_lines.filter(QRegularExpression(QStringLiteral("^Registering web client: \\{\"route\": \"/\""))).isEmpty());
    }

    // The text of an obscured field ("password") never reaches a diagnostic line, whichever way
    // it travels: in the registration answer, in patches (on the field, on a parent, or in the
    // patch that makes the field obscured), in local updates and events, method calls and
    // answers, and in the error text of a patch that fails. Plain fields still print in clear.
    void obscuredTextsStayOutOfDiagnostics()
    {
        g_lines.clear();
        diagnostics::setSink(&captureLine);
        {
            Env env;
            VornBackend backend(env.options());
            start(backend, env);
            FakeChannel *ch = env.wire.channel;
            // Field 5 is obscured and nested under column 4, so patches can reach it directly or
            // through its parent. Field 6 starts plain and is made obscured later.
            ch->receive(answer(ValueMap{
                {"col", ValueMap{{"_c", "Column"}, {"_i", 4}, {"controls", ValueList{ValueMap{
                    {"_c", "TextField"}, {"_i", 5}, {"password", true}, {"value", "hunter2-a"},
                    {"on_change", true}, {"on_submit", true}}}}}},
                {"plain", ValueMap{{"_c", "TextField"}, {"_i", 6}, {"value", "visible-text"}}}}));
            auto patch = [&](qint64 id, ValueList p) {
                ch->receive(Message{MessageAction::patchControl, ValueMap{{"id", id}, {"patch", p}}});
            };
            // The patch lists start with ValueList{0} followed by the operations, the same shape
            // the patch helper in updatesAndDispatch builds.
            patch(5, {ValueList{0}, ValueList{0, 0, "value", "hunter2-b"}});
            patch(4, {ValueList{0, ValueMap{{"controls", ValueList{1, ValueMap{{"0", ValueList{2}}}}}}},
                      ValueList{0, 2, "value", "hunter2-c"}});
            // The value arrives in the same patch that sets password. It must already be masked
            // even though field 6 was plain when the patch began.
            patch(6, {ValueList{0}, ValueList{0, 0, "password", true}, ValueList{0, 0, "value", "hunter2-d"}});
            patch(5, {ValueList{0}, ValueList{0, 0, "value", "hunter2-e"}});
            // Fails after building the new field's map into its error text.
            patch(4, {ValueList{0, ValueMap{{"controls", ValueList{1}}}},
                      ValueList{1, 1, 99, ValueMap{{"_c", "TextField"}, {"_i", 8}, {"password", true},
                                                   {"value", "hunter2-x"}}}});

            // Confirms the patches really applied, so the absence of the text in the lines comes
            // from masking, not from skipped work.
            const ControlPtr field = backend.controls().get(5);
            QCOMPARE(field->getString("value"), QStringLiteral("hunter2-e"));
            QCOMPARE(backend.controls().get(6)->getString("value"), QStringLiteral("hunter2-d"));
            field->updateProperties(ValueMap{{"value", "hunter2-f"}});
            field->triggerEvent(QStringLiteral("change"), Value("hunter2-f"));
            field->triggerEvent(QStringLiteral("submit"), Value(ValueMap{{"text", "hunter2-f"}}));
            // The handler is added before the call, so the reply carries the obscured-looking
            // result back over the wire unmasked.
            field->addInvokeMethodListener([](const QString &, const Value &, MethodReply reply) {
                reply(Value("hunter2-g"), std::nullopt);
            });
            ch->receive(Message{MessageAction::invokeControlMethod,
                                ValueMap{{"control_id", 5}, {"call_id", "c1"}, {"name", "check"},
                                         {"args", ValueMap{{"text", "hunter2-h"}}}}});
            // QTRY because the reply to an incoming method call can come out only after the event
            // loop runs.
            QTRY_COMPARE(env.wire.sentWith(MessageAction::invokeControlMethod).size(), 1);
            // What goes over the wire is untouched.
            QCOMPARE(env.wire.sentWith(MessageAction::invokeControlMethod).first().body.value("result"),
                     Value("hunter2-g"));
            QCOMPARE(env.wire.sentWith(MessageAction::controlEvent).last().body.value("name"), Value("submit"));
        }
        diagnostics::setSink(nullptr);
        // Any captured line containing the marker fails, and the failure message lists the
        // offending lines.
        const QStringList leaked = g_lines.filter(QStringLiteral("hunter2"));
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(u'\n')));
        QVERIFY(!g_lines.filter(QStringLiteral("visible-text")).isEmpty());
        // Each route above printed its line, with the mask instead of the text.
        for (const char *prefix : {"Received message: [1,", "Received message: [2,", "Control(4).applyPatch",
                                   "_send: updateControl", "_send: controlEvent", "TextField(5).on_change",
                                   "_send: invokeControlMethod", "TextField(5).check", "Error processing message"}) {
            const QStringList lines = g_lines.filter(QLatin1String(prefix));
            QVERIFY2(!lines.isEmpty(), prefix);
            QVERIFY2(!lines.filter(QStringLiteral("********")).isEmpty(), prefix);
        }
    }

    // An error in the answer ends loading and becomes error() verbatim.
    void registrationError()
    {
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        env.wire.channel->receive(answer({}, "bad page"));
        QVERIFY(!backend.isLoading());
        QCOMPARE(backend.error(), QStringLiteral("bad page"));
    }

    // The patch fails on b, whose _i is text, yet key a, applied earlier, is kept. Loading still
    // ends with the error text, and the queued event is still sent.
    void brokenPagePatchStillEndsLoading()
    {
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        backend.triggerControlEventById(1, QStringLiteral("queued"));
        env.wire.channel->receive(answer(ValueMap{{"a", 1}, {"b", ValueMap{{"_c", "Text"}, {"_i", "x"}}}}));
        QVERIFY(!backend.isLoading());
        QVERIFY(backend.error().startsWith(QStringLiteral("_i must be an integer")));
        QCOMPARE(backend.page()->getInt("a"), 1);
        QCOMPARE(env.wire.sent.last().body.value("name"), Value("queued"));
    }

    // Only a boolean true enables sending. The text "true", the number 1, nil and false all leave
    // the event local.
    void eventsNeedABooleanTrueSubscription_data()
    {
        QTest::addColumn<Value>("onClick");
        QTest::addColumn<bool>("sent");
        QTest::newRow("true") << Value(true) << true;
        QTest::newRow("text true") << Value("true") << false;
        QTest::newRow("nil") << Value() << false;
        QTest::newRow("one") << Value(1) << false;
        QTest::newRow("false") << Value(false) << false;
    }

    void eventsNeedABooleanTrueSubscription()
    {
        QFETCH(Value, onClick);
        QFETCH(bool, sent);
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        // Button 5 carries the row's on_click value straight from the answer.
        env.wire.channel->receive(answer(ValueMap{{"b", ValueMap{{"_c", "Button"}, {"_i", 5}, {"on_click", onClick}}}}));
        const qsizetype before = env.wire.sent.size();
        backend.controls().get(5)->triggerEvent(QStringLiteral("click"), Value("d"));
        // A subscribed click adds exactly one message with target, name and data.
        QCOMPARE(env.wire.sent.size() - before, sent ? 1 : 0);
        if (sent)
            QCOMPARE(env.wire.sent.last().body,
                     (ValueMap{{"target", 5}, {"name", "click"}, {"data", "d"}}));
    }

    // Covers local updates, patches of every kind including broken ones, deferred re-rendering,
    // and messages that change nothing.
    void updatesAndDispatch()
    {
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        FakeChannel *ch = env.wire.channel;
        ch->receive(answer(ValueMap{{"t", ValueMap{{"_c", "TextField"}, {"_i", 5}, {"value", "a"}}}}));
        const ControlPtr field = backend.controls().get(5);
        int notified = 0;
        field->addListener([&] { ++notified; });

        // A local change: merged and reported; an unknown id sends nothing.
        env.wire.sent.clear();
        // The change is merged locally and reported as one updateControl, with only the changed
        // props.
        field->updateProperties(ValueMap{{"value", "b"}});
        QCOMPARE(field->getString("value"), QStringLiteral("b"));
        QCOMPARE(env.wire.sent.size(), 1);
        QCOMPARE(env.wire.sent.first().body, (ValueMap{{"id", 5}, {"props", ValueMap{{"value", "b"}}}}));
        // Unknown id: nothing is sent.
        backend.updateControl(99, ValueMap{{"x", 1}});
        QCOMPARE(env.wire.sent.size(), 1);

        // Patches: unknown ids ignored; a failing patch does not stop later messages.
        auto patch = [](qint64 id, ValueList ops) {
            ValueList p{ValueList{0}};
            p.append(ops);
            return Message{MessageAction::patchControl, ValueMap{{"id", id}, {"patch", p}}};
        };
        // Id 99 does not exist and is ignored.
        ch->receive(patch(99, {ValueList{0, 0, "value", "x"}}));
        // The ValueList{7} operation fails, but the value set before it stays at "c".
        ch->receive(patch(5, {ValueList{0, 0, "value", "c"}, ValueList{7}}));
        // A string id with no patch at all is rejected, and the next patch is still processed.
        ch->receive(Message{MessageAction::patchControl, ValueMap{{"id", "five"}}});
        ch->receive(patch(5, {ValueList{0, 0, "hint", "h"}}));
        QCOMPARE(field->getString("value"), QStringLiteral("c"));
        QCOMPARE(field->getString("hint"), QStringLiteral("h"));
        // The patches of one read re-render the field once, when the event loop comes back.
        QCOMPARE(notified, 0);
        QTRY_COMPARE(notified, 1);
        QTest::qWait(20);
        QCOMPARE(notified, 1);
        // Any other message sees the tree re-rendered first.
        ch->receive(patch(5, {ValueList{0, 0, "hint", "h2"}}));
        // A non-patch message flushes the pending re-render first, so notified reaches 2 without
        // spinning the event loop.
        ch->receive(Message{MessageAction::invokeControlMethod,
                            ValueMap{{"control_id", 5}, {"call_id", "c9"}, {"name", "x"}, {"args", ValueMap{}}}});
        QCOMPARE(notified, 2);

        // Received events and updates change nothing.
        ch->receive(Message{MessageAction::updateControl, ValueMap{{"id", 5}, {"props", ValueMap{{"value", "z"}}}}});
        ch->receive(Message{MessageAction::controlEvent, ValueMap{{"target", 5}, {"name", "x"}, {"data", Value()}}});
        QCOMPARE(field->getString("value"), QStringLiteral("c"));

        // A crash report only changes the status text.
        ch->receive(Message{MessageAction::sessionCrashed, ValueMap{{"message", "boom"}}});
        QCOMPARE(backend.error(), QStringLiteral("boom"));
        QCOMPARE(env.wire.channel, ch);
    }

    void methodCalls()
    {
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        FakeChannel *ch = env.wire.channel;
        ch->receive(answer(ValueMap{{"t", ValueMap{{"_c", "TextField"}, {"_i", 5}}}}));
        auto invoke = [&](qint64 id, const char *callId, const char *name) {
            ch->receive(Message{MessageAction::invokeControlMethod,
                                ValueMap{{"control_id", id}, {"call_id", callId}, {"name", name}, {"args", ValueMap{}}}});
        };
        env.wire.sent.clear();
        // An unknown control is answered immediately with a nil result and an error naming the
        // method and id.
        invoke(77, "c0", "focus");
        QCOMPARE(env.wire.sent.last().body,
                 (ValueMap{{"control_id", 77}, {"call_id", "c0"}, {"result", Value()},
                           {"error", "Calling focus method of inexistent control: 77"}}));

        // A call that waits for its handler does not hold up later patches.
        invoke(5, "c1", "get_value");
        ch->receive(Message{MessageAction::patchControl,
                            ValueMap{{"id", 5}, {"patch", ValueList{ValueList{0}, ValueList{0, 0, "value", "later"}}}}});
        QCOMPARE(backend.controls().get(5)->getString("value"), QStringLiteral("later"));
        const ControlPtr field = backend.controls().get(5);
        // The handler captures a weak pointer so that it does not hold a strong reference to the
        // control it is registered on.
        field->addInvokeMethodListener([weak = std::weak_ptr<Control>(field)](const QString &name, const Value &,
                                                                           MethodReply reply) {
            if (name == u"get_value")
                reply(weak.lock()->get("value"), std::nullopt);
            else
                reply({}, QStringLiteral("Unknown TextField method: ") + name);
        });
        // Two invokeControlMethod replies: c0 from before, and c1 answered once a handler exists,
        // carrying the patched value "later".
        QTRY_COMPARE(env.wire.sentWith(MessageAction::invokeControlMethod).size(), 2);
        QCOMPARE(env.wire.sent.last().body,
                 (ValueMap{{"control_id", 5}, {"call_id", "c1"}, {"result", "later"}, {"error", Value()}}));
        // With a handler present, the reply is checked without QTRY. The handler's error text is
        // relayed as the reply's error.
        invoke(5, "c2", "explode");
        QCOMPARE(env.wire.sent.last().body.value("error"), Value("Unknown TextField method: explode"));
    }

    void pageReports()
    {
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        env.wire.channel->receive(answer());
        env.wire.sent.clear();
        // Counts backend notifications. Brightness, media, the window event and the route change
        // give the 4 checked below.
        int changes = 0;
        backend.addListener([&] { ++changes; });

        backend.updateBrightness(PlatformBrightness::dark);
        QCOMPARE(backend.page()->getString("platform_brightness"), QStringLiteral("dark"));
        // Brightness goes out as an event on the page, target 1.
        QCOMPARE(env.wire.sent.last().body, (ValueMap{{"target", 1}, {"name", "platform_brightness_change"}, {"data", "dark"}}));

        PageMediaData media;
        media.devicePixelRatio = 2;
        media.orientation = QStringLiteral("landscape");
        backend.updateMedia(media);
        // Media is stored on the page as a map with snake_case keys, and media() returns the same
        // data.
        QCOMPARE(backend.page()->get("media")["device_pixel_ratio"], Value(2.0));
        QCOMPARE(backend.media(), media);

        // The window event is sent only because on_event was set on the window, target 2. Its data
        // holds just the type.
        backend.window()->update(ValueMap{{"on_event", true}}, false);
        WindowState focused;
        focused.focused = true;
        backend.onWindowEvent(QStringLiteral("focus"), focused);
        QCOMPARE(backend.window()->getBool("focused"), true);
        QCOMPARE(env.wire.sent.last().body, (ValueMap{{"target", 2}, {"name", "event"}, {"data", ValueMap{{"type", "focus"}}}}));

        // A later route is reported as a change, not as a new connection.
        backend.onRouteUpdated(QStringLiteral("/settings"));
        QCOMPARE(env.wire.connects, 1);
        QCOMPARE(backend.page()->getString("route"), QStringLiteral("/settings"));
        QCOMPARE(env.wire.sent.last().body,
                 (ValueMap{{"target", 1}, {"name", "route_change"}, {"data", ValueMap{{"route", "/settings"}}}}));
        QCOMPARE(changes, 4);

        // The page's "platform" drives the session's platform; unknown names give the build's.
        backend.page()->update(ValueMap{{"platform", "iOS"}}, true);
        QCOMPARE(backend.platform(), QStringLiteral("ios"));
        backend.page()->update(ValueMap{{"platform", "amiga"}}, true);
        QCOMPARE(backend.platform(), QStringLiteral("linux"));
    }

    // A listener removed by an earlier one in the same round is not called: its owner may be gone.
    void listenersMayUnsubscribeWhileNotified()
    {
        Env env;
        auto errors = std::make_shared<VornAppErrorsHandler>();
        VornBackend backend(env.options());
        int calledAfterRemoval = 0;
        int sessionB = 0, errorsB = 0;
        // The first listener removes the second during the same notification round; the removed
        // one must not run.
        backend.addListener([&] { backend.removeListener(sessionB); });
        sessionB = backend.addListener([&] { ++calledAfterRemoval; });
        errors->addListener([&] { errors->removeListener(errorsB); });
        errorsB = errors->addListener([&] { ++calledAfterRemoval; });

        // The brightness update triggers the backend's listeners, and setError triggers the errors
        // handler's listeners.
        backend.updateBrightness(PlatformBrightness::dark);
        errors->setError(QStringLiteral("boom"));
        QCOMPARE(calledAfterRemoval, 0);
    }

    void reconnectDelays_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<bool>>("local");
        QTest::addColumn<std::optional<int>>("interval");
        QTest::addColumn<QList<int>>("delays");
        QTest::addColumn<QString>("status");
        // Local tcp doubles from 200 ms.
        QTest::newRow("private tcp") << "tcp://127.0.0.1:1" << std::optional<bool>(true) << std::optional<int>(200)
                                     << QList<int>{200, 400, 800, 1600} << "Loading...";
        // Public tcp doubles from 500 ms.
        QTest::newRow("public tcp") << "tcp://8.8.8.8:1" << std::optional<bool>(false) << std::optional<int>(500)
                                    << QList<int>{500, 1000, 2000, 4000} << "Loading...";
        // A socket path retries at a constant 200 ms and shows no status text.
        QTest::newRow("socket path") << "/tmp/vorn.sock" << std::optional<bool>(true) << std::optional<int>(200)
                                     << QList<int>{200, 200, 200, 200} << "";
        // When the channel cannot answer, the series is the same as for the public row.
        QTest::newRow("unresolved host") << "tcp://nowhere.invalid:1" << std::optional<bool>() << std::optional<int>()
                                         << QList<int>{500, 1000, 2000, 4000} << "Loading...";
        // Doubling stops at the largest delay a timer takes instead of overflowing.
        constexpr int maxDelay = std::numeric_limits<int>::max();
        // Doubling 1<<30 would exceed int, so every later delay is clamped to the int maximum.
        QTest::newRow("doubling saturates") << "tcp://8.8.8.8:1" << std::optional<bool>(false)
                                            << std::optional<int>(1 << 30)
                                            << QList<int>{1 << 30, maxDelay, maxDelay, maxDelay} << "Loading...";
    }

    void reconnectDelays()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<bool>, local);
        QFETCH(std::optional<int>, interval);
        QFETCH(QList<int>, delays);
        QFETCH(QString, status);
        Env env;
        env.wire.local = local;
        env.wire.interval = interval;
        VornBackend backend(env.options(url));
        start(backend, env);
        env.wire.channel->receive(answer());
        // Each drop schedules exactly one retry. runTimers fires it, which adds one connect and a
        // fresh registration, so connects is i + 2.
        for (int i = 0; i < 4; ++i) {
            env.wire.channel->drop();
            QVERIFY(backend.isLoading());
            QCOMPARE(backend.error(), status);
            env.runTimers(); // reconnects; the registration goes out again
            QCOMPARE(env.wire.connects, i + 2);
            QCOMPARE(env.wire.sent.last().action, MessageAction::registerClient);
        }
        QCOMPARE(env.delays, delays);
        // A registration answer resets the series.
        env.wire.channel->receive(answer());
        env.wire.channel->drop();
        QCOMPARE(env.delays.last(), delays.first());
    }

    void reconnectIntervalAndTimeout()
    {
        Env env;
        auto errors = std::make_shared<VornAppErrorsHandler>();
        VornBackendOptions o = env.options();
        // The option overrides the channel's default of 200 ms, and doubling starts from 50.
        o.reconnectIntervalMs = 50;
        o.reconnectTimeoutMs = 5000;
        o.errorsHandler = errors;
        VornBackend backend(o);
        // Subscribing to on_error makes the final failure queue an "error" event on the page.
        backend.page()->update(ValueMap{{"on_error", true}}, false);
        env.wire.failConnect = QStringLiteral("Connection refused");
        start(backend, env); // fails at once: first disconnect at t=1000
        QCOMPARE(env.delays, QList<int>{50});
        // 4999 ms since the failure at t=1000 is under the 5000 ms timeout, so another attempt
        // runs and schedules 100 ms.
        env.now = 5999;
        env.runTimers();
        QCOMPARE(env.delays, (QList<int>{50, 100}));
        QVERIFY(!errors->error());
        env.now = 6000; // 5 s since the first failure: give up
        // Recorded so the check below sees exactly one added message, the error event.
        const qsizetype queued = backend.sendQueueSize();
        env.runTimers();
        // Giving up schedules nothing further, and the connect error text goes to the errors
        // handler.
        QCOMPARE(env.delays.size(), 2);
        QVERIFY(env.timers.isEmpty());
        QCOMPARE(errors->error(), std::optional<QString>(QStringLiteral("Connection refused")));
        // The root app reports it as the page's "error" event (queued while loading).
        QCOMPARE(backend.sendQueueSize(), queued + 1);
    }

    // The packaged client learns where its program listens only after the first tries failed;
    // the new address is tried at once, and its retries start from the first delay again.
    void newAddressIsTriedAtOnce()
    {
        Env env;
        QStringList urls;
        VornBackendOptions o = env.options();
        // Wraps the default factory to record every url a channel is built for.
        const auto factory = o.channelFactory;
        o.channelFactory = [&urls, factory](const QString &url, bool script, ChannelMessageHandler m,
                                            ChannelDisconnectHandler d) {
            urls.append(url);
            return factory(url, script, std::move(m), std::move(d));
        };
        VornBackend backend(o);
        env.wire.failConnect = QStringLiteral("Connection refused");
        start(backend, env);
        // One retry fails again, so delays are 200 then 400.
        env.runTimers();
        QCOMPARE(env.delays, (QList<int>{200, 400}));
        env.wire.failConnect.reset();
        // While still trying, a new address connects immediately (the third connect) and sends a
        // registration.
        backend.setPageUrl(QStringLiteral("/tmp/app/ui.sock"));
        QCOMPARE(env.wire.connects, 3);
        QCOMPARE(urls.last(), QStringLiteral("/tmp/app/ui.sock"));
        QCOMPARE(env.wire.sent.last().action, MessageAction::registerClient);
        // The retry already scheduled for the old address fires but connects nothing.
        env.runTimers(); // the retry scheduled for the old address does nothing
        QCOMPARE(env.wire.connects, 3);
        env.wire.channel->receive(answer());
        QVERIFY(!backend.isLoading());
        // Once connected, a new address is stored but does not cause a connect.
        backend.setPageUrl(QStringLiteral("/tmp/app/other.sock")); // connected: kept for later
        QCOMPARE(env.wire.connects, 3);
    }

    // An interval of 0 retried in a busy loop and its timeout never fired; a negative one
    // stopped reconnecting.
    void reconnectIntervalIsClampedAndTimesOut_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
    }

    void reconnectIntervalIsClampedAndTimesOut()
    {
        QFETCH(int, interval);
        Env env;
        auto errors = std::make_shared<VornAppErrorsHandler>();
        VornBackendOptions o = env.options(QStringLiteral("/tmp/none.sock"));
        // Both zero and negative intervals are raised to kMinReconnectDelayMs. With a socket path
        // the delay does not grow.
        o.reconnectIntervalMs = interval;
        o.reconnectTimeoutMs = 1000;
        o.errorsHandler = errors;
        VornBackend backend(o);
        env.wire.failConnect = QStringLiteral("Connection refused");
        start(backend, env);
        // Three retries at +100 ms each, from 1000 up to 1300. Together with the first failure
        // that gives four scheduled delays, all at the minimum.
        for (int i = 0; i < 3; ++i) {
            env.now += 100;
            env.runTimers();
        }
        QCOMPARE(env.delays, (QList<int>{kMinReconnectDelayMs, kMinReconnectDelayMs, kMinReconnectDelayMs,
                                         kMinReconnectDelayMs}));
        // At 2300, the 1300 ms since the first failure exceed the 1000 ms timeout, so no timer is
        // left and the connect error is reported.
        env.now += 1000;
        env.runTimers();
        QVERIFY(env.timers.isEmpty());
        QCOMPARE(errors->error(), std::optional<QString>(QStringLiteral("Connection refused")));
    }

    void timeoutWithoutStatusTextUsesTheTimeoutMessage()
    {
        Env env;
        auto errors = std::make_shared<VornAppErrorsHandler>();
        VornBackendOptions o = env.options(QStringLiteral("/tmp/none.sock"));
        // With a zero timeout the first drop already gives up. A socket path has no status text,
        // so the fixed timeout message is reported instead.
        o.reconnectTimeoutMs = 0;
        o.errorsHandler = errors;
        VornBackend backend(o);
        start(backend, env);
        env.wire.channel->receive(answer());
        env.wire.channel->drop();
        QCOMPARE(errors->error(), std::optional<QString>(QStringLiteral("Error connecting to a Vorn service in a timely manner.")));
    }

    void embeddedAppReportsErrorsToItsParent()
    {
        // The outer backend is answered first, so the inner app's error is sent at once rather
        // than queued.
        Env outerEnv, innerEnv;
        VornBackend outer(outerEnv.options());
        start(outer, outerEnv);
        outerEnv.wire.channel->receive(answer());
        auto errors = std::make_shared<VornAppErrorsHandler>();
        VornBackendOptions o = innerEnv.options();
        o.controlId = 42;
        o.parentSession = &outer;
        o.errorsHandler = errors;
        VornBackend inner(o);
        // The error set on the inner app's handler is reported as an "error" event on the outer
        // session, targeting control 42 with the text as data.
        errors->setError(QStringLiteral("gone"));
        QCOMPARE(outerEnv.wire.sent.last().body, (ValueMap{{"target", 42}, {"name", "error"}, {"data", "gone"}}));
    }

    void disposeStopsReconnecting()
    {
        Env env;
        VornBackend backend(env.options());
        start(backend, env);
        FakeChannel *ch = env.wire.channel;
        // After dispose, a dropped channel schedules no reconnect.
        backend.dispose();
        QVERIFY(backend.isDisposed());
        ch->drop();
        QVERIFY(env.delays.isEmpty());
    }

    void assetSources_data()
    {
        QTest::addColumn<QString>("assets");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isFile");
        const QString dir = QStringLiteral(VORN_TEST_DATA_DIR);
        // A web address passes through unchanged and is not a file, even with an assets dir set.
        QTest::newRow("web") << "/a" << "https://x.org/i.png" << "https://x.org/i.png" << false;
        // An existing absolute file path is used as is and marked as a file.
        QTest::newRow("existing file") << "" << dir + "/CMakeLists.txt" << dir + "/CMakeLists.txt" << true;
        // A rooted path is joined under the assets dir.
        QTest::newRow("assets dir") << "/srv/assets" << "/images/a.png" << "/srv/assets/images/a.png" << true;
        // Backslashes become slashes, and the dir's trailing slash is not doubled.
        QTest::newRow("assets dir backslash") << "/srv/assets/" << "images\\a.png" << "/srv/assets/images/a.png" << true;
        // A path starting with two slashes is treated as an authority, not as a file.
        QTest::newRow("authority") << "" << "//cdn.x.org/a.png" << "//cdn.x.org/a.png" << false;
        // Without an assets dir, a relative path is resolved against the page url.
        QTest::newRow("relative to page") << "" << "img/a.png" << "tcp://127.0.0.1:8550/img/a.png" << false;
    }

    void assetSources()
    {
        QFETCH(QString, assets);
        QFETCH(QString, src);
        QFETCH(QString, path);
        QFETCH(bool, isFile);
        Env env;
        VornBackendOptions o = env.options();
        o.assetsDir = assets;
        VornBackend backend(o);
        QCOMPARE(backend.getAssetSource(src), (AssetSource{path, isFile}));
    }

    void resolvedSources()
    {
        // Raw bytes stay bytes, and a list of ints becomes one byte per element.
        auto r = ResolvedAssetSource::from(Value::fromBytes("ab"));
        QCOMPARE(r.bytes, std::optional<QByteArray>("ab"));
        r = ResolvedAssetSource::from(Value(ValueList{1, 2}));
        QCOMPARE(r.bytes, std::optional<QByteArray>(QByteArray("\x01\x02", 2)));
        // Other value kinds produce an error that names the type.
        r = ResolvedAssetSource::from(Value(3));
        QCOMPARE(r.error, std::optional<QString>(QStringLiteral("int is not a supported source type.")));
        // Text is trimmed into a uri. A data uri is decoded to bytes, text that fails to decode
        // stays a uri, and blank text gives no uri.
        r = ResolvedAssetSource::from(Value(" pic.png "));
        QCOMPARE(r.uri, std::optional<QString>(QStringLiteral("pic.png")));
        r = ResolvedAssetSource::from(Value("data:image/png;base64,aGVsbG8="));
        QCOMPARE(r.bytes, std::optional<QByteArray>("hello"));
        r = ResolvedAssetSource::from(Value("not base64!"));
        QCOMPARE(r.uri, std::optional<QString>(QStringLiteral("not base64!")));
        QVERIFY(!ResolvedAssetSource::from(Value("  ")).hasUri());
    }

    void errorTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("tpl");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const std::optional<QString> none;
        // An empty message yields empty text.
        QTest::newRow("empty") << none << "" << "";
        QTest::newRow("one line") << none << "Oops" << "The application encountered an error: Oops";
        // The first line follows the default prefix. The remaining lines come after a blank line
        // as details.
        QTest::newRow("details") << none << "Oops\nat a\nat b" << "The application encountered an error: Oops\n\nat a\nat b";
        // A custom template fills {message} and {details}. With no details, the trailing line
        // breaks and spaces are trimmed, leaving "E: x".
        QTest::newRow("template crlf")
            << std::optional<QString>(QStringLiteral("E: {message}\r\n\r\n{details}  ")) << "x" << "E: x";
    }

    void errorTexts()
    {
        QFETCH(std::optional<QString>, tpl);
        QFETCH(QString, message);
        QFETCH(QString, text);
        Env env;
        VornBackendOptions o = env.options();
        o.appErrorMessage = tpl;
        VornBackend backend(o);
        QCOMPARE(backend.formatAppErrorMessage(message), text);
    }
};

// Expands to the main function that runs every private slot of TestSession as a test.
QTEST_MAIN(TestSession)
#include "test_session.moc"
