// The page and its router in the root window, against a recording channel: the route state,
// the first route from a deep link, "push_route", back requests and "view_pop", page methods.

#include "session_wire.h"

#include "controls/page/page_support.h"
#include "root/vorn_app.h"
#include "routing/route_state.h"

#include <QQuickWindow>
#include <QTest>

namespace {

ValueMap view(qint64 id, const char *route, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m{{"_c", "View"}, {"_i", id}};
    if (route)
        m.insert("route", route);
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

// The root window with a session on the recording wire, registered.
struct App {
    SessionWire wire;
    std::unique_ptr<VornAppWindow> app;

    explicit App(bool registerNow = true)
    {
        VornAppOptions o;
        o.session = wire.options();
        o.initialSize = QSize(320, 240);
        app = std::make_unique<VornAppWindow>(o);
        app->show();
        QTest::qWaitForWindowExposed(app->window());
        if (registerNow)
            wire.registerSession(*app->backend());
    }
    VornBackend &backend() const { return *app->backend(); }
    ControlPtr page() const { return backend().page(); }
    QQuickWindow *window() const { return app->window(); }
    void setViews(const ValueList &views) { page()->update(ValueMap{{"views", views}}, true); }
    QStringList routeChanges() const
    {
        QStringList out;
        for (const ValueMap &e : wire.events("route_change"))
            out.append(e.value("data").map().value("route").toString());
        return out;
    }
    QStringList viewPops() const
    {
        QStringList out;
        for (const ValueMap &e : wire.events("view_pop"))
            out.append(e.value("data").map().value("route").toString());
        return out;
    }
    Value call(const QString &name, const Value &args = ValueMap{})
    {
        Value result;
        bool done = false;
        page()->invokeMethod(name, args, [&](Value r, std::optional<QString> e) {
            result = r;
            QVERIFY2(!e, qPrintable(e.value_or(QString())));
            done = true;
        });
        [&] { QTRY_VERIFY(done); }();
        return result;
    }
};

} // namespace

class TestUiPage : public QObject {
    Q_OBJECT

private slots:
    // Same value: no notification; normalisation keeps path, query and fragment only.
    void routeState()
    {
        RouteState state;
        int notes = 0;
        state.addListener([&] { ++notes; });
        QVERIFY(state.setRoute("/a"));
        QVERIFY(!state.setRoute("/a"));
        QCOMPARE(notes, 1);
        QVERIFY(state.setRoute("/b"));
        QCOMPARE(notes, 2);

        const std::pair<const char *, const char *> cases[] = {
            {"myapp://example.com:8080/orders/7?ref=mail", "/orders/7?ref=mail"},
            {"https://user@host/a/b?x=1#top", "/a/b?x=1#top"},
            {"/settings/profile?tab=2", "/settings/profile?tab=2"},
            {"", "/"},
            {"myapp://host", "/"},
            {"http://[bad", "/"},
        };
        for (const auto &[in, out] : cases)
            QCOMPARE(normalizeRoute(QString::fromUtf8(in)), QString::fromUtf8(out));
    }

    // A link that came before the page is its first route (the registration carries it); a
    // second early link is not captured; a link after the page exists is a route change.
    void initialRouteFromTheCommandLine()
    {
        VornDeepLinkingBootstrap::install();
        QVERIFY(VornDeepLinkingBootstrap::pushRouteInformation("myapp://example.com/orders/7?ref=mail"));
        QVERIFY(!VornDeepLinkingBootstrap::pushRouteInformation("myapp://example.com/other"));
        App a(false);
        QVERIFY(!VornDeepLinkingBootstrap::isInstalled());
        QTRY_VERIFY(!a.wire.sent.isEmpty());
        const Message reg = a.wire.sent.first();
        QCOMPARE(reg.action, MessageAction::registerClient);
        QCOMPARE(reg.body.value("page").map().value("route"), Value("/orders/7?ref=mail"));
        a.wire.registerSession(a.backend());

        QVERIFY(VornDeepLinkingBootstrap::pushRouteInformation("myapp://example.com/inbox#new"));
        QCOMPARE(a.routeChanges(), QStringList{"/inbox#new"});
        QCOMPARE(a.page()->get("route"), Value("/inbox#new"));
    }

    // "push_route" of the route shown sends nothing; a new one sends one "route_change".
    void pushRoute()
    {
        App a;
        QCOMPARE(a.backend().route(), QStringLiteral("/"));
        a.call("push_route", ValueMap{{"route", "/"}});
        QVERIFY(a.routeChanges().isEmpty());
        a.call("push_route", ValueMap{{"route", "/store"}});
        a.call("push_route", ValueMap{{"route", "/store"}});
        QCOMPARE(a.routeChanges(), QStringList{"/store"});
    }

    // Alt+Left, the mouse back button and Escape ask the backend to pop the top view: it is
    // hidden at once and "view_pop" goes out once; the backend removes it. Nothing with one
    // view, or when the top view has "can_pop" false.
    void backRequests_data()
    {
        QTest::addColumn<int>("input");
        QTest::newRow("alt+left") << 0;
        QTest::newRow("mouse back") << 1;
        QTest::newRow("escape") << 2;
    }
    void backRequests()
    {
        QFETCH(int, input);
        App a;
        auto back = [&] {
            if (input == 0)
                QTest::keyClick(a.window(), Qt::Key_Left, Qt::AltModifier);
            else if (input == 1)
                QTest::mouseClick(a.window(), Qt::BackButton, {}, QPoint(10, 10));
            else
                QTest::keyClick(a.window(), Qt::Key_Escape);
        };
        a.setViews({view(10, "/"), view(11, nullptr)});
        back();
        QCOMPARE(a.viewPops(), QStringList{"11"}); // no "route": the id
        back(); // only one view shows now
        QCOMPARE(a.viewPops(), QStringList{"11"});
        a.setViews({view(10, "/")}); // the backend pops it
        back();
        QCOMPARE(a.viewPops(), QStringList{"11"});

        a.setViews({view(10, "/"), view(12, "/locked", {{"can_pop", false}})});
        back();
        QCOMPARE(a.viewPops(), QStringList{"11"});
        // "on_confirm_pop" alone does not hold a view that may pop.
        a.setViews({view(10, "/"), view(13, "/ask", {{"on_confirm_pop", true}})});
        back();
        QCOMPARE(a.viewPops(), (QStringList{"11", "/ask"}));
    }

    // The popped view disappears at once; the one below shows again.
    void poppedViewIsHidden()
    {
        App a;
        const ValueList text{ValueMap{{"_c", "Text"}, {"_i", 20}, {"value", "home"}}};
        a.setViews({view(10, "/", {{"controls", text}}), view(11, "/a")});
        QTest::keyClick(a.window(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(a.viewPops(), QStringList{"/a"});
        // The route is forgotten when the backend removes the view; the same route may come back.
        a.setViews({view(10, "/")});
        a.setViews({view(10, "/"), view(14, "/a")});
        QTest::keyClick(a.window(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(a.viewPops(), (QStringList{"/a", "/a"}));
    }

    // Device information: the fixed keys in order, with this system's values where it has them.
    void deviceInfo()
    {
        App a;
        const Value info = a.call("get_device_info");
        QVERIFY(info.isMap());
        QStringList keys;
        for (const auto &[k, v] : info.map())
            keys.append(k.toString());
        QCOMPARE(keys, (QStringList{"computer_name", "number_of_cores", "system_memory", "user_name", "major_version",
                                    "minor_version", "build_number", "platform_id", "csd_version", "service_pack_major",
                                    "service_pack_minor", "suit_mask", "product_type", "reserved", "build_lab",
                                    "build_lab_ex", "display_version", "edition_id", "install_date", "product_id",
                                    "product_name", "registered_owner", "release_id", "device_id"}));
        const ValueMap &m = info.map();
        QVERIFY(m.value("system_memory").toInt() > 100);
        QVERIFY(m.value("major_version").toInt() >= 3);
        QVERIFY(!m.value("computer_name").toString().isEmpty());
        QVERIFY(!m.value("product_name").toString().isEmpty());
        QVERIFY(m.value("platform_id").isNil());
    }

    // Locale configuration: unknown or missing entries drop out; nothing usable is en_US.
    void localeConfiguration()
    {
        const LocaleConfiguration empty = parseLocaleConfiguration(Value());
        QCOMPARE(empty.supported, QList<QLocale>{QLocale(QLocale::English, QLocale::UnitedStates)});
        const LocaleConfiguration c = parseLocaleConfiguration(ValueMap{
            {"supported_locales", ValueList{ValueMap{{"language_code", "de"}, {"country_code", " DE "}},
                                            ValueMap{{"language_code", "zz"}}, 7}},
            {"current_locale", ValueMap{{"language_code", "de"}, {"country_code", "DE"}}}});
        QCOMPARE(c.supported, QList<QLocale>{QLocale(QLocale::German, QLocale::Germany)});
        QCOMPARE(c.current, std::optional<QLocale>(QLocale(QLocale::German, QLocale::Germany)));
        QCOMPARE(applyLocale(ValueMap{{"supported_locales", ValueList{ValueMap{{"language_code", "fr"}}}}}).language(),
                 QLocale::French);
        QCOMPARE(QLocale().language(), QLocale::French);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Lifecycle: hiding and showing the window are reported without any "on_" property.
    void lifecycleEvents()
    {
        App a;
        a.window()->hide();
        a.window()->show();
        QStringList states;
        for (const ValueMap &e : a.wire.events("app_lifecycle_state_change"))
            states.append(e.value("data").map().value("state").toString());
        QCOMPARE(states, (QStringList{"hide", "show"}));
    }
};

QTEST_MAIN(TestUiPage)
#include "test_ui_page.moc"
