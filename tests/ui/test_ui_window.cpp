// The window service against the real X window: a private X server (xvfb-run) with a small
// window manager started here, a private session bus (dbus-run-session), and the window's
// geometry, title and properties as the X server reports them (xwininfo, xprop).

#include "session_wire.h"
#include "ui_harness.h"

#include "extensions/service_registry.h"
#include "extensions/vorn_core_extension.h"
#include "window/quick_window_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What xprop says about one property of the window ("" when it is not set).
QString xprop(QQuickWindow &w, const char *property)
{
    const QString out = run(QStringLiteral("xprop"), {"-id", QString::number(w.winId()), QString::fromLatin1(property)});
    return out.contains(QLatin1String("not found")) || out.contains(QLatin1String("no such atom")) ? QString() : out.trimmed();
}

// Client geometry and map state from xwininfo.
struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    QString mapState;
};
XGeometry xwininfo(QQuickWindow &w)
{
    const QString out = run(QStringLiteral("xwininfo"), {"-id", QString::number(w.winId())});
    auto field = [&](const char *name) {
        const auto m = QRegularExpression(QStringLiteral("%1:\\s*(-?\\w+)").arg(QLatin1String(name))).match(out);
        return m.captured(1);
    };
    return {field("Absolute upper-left X").toInt(), field("Absolute upper-left Y").toInt(), field("Width").toInt(),
            field("Height").toInt(), field("Map State")};
}

// What a window manager sends when the user clicks the close button.
void askToClose(QQuickWindow &w)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        free(r);
        return a;
    };
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(w.winId());
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

} // namespace

// Records the launcher-entry signals seen on the session bus.
class LauncherSpy : public QObject {
    Q_OBJECT
public:
    QString uri;
    QVariantMap last;
public slots:
    void update(const QString &appUri, const QVariantMap &props)
    {
        uri = appUri;
        last = props;
    }
};

class TestUiWindow : public QObject {
    Q_OBJECT

    QProcess m_wm;

    struct Fixture {
        SessionWire wire;
        std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
        std::shared_ptr<QuickWindowManager> manager;
        std::unique_ptr<VornBackend> backend;
        std::unique_ptr<ServiceBinding> binding;

        Fixture()
        {
            window->setGeometry(100, 100, 400, 300);
            window->show();
            QTest::qWaitForWindowExposed(window.get());
            manager = std::make_shared<QuickWindowManager>(window.get());
            VornBackendOptions o = wire.options();
            o.windowManager = manager;
            backend = std::make_unique<VornBackend>(std::move(o));
            wire.registerSession(*backend);
            win()->update(ValueMap{{"on_event", true}}, false);
            binding = std::make_unique<ServiceBinding>(ExtensionList{std::make_shared<VornCoreExtension>()}, win());
        }
        ~Fixture()
        {
            binding.reset();
            backend->dispose();
        }
        ControlPtr win() const { return backend->window(); }
        // What the backend would send as a window patch.
        void set(const ValueMap &props) { win()->update(props, true); }
        // Calls a window method and returns its error text (empty on success).
        QString call(const QString &name, const Value &args = ValueMap{})
        {
            std::optional<QString> error;
            bool done = false;
            win()->invokeMethod(name, args, [&](Value, std::optional<QString> e) {
                error = e;
                done = true;
            });
            if (!QTest::qWaitFor([&] { return done; }))
                return QStringLiteral("no answer");
            return error.value_or(QString());
        }
        QStringList eventTypes() const
        {
            QStringList types;
            for (const ValueMap &e : wire.events(QStringLiteral("event")))
                types.append(e.value("data").map().value("type").toString());
            return types;
        }
    };

private slots:
    void initTestCase()
    {
        // A real window manager: maximising, minimising, full screen and stacking need one.
        m_wm.start(QStringLiteral("jwm"), {});
        QVERIFY(m_wm.waitForStarted());
        QTRY_VERIFY(!run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found"));
    }

    void cleanupTestCase()
    {
        m_wm.terminate();
        m_wm.waitForFinished(3000);
    }

    // The page's title names the window, with no change to the window control.
    void titleFollowsThePage()
    {
        Fixture f;
        f.backend->page()->update(ValueMap{{"title", "Orders"}}, true);
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_NAME").contains("\"Orders\""));
        f.backend->page()->update(ValueMap{{"title", "Orders (2)"}}, true);
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_NAME").contains("\"Orders (2)\""));
    }

    // Width alone keeps the height, top alone keeps the left; min and max sizes reach the
    // window manager's hints; size changes wait while the window is full screen.
    void sizeAndPosition()
    {
        Fixture f;
        f.set({{"min_width", 200}, {"min_height", 150}, {"max_width", 900}, {"max_height", 700}});
        QTRY_VERIFY2(xprop(*f.window, "WM_NORMAL_HINTS").contains("minimum size: 200 by 150"), qPrintable(xprop(*f.window, "WM_NORMAL_HINTS")));
        QVERIFY(xprop(*f.window, "WM_NORMAL_HINTS").contains("maximum size: 900 by 700"));

        f.set({{"max_width", Value()}, {"max_height", Value()}});
        QTRY_VERIFY(!xprop(*f.window, "WM_NORMAL_HINTS").contains("maximum size"));

        f.set({{"width", 500}});
        QTRY_COMPARE(xwininfo(*f.window).width, 500);
        QCOMPARE(xwininfo(*f.window).height, 300);
        const int left = xwininfo(*f.window).x;
        f.set({{"top", 160}});
        QTRY_COMPARE(xwininfo(*f.window).y, 160);
        QCOMPARE(xwininfo(*f.window).x, left);
        f.set({{"left", 40}, {"height", 260}});
        QTRY_COMPARE(xwininfo(*f.window).x, 40);
        QTRY_COMPARE(xwininfo(*f.window).height, 260);

        f.set({{"full_screen", true}});
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"));
        QTRY_VERIFY(f.eventTypes().contains("enter-full-screen"));
        const QSize screen = f.window->screen()->geometry().size();
        QTRY_COMPARE(xwininfo(*f.window).width, screen.width());
        // The window has settled: the state the session keeps says full screen too.
        QTRY_COMPARE(f.win()->get("full_screen"), Value(true));
        QTRY_COMPARE(f.win()->get("width"), Value(double(screen.width())));
        QTest::qWait(300);
        // (In one go: a window event in between would write the real width into the control.)
        f.set({{"width", 640}});
        QCOMPARE(xwininfo(*f.window).width, screen.width());
        f.set({{"full_screen", false}});
        QTRY_VERIFY(!xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"));
        QTRY_COMPARE(xwininfo(*f.window).width, 640);
        QTRY_VERIFY(!f.manager->isAnimating());

        // The aspect ratio leads with the width.
        f.set({{"aspect_ratio", 2.0}});
        QTRY_COMPARE_WITH_TIMEOUT(xwininfo(*f.window).height, 320, 10000);
    }

    // Maximise and minimise act only on a real change; their events carry the window state.
    void maximizeAndMinimize()
    {
        Fixture f;
        f.set({{"maximized", false}}); // not maximised: nothing to do
        QTest::qWait(200);
        QVERIFY(!f.eventTypes().contains("unmaximize"));

        f.set({{"maximized", true}});
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_VERT"));
        QTRY_VERIFY(f.eventTypes().contains("maximize"));
        QTRY_COMPARE(f.win()->get("maximized"), Value(true));
        // The state went to the backend as an update of the window control.
        bool reported = false;
        for (const Message &m : f.wire.sent)
            if (m.action == MessageAction::updateControl && m.body.value("id") == Value(2)
                && m.body.value("props").map().value("maximized") == Value(true))
                reported = true;
        QVERIFY(reported);

        // "minimized" false while "maximized" is true does not restore anything.
        f.set({{"minimized", false}});
        f.set({{"minimized", true}});
        QTRY_VERIFY(xprop(*f.window, "WM_STATE").contains("Iconic"));
        QTRY_VERIFY(f.eventTypes().contains("minimize"));
        f.set({{"minimized", false}, {"maximized", false}});
        QTRY_VERIFY_WITH_TIMEOUT(xprop(*f.window, "WM_STATE").contains("Normal"), 10000);
        QTRY_VERIFY(!xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_VERT"));
    }

    // Stacking, task bar, frame and input: each reaches the X window.
    void stackingFrameAndInput()
    {
        Fixture f;
        f.set({{"always_on_top", true}});
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        f.set({{"always_on_top", false}, {"always_on_bottom", true}});
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_BELOW"));
        QVERIFY(!xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        f.set({{"skip_task_bar", true}});
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));

        f.set({{"opacity", 0.5}});
        QTRY_VERIFY(!xprop(*f.window, "_NET_WM_WINDOW_OPACITY").isEmpty());
        f.set({{"brightness", "dark"}});
        QTRY_VERIFY(xprop(*f.window, "_GTK_THEME_VARIANT").contains("\"dark\""));
        f.set({{"bgcolor", "#336699"}});
        QCOMPARE(f.window->color(), QColor("#336699"));

        // _MOTIF_WM_HINTS: flags, functions, decorations.
        f.set({{"movable", false}, {"resizable", false}});
        // Close and minimise stay; move, resize and (with it) maximise go.
        QTRY_VERIFY2(xprop(*f.window, "_MOTIF_WM_HINTS").contains("= 0x3, 0x28,"), qPrintable(xprop(*f.window, "_MOTIF_WM_HINTS")));
        QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
        f.set({{"movable", true}, {"resizable", true}});
        QTRY_VERIFY(xprop(*f.window, "_MOTIF_WM_HINTS").contains("= 0x3, 0x3e,"));
        QVERIFY(f.window->minimumSize() != f.window->maximumSize());
        f.set({{"frameless", true}});
        QTRY_VERIFY(xprop(*f.window, "_MOTIF_WM_HINTS").endsWith(", 0x0, 0x0, 0x0"));
        f.set({{"frameless", false}}); // cannot be undone
        QTest::qWait(100);
        QVERIFY(f.window->flags().testFlag(Qt::FramelessWindowHint));

        f.set({{"ignore_mouse_events", true}});
        QVERIFY(f.window->flags().testFlag(Qt::WindowTransparentForInput));

        QTemporaryDir dir;
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        const QString path = dir.filePath("icon.png");
        QVERIFY(icon.save(path));
        f.set({{"icon", path}});
        QTRY_VERIFY(xprop(*f.window, "_NET_WM_ICON").contains("32"));
    }

    // Visibility and focus follow the properties; events report focus changes.
    void visibilityAndFocus()
    {
        Fixture f;
        f.set({{"visible", false}});
        QTRY_COMPARE(xwininfo(*f.window).mapState, QStringLiteral("IsUnMapped"));
        f.set({{"visible", true}});
        QTRY_COMPARE(xwininfo(*f.window).mapState, QStringLiteral("IsViewable"));
        f.set({{"focused", true}});
        QTRY_VERIFY(f.window->isActive());
        QTRY_COMPARE(f.win()->get("focused"), Value(true));
        f.set({{"focused", false}});
        QTRY_VERIFY(!f.window->isActive());
        QTRY_VERIFY(f.eventTypes().contains("blur"));
    }

    // Methods: centring waits for a running move; close with prevent-close only reports;
    // destroy closes; an unknown name fails with the service's text.
    void methods()
    {
        Fixture f;
        QCOMPARE(f.call("wait_until_ready_to_show"), QString());
        f.set({{"width", 300}, {"height", 200}, {"left", 0}, {"top", 0}});
        QCOMPARE(f.call("center"), QString()); // waits for the resize and move first
        const QRect area = f.window->screen()->availableGeometry();
        QTRY_COMPARE(xwininfo(*f.window).x, area.x() + qRound((area.width() - 300) / 2.0));
        QTRY_COMPARE(xwininfo(*f.window).y, area.y() + qRound((area.height() - 200) / 2.0));
        QCOMPARE(xwininfo(*f.window).width, 300);

        QCOMPARE(f.call("to_front"), QString());
        QTRY_VERIFY(f.window->isActive());
        QCOMPARE(f.call("start_resizing", ValueMap{{"edge", "sideways"}}), QString());
        QCOMPARE(f.call("start_dragging"), QString()); // no button held: nothing moves
        QCOMPARE(f.call("fly"), QStringLiteral("Unknown method Window.fly"));

        f.set({{"prevent_close", true}});
        QCOMPARE(f.call("close"), QString());
        QTRY_VERIFY(f.eventTypes().contains("close"));
        QTest::qWait(100);
        QCOMPARE(xwininfo(*f.window).mapState, QStringLiteral("IsViewable"));
        // The window manager's close button (WM_DELETE_WINDOW) goes the same way.
        f.wire.sent.clear();
        askToClose(*f.window);
        QTRY_VERIFY(f.eventTypes().contains("close"));
        QVERIFY(f.window->isVisible());

        QCOMPARE(f.call("destroy"), QString());
        QTRY_COMPARE(xwininfo(*f.window).mapState, QStringLiteral("IsUnMapped"));
    }

    // Task bar progress and badge go out as the launcher-entry signal on the session bus.
    void launcherEntry()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        LauncherSpy spy;
        QVERIFY(bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                            QStringLiteral("Update"), &spy, SLOT(update(QString, QVariantMap))));
        Fixture f;
        f.set({{"progress_bar", 0.25}});
        QTRY_VERIFY(!spy.last.isEmpty());
        QCOMPARE(spy.last.value("progress").toDouble(), 0.25);
        QCOMPARE(spy.last.value("progress-visible").toBool(), true);
        f.set({{"badge_label", "7"}});
        QTRY_COMPARE(spy.last.value("count").toLongLong(), 7);
        QCOMPARE(spy.last.value("count-visible").toBool(), true);
        QVERIFY(spy.uri.startsWith("application://"));
    }

    // A drag in a WindowDragArea with the real pointer (xdotool) hands the window to the window
    // manager's move: the window follows the pointer, and the area reports the drag's start.
    void windowDragAreaMovesTheWindow()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        UiHarness h(QSize(300, 200));
        h.window.setPosition(200, 200);
        h.render(ctl("Column", 1, {{"controls", ValueList{ctl("WindowDragArea", 2, {
            {"on_drag_start", true}, {"on_drag_end", true},
            {"content", ctl("Container", 3, {{"width", 300}, {"height", 80}, {"bgcolor", "#336699"}})}})}}}));
        QTRY_COMPARE(xwininfo(h.window).mapState, QStringLiteral("IsViewable"));
        QTest::qWait(300); // placed by the window manager
        const XGeometry before = xwininfo(h.window);
        auto xdotool = [](const QStringList &args) { run(QStringLiteral("xdotool"), args); };
        const int x = before.x + 40, y = before.y + 40;
        xdotool({"mousemove", QString::number(x), QString::number(y)});
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 12; ++step) {
            QTest::qWait(30);
            xdotool({"mousemove", QString::number(x + step * 10), QString::number(y + step * 6)});
        }
        QTest::qWait(100);
        xdotool({"mouseup", "1"});
        QTRY_VERIFY(!h.host.events.isEmpty());
        QCOMPARE(h.host.events.first().name, QStringLiteral("drag_start"));
        // The window followed the pointer most of the way (the first steps start the move).
        QTRY_VERIFY2(xwininfo(h.window).x - before.x >= 60 && xwininfo(h.window).y - before.y >= 36,
                     qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(before.x).arg(before.y)
                                    .arg(xwininfo(h.window).x).arg(xwininfo(h.window).y)));
    }
};

QTEST_MAIN(TestUiWindow)
#include "test_ui_window.moc"
