// The views' side of the session: page size and media reports, and views that follow the
// page size.

#include "ui_harness.h"

#include "framework/vorn_store_mixin.h"
#include "root/vorn_app.h"
#include "session/vorn_backend.h"
#include "root/page_media.h"
#include "framework/error_control.h"
#include "transport/vorn_backend_channel.h"

#include <QScopeGuard>

// Registering ValueMap and Value lets the data-driven tests below use them as QTest columns and
// read them back with QFETCH.
Q_DECLARE_METATYPE(ValueMap)
Q_DECLARE_METATYPE(Value)

namespace {

// A channel that connects at once and lets the test play the backend.
class ScriptedChannel : public VornBackendChannel {
public:
    // The constructor writes itself into the slot, so the test can reach whichever channel the
    // session's factory made most recently.
    ScriptedChannel(ScriptedChannel **slot, ChannelMessageHandler m, ChannelDisconnectHandler d)
        : VornBackendChannel(std::move(m), std::move(d)), m_slot(slot)
    {
        *slot = this;
    }
    ~ScriptedChannel() override
    {
        // The slot is cleared only while it still points here, so a later channel that has already
        // taken the slot stays in place when this one is destroyed.
        if (*m_slot == this)
            *m_slot = nullptr;
    }
    // The callback runs before connect returns and passes no value, so the session sees the
    // connection attempt finish at once with no network.
    void connect(ChannelConnectCallback done) override { done(std::nullopt); }
    // Outgoing messages are dropped, because the test only plays the backend's side of the
    // conversation.
    void send(const Message &) override {}
    // There is no real link to close, so disconnect only records that the close came from this
    // side.
    void disconnect() override { markClosedByUs(); }
    std::optional<bool> isLocalConnection() const override { return true; }
    // This interval is offered to the session, but ScriptedApp's scheduler ignores the delay and
    // queues the reconnect for the test to run.
    std::optional<int> defaultReconnectIntervalMs() const override { return 200; }
    // The action and body are packed into a Message and handed on in list form, as though the
    // backend had sent them.
    void receive(MessageAction action, const ValueMap &body) { deliver(Message{action, body}.toList()); }
    // Unlike disconnect, this reports a loss the session did not ask for; in
    // reconnectingAndCrashKeepThePage that loss queues exactly one reconnect.
    void drop() { reportDisconnect(); }

private:
    // This is the address of ScriptedApp::channel, kept so the destructor can clear it.
    ScriptedChannel **m_slot;
};

// A root window on a scripted channel; reconnects wait until the test runs them.
struct ScriptedApp {
    // Null until the session builds its first channel, and null again after that channel is
    // destroyed, unless a newer one has taken its place.
    ScriptedChannel *channel = nullptr;
    // These are the session's scheduled reconnects, held in the order they were requested until
    // the test calls them.
    QList<std::function<void()>> reconnects;
    std::unique_ptr<VornAppWindow> app;

    ScriptedApp()
    {
        VornAppOptions options;
        options.session.pageUrl = QStringLiteral("tcp://127.0.0.1:8550");
        options.initialSize = QSize(320, 240);
        // The delay argument is discarded, so no reconnect runs on a timer; it runs only when the
        // test takes the callback from reconnects and calls it.
        options.session.scheduler = [this](int, std::function<void()> f) { reconnects.append(std::move(f)); };
        // The URL and the flag are ignored; each call builds a fresh ScriptedChannel, which takes
        // over the channel slot in its constructor.
        options.session.channelFactory = [this](const QString &, bool, ChannelMessageHandler m, ChannelDisconnectHandler d) {
            return std::make_unique<ScriptedChannel>(&channel, std::move(m), std::move(d));
        };
        app = std::make_unique<VornAppWindow>(options);
        app->show();
    }
    // This plays the backend's answer to client registration. With the default nil error, the page
    // patch holds one View (id 20) containing a Text (id 21) that reads "Hello". With an error,
    // the patch is empty, so no page is built and only the error arrives.
    void registered(const Value &error = {})
    {
        ValueMap view = ctl("View", 20);
        view.insert("controls", ValueList{ctl("Text", 21, {{"value", "Hello"}})});
        const ValueMap patch = error.isNil() ? ValueMap{{"views", ValueList{view}}} : ValueMap{};
        channel->receive(MessageAction::registerClient, ValueMap{{"session_id", "s1"}, {"page_patch", patch}, {"error", error}});
    }
};

const char kTraceback[] = "Traceback (most recent call last):\n  File \"app.py\", line 3, in main\nValueError: boom";

} // namespace

// Each slot builds its own session or window and tears it down before the next slot runs, so no
// state carries over between tests.
class TestUiSession : public QObject {
    Q_OBJECT

    static std::unique_ptr<VornBackend> session()
    {
        VornBackendOptions o; // no address: it never connects
        return std::make_unique<VornBackend>(std::move(o));
    }

    // This is a pre-order depth-first search. The root itself is checked first, then each child in
    // order, and the first item that has the named property is returned. An item without the
    // property gives an invalid QVariant, and nullptr comes back when no item in the tree has it.
    static QQuickItem *findLook(QQuickItem *root, const char *property)
    {
        if (root->property(property).isValid())
            return root;
        for (QQuickItem *kid : root->childItems())
            if (QQuickItem *found = findLook(kid, property))
                return found;
        return nullptr;
    }

private slots:
    // The root window: while the session connects, the page shows the loading page with the
    // start-up message.
    void rootWindowShowsTheLoadingPage()
    {
        VornAppOptions options;
        // The session is expected to stay in its connecting state during this test, so the loading
        // page remains up.
        options.session.pageUrl = QStringLiteral("tcp://127.0.0.1:1");
        options.session.showAppStartupScreen = true;
        options.session.appStartupScreenMessage = QStringLiteral("Getting things ready\u2026");
        options.initialSize = QSize(320, 240);
        options.session.reconnectIntervalMs = 100000; // one attempt is enough here
        VornAppWindow app(options);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        // The page size is reported after the window is exposed, not at construction, so the check
        // polls until the session has it.
        QTRY_VERIFY(app.backend()->firstSizeKnown());
        QCOMPARE(app.backend()->pageSize(), QSizeF(320, 240));
        // The loading page is the item that carries "errorContentColor"; the same look serves as
        // the status view in the later tests.
        QQuickItem *loading = findLook(app.window()->contentItem(), "errorContentColor");
        QVERIFY(loading);
        QVERIFY(loading->isVisible());
        QCOMPARE(loading->property("message").toString(), QStringLiteral("Getting things ready\u2026"));
        // The loading look fills the whole 320 x 240 page.
        QCOMPARE(loading->size(), QSizeF(320, 240));
    }


    // An embedded app that cannot connect reports "error" once, on its embedding control, to
    // the enclosing session.
    void embeddedAppErrorReportedOnce()
    {
        auto outer = session();
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(300, 200);
        // The context, root and widget are raw allocations. They are deleted by hand at the end:
        // the widget first, while the root and context it uses still exist.
        auto *context = new RenderContext(&engine);
        context->backend = outer.get();
        context->host = outer.get();
        auto *root = new LayoutRoot(window.contentItem());
        // The 20 ms reconnect interval and 50 ms timeout make the embedded app give up quickly.
        // Setting "on_error" is what makes it report the failure to the outer session.
        ControlPtr app = Control::fromMap(ctl("VornApp", 7, {{"url", "tcp://127.0.0.1:1"}, {"on_error", true},
                                                          {"reconnect_interval_ms", 20}, {"reconnect_timeout_ms", 50}}),
                                          outer.get());
        auto *widget = new ControlWidget(app, context);
        root->setChild(widget);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The outer session never connects, so every message it would send stays queued, and the
        // queue size counts what the embedded app reported.
        const qsizetype before = outer->sendQueueSize();
        QTRY_VERIFY(outer->sendQueueSize() > before);
        // Waiting 100 ms, twice the reconnect timeout, gives a repeated report time to appear; the
        // next line then checks that exactly one message was added.
        QTest::qWait(100);
        QCOMPARE(outer->sendQueueSize(), before + 1);
        delete widget;
        delete root;
        delete context;
    }

    // Spans and gaps follow the page width through the breakpoints; a page size change re-runs
    // the row, and so does a child's new "col".
    void responsiveRow_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<ValueMap>("rowProps");
        QTest::addColumn<Value>("col");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<qreal>("width");
        // Both children name only "sm". Where that breakpoint is not reached, for example at 500
        // wide, they fall back to a full-width run each.
        const Value sm6 = ValueMap{{"sm", 6}};
        // 800 wide: "sm" (576) is the largest breakpoint the children name: two of six columns.
        QTest::newRow("side by side") << QSize(800, 300) << ValueMap{} << sm6
                                      << QList<QPointF>{{0, 0}, {404.9, 0}} << qreal(395);
        // At 500 wide, each child takes the full 500 and the second starts a new run. Its y of 30
        // is the 20-high first child plus a 10 run gap.
        QTest::newRow("one per run") << QSize(500, 300) << ValueMap{} << sm6
                                     << QList<QPointF>{{0, 0}, {0, 30}} << qreal(500);
        // The row's own "tablet" breakpoint at 600 raises the run gap to 30, so the second child
        // sits at 20 + 30 = 50. One pixel narrower, at 599, the default gap gives 30 again.
        const ValueMap tablet{{"breakpoints", ValueMap{{"tablet", 600}}}, {"run_spacing", ValueMap{{"tablet", 30}}}};
        QTest::newRow("custom breakpoint reached") << QSize(600, 300) << tablet << Value()
                                                   << QList<QPointF>{{0, 0}, {0, 50}} << qreal(600);
        QTest::newRow("custom breakpoint not reached") << QSize(599, 300) << tablet << Value()
                                                       << QList<QPointF>{{0, 0}, {0, 30}} << qreal(599);
        // Four columns at "lg" with a gap of 20 on a 1000 page give (1000 - 3 x 20) / 4 = 235 for
        // a child with a col of 1.
        QTest::newRow("columns and spacing by width")
            << QSize(1000, 300) << ValueMap{{"columns", ValueMap{{"lg", 4}}}, {"spacing", 20}} << Value(1)
            << QList<QPointF>{{0, 0}, {254.9, 0}} << qreal(235);
    }
    void responsiveRow()
    {
        QFETCH(QSize, page);
        QFETCH(ValueMap, rowProps);
        QFETCH(Value, col);
        QFETCH(QList<QPointF>, positions);
        QFETCH(qreal, width);
        auto backend = session();
        // The row reads the page width from the session, not from the window, so the session's
        // size must be set before rendering.
        backend->updatePageSize(QSizeF(page));
        UiHarness h(page);
        h.context->backend = backend.get();
        // The guard clears the harness's pointer to this session when the test leaves, before the
        // harness is destroyed.
        const auto restore = qScopeGuard([&] { h.context->backend = nullptr; });
        ValueMap row = ctl("ResponsiveRow", 1, {{"controls", ValueList{ctl("Container", 2, {{"height", 20}, {"col", col}}),
                                                                      ctl("Container", 3, {{"height", 20}, {"col", col}})}}});
        // Entries from the data row are added to the row's map, or replace existing ones, so each
        // case can set breakpoints, columns or spacing.
        for (const auto &[k, v] : rowProps)
            row.insert(k, v);
        h.render(row);
        // Child i has id 2 + i. Positions are compared in scene coordinates within 0.01, because
        // the layout produces fractional offsets.
        for (int i = 0; i < positions.size(); ++i) {
            const QRectF r = h.sceneRect(h.find(2 + i));
            QVERIFY2(std::abs(r.x() - positions[i].x()) < 0.01 && std::abs(r.y() - positions[i].y()) < 0.01,
                     qPrintable(QStringLiteral("child %1 at %2, %3").arg(i).arg(r.x()).arg(r.y())));
            QCOMPARE(r.width(), width);
        }
    }

    void responsiveRowFollowsPageAndChildren()
    {
        auto backend = session();
        backend->updatePageSize({800, 300});
        UiHarness h(QSize(800, 300));
        h.context->backend = backend.get();
        const auto restore = qScopeGuard([&] { h.context->backend = nullptr; });
        h.render(ctl("ResponsiveRow", 1, {{"controls", ValueList{ctl("Container", 2, {{"height", 20}, {"col", ValueMap{{"sm", 6}}}}),
                                                                  ctl("Container", 3, {{"height", 20}, {"col", ValueMap{{"sm", 6}}}})}}}));
        // At 800 wide, both children share the first run.
        QCOMPARE(h.sceneRect(h.find(3)).y(), 0.0);
        // At 500 the "sm" breakpoint is no longer reached, so the second child wraps. The re-run
        // happens later, hence settle and a polling compare.
        backend->updatePageSize({500, 300});
        h.settle();
        QTRY_COMPARE(h.sceneRect(h.find(3)).y(), 30.0);
        backend->updatePageSize({800, 300});
        h.settle();
        QTRY_COMPARE(h.sceneRect(h.find(3)).y(), 0.0);
        // This patch gives child 3 a "col" of 12. The test expects it on its own run at y 30 even
        // though the page is 800 wide again.
        h.host.controls().get(3)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "col", 12}}, &h.host);
        h.settle();
        QCOMPARE(h.sceneRect(h.find(3)).y(), 30.0);
    }

    // No columns: the error view with what went wrong, never a division by zero.
    void responsiveRowWithoutColumns()
    {
        auto backend = session();
        backend->updatePageSize({800, 300});
        UiHarness h(QSize(800, 300));
        h.context->backend = backend.get();
        const auto restore = qScopeGuard([&] { h.context->backend = nullptr; });
        ControlWidget *w = h.render(ctl("ResponsiveRow", 1, {{"columns", ValueMap{{"md", 0}}},
                                                             {"controls", ValueList{ctl("Text", 2, {{"value", "x"}})}}}));
        // Exactly one error view is expected inside the row's widget; the Text child is not shown
        // while the row is in error.
        const auto errors = w->findChildren<ErrorControl *>();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0]->title(), QStringLiteral("Error displaying ResponsiveRow"));
        QVERIFY(errors[0]->description().contains(QStringLiteral("\"columns\" must be greater than 0")));
        QVERIFY(errors[0]->isVisible());
        // Back to a valid count: the children come back.
        h.host.controls().get(1)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "columns", 12}}, &h.host);
        h.settle();
        // After the patch restores 12 columns and the view settles, the error view is gone and the
        // Text child is visible again.
        QVERIFY(w->findChildren<ErrorControl *>().isEmpty());
        QVERIFY(h.find(2)->isVisible());
    }

    // An exception in the program's main before the first page: the registration answer's
    // traceback shows in the error box, selectable, though the start-up screen is off.
    void errorBeforeTheFirstPage()
    {
        ScriptedApp s;
        // The session builds its channel after the window is shown, so the test waits for the
        // factory to fill the slot.
        QTRY_VERIFY(s.channel);
        s.registered(QString::fromLatin1(kTraceback));
        QQuickItem *status = findLook(s.app->window()->contentItem(), "errorContentColor");
        // Besides being visible, the look must be attached to the scene tree.
        QVERIFY(status && status->isVisible() && status->parentItem());
        // "loading" is false, so this is the error form of the look, not the loading spinner.
        QVERIFY(!status->property("loading").toBool());
        QVERIFY(status->property("message").toString().contains(QStringLiteral("ValueError: boom")));
        // The traceback sits in a text item that supports mouse selection; the search starts from
        // the status look, so it finds the error text there.
        QQuickItem *text = findLook(status, "selectByMouse");
        QVERIFY(text && text->property("selectByMouse").toBool());
        QVERIFY(text->property("text").toString().contains(QStringLiteral("line 3, in main")));
    }

    // After the first page: a lost connection dims the page under the reconnecting spinner and
    // keeps it; back again, the page is as it was; a crash of main shows its traceback over it.
    void reconnectingAndCrashKeepThePage()
    {
        ScriptedApp s;
        QTRY_VERIFY(s.channel);
        s.registered();
        ControlWidget *text = nullptr;
        // A look counts as shown only when it has a parent and a grandparent, so a look that
        // exists but is detached from the tree reads as no status.
        auto status = [&]() -> QQuickItem * {
            QQuickItem *look = findLook(s.app->window()->contentItem(), "errorContentColor");
            return look && look->parentItem() && look->parentItem()->parentItem() ? look : nullptr;
        };
        auto *root = s.app->window()->contentItem()->findChild<VornApp *>();
        QVERIFY(root && root->pageWidget());
        // The Text control with id 21 comes from registered(); keeping its widget lets the test
        // check that the same item survives reconnects.
        for (ControlWidget *w : root->pageWidget()->findChildren<ControlWidget *>())
            if (w->control()->id() == 21)
                text = w;
        QVERIFY(text);
        // Once the page has arrived, no status view covers it.
        QVERIFY(!status());

        // The loss is reported synchronously, so the loading state and the spinner can be checked
        // straight after, without waiting.
        s.channel->drop();
        QVERIFY(s.app->backend()->isLoading());
        QVERIFY(status());
        QVERIFY(status()->property("loading").toBool());
        QCOMPARE(status()->property("message").toString(), QStringLiteral("Loading..."));
        QVERIFY(status()->property("surfaceColor").value<QColor>().alphaF() < 1); // the page shows through
        QVERIFY(text->parentItem() && text->isVisible());

        // Exactly one reconnect is queued. Calling it makes the factory build a new channel, which
        // replaces the old one in the slot.
        QCOMPARE(s.reconnects.size(), 1);
        s.reconnects.takeFirst()();
        QTRY_VERIFY(s.channel);
        // The second registration sends the same page, and the status view disappears.
        s.registered();
        QVERIFY(!status());

        // The crash message arrives on the open channel and puts the traceback in the status view
        // over the page.
        s.channel->receive(MessageAction::sessionCrashed, ValueMap{{"message", QString::fromLatin1(kTraceback)}});
        QVERIFY(status());
        QVERIFY(!status()->property("loading").toBool());
        QVERIFY(status()->property("message").toString().contains(QStringLiteral("ValueError: boom")));
        // The page's Text item is still in the tree under the crash view.
        QVERIFY(text->parentItem());
    }

    // The first size goes out at once; a burst of later sizes as one report of the last.
    void pageMediaDebouncesLaterSizes()
    {
        auto backend = session();
        QQuickItem area;
        area.setSize({300, 200});
        // The media watcher reports the area's size to the session whenever check() runs.
        PageMedia media(backend.get(), {}, &area);
        media.check();
        QTRY_VERIFY(backend->firstSizeKnown());
        QCOMPARE(backend->pageSize(), QSizeF(300, 200));
        // The first report also carries media data, here a positive device pixel ratio.
        QVERIFY(backend->media().devicePixelRatio > 0);

        // Ten checks in a row report widths 301 to 310. Only the first report of all went out at
        // once, so these are held by the debouncer.
        for (int i = 1; i <= 10; ++i) {
            area.setSize({300.0 + i, 200});
            media.check();
        }
        // Straight after the burst, the session still has the first size.
        QCOMPARE(backend->pageSize(), QSizeF(300, 200));
        QVERIFY(media.debouncer().isPending());
        // When the debounce ends, only the last width, 310, arrives.
        QTRY_COMPARE(backend->pageSize(), QSizeF(310, 200));

        // The same size again is not reported again.
        media.check();
        // With the size unchanged at 310, check() does not start the debouncer again.
        QVERIFY(!media.debouncer().isPending());
    }

    // A view that read the page size is re-run when it changes, not on other session changes.
    void storeMixinFollowsThePageSize()
    {
        auto backend = session();
        UiHarness h;
        h.context->backend = backend.get();
        ControlWidget *w = h.render(ctl("Text", 1, {{"value", "x"}}));
        // The mixin is tied to the rendered widget, and reading the page size through it makes the
        // widget follow that value.
        VornStoreMixin store(w);
        QCOMPARE(store.withPageSize().size, backend->pageSize());
        // buildCount is shared by all widgets, so it is compared before and after each change
        // rather than with a fixed number.
        const quint64 before = ControlWidget::buildCount();
        backend->updateBrightness(PlatformBrightness::dark);
        QTRY_COMPARE(backend->platformBrightness(), PlatformBrightness::dark);
        // A brightness change does not rebuild the view, because the view never read brightness.
        QCOMPARE(ControlWidget::buildCount(), before);
        backend->updatePageSize({640, 480});
        QTRY_VERIFY(ControlWidget::buildCount() > before);
        // The harness's pointer is cleared here, before the session it points to is destroyed.
        h.context->backend = nullptr;
    }
};

// QTEST_MAIN supplies the application and runs every private slot in declaration order.
QTEST_MAIN(TestUiSession)
#include "test_ui_session.moc"
