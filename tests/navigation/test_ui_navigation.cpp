// The bars, the rail and the drawer in a real window: their colors light and dark in pixels,
// destinations selected with the pointer and the keyboard ("change" and the index written back),
// the app bar's back and menu buttons, the rail's errors and the bottom app bar's notch.

#include "ui_harness.h"

#include "framework/error_control.h"
#include "props/icons.h"

#include <QTest>

namespace {

qint64 icon(const char *name)
{
    const auto icons = materialIcons();
    for (int i = 0; i < int(icons.size()); ++i)
        if (qstrcmp(icons[i].name, name) == 0)
            return iconCode(kMaterialIconSet, i);
    return -1;
}

ValueList destinations(const char *type, qint64 firstId, int count)
{
    static const char *const icons[] = {"home", "search", "settings", "person"};
    ValueList out;
    for (int i = 0; i < count; ++i)
        out.append(ctl(type, firstId + i, {{"icon", icon(icons[i % 4])}, {"label", QStringLiteral("Item %1").arg(i)}}));
    return out;
}

// The pressable tiles below an item, in order.
QList<QQuickItem *> tiles(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root->property("squareCorners").isValid() && root->isVisible())
        out.append(root);
    for (QQuickItem *kid : root->childItems())
        out += tiles(kid);
    return out;
}

// The events and write-backs of the controls from id 10 on (the page's and window's left out).
QStringList names(QList<RecordedEvent> &events)
{
    events.removeIf([](const RecordedEvent &e) { return e.id < 10; });
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

ValueMap page(const ValueList &views, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m = ctl("Page", 1, {{"views", views}, {"enable_screenshots", true}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestUiNavigation : public QObject {
    Q_OBJECT

    QPoint centre(UiHarness &h, QQuickItem *item) { return h.sceneRect(item).center().toPoint(); }

private slots:
    // Every bar in the theme's colors, light and dark: the bar's surface at a spot away from its
    // content, and the selected destination's indicator.
    void barColors_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<ValueMap>("bar");
        QTest::addColumn<QPointF>("surfaceSpot");  // in the bar, from its top-left
        QTest::addColumn<QString>("surfaceRole");
        QTest::addColumn<bool>("dark");
        for (bool dark : {false, true}) {
            const char *b = dark ? " dark" : " light";
            QTest::newRow(QByteArray("navigation bar") + b)
                << "navigation_bar" << ctl("NavigationBar", 20, {{"destinations", destinations("NavigationBarDestination", 30, 3)}})
                << QPointF(4, 4) << "surfaceContainer" << dark;
            QTest::newRow(QByteArray("app bar") + b)
                << "appbar" << ctl("AppBar", 20, {{"title", "Inbox"}}) << QPointF(300, 4) << "surface" << dark;
            QTest::newRow(QByteArray("bottom app bar") + b)
                << "bottom_appbar" << ctl("BottomAppBar", 20, {}) << QPointF(200, 40) << "surfaceContainer" << dark;
            QTest::newRow(QByteArray("drawer") + b)
                << "drawer" << ctl("NavigationDrawer", 20, {{"controls", destinations("NavigationDrawerDestination", 30, 2)}})
                << QPointF(200, 200) << "surfaceContainerLow" << dark;
            QTest::newRow(QByteArray("rail") + b)
                << "controls" << ctl("NavigationRail", 20, {{"selected_index", 0}, {"height", 250}, {"destinations", destinations("NavigationBarDestination", 30, 2)}})
                << QPointF(40, 240) << "surface" << dark;
        }
    }
    void barColors()
    {
        QFETCH(QString, slot);
        QFETCH(ValueMap, bar);
        QFETCH(QPointF, surfaceSpot);
        QFETCH(QString, surfaceRole);
        QFETCH(bool, dark);
        UiHarness h(QSize(400, 300));
        ValueMap view = ctl("View", 10, {{"padding", 0}, {"bgcolor", "#00ff00"}});
        view.insert(Value(slot), slot == QLatin1String("controls") ? Value(ValueList{bar}) : Value(bar));
        h.render(page({view}, {{"theme_mode", dark ? "dark" : "light"}}));
        if (slot == QLatin1String("drawer")) {
            bool done = false;
            h.find(10)->control()->invokeMethod("show_drawer", ValueMap{}, [&](Value, std::optional<QString>) { done = true; });
            QTRY_VERIFY(done);
            QTRY_COMPARE(h.sceneRect(h.find(20)).x(), 0.0);
        }
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        ControlWidget *w = h.find(20);
        const ColorScheme &s = w->theme().scheme;
        QCOMPARE(s.surface.lightness() < 128, dark);
        const QHash<QString, QColor> roles{{"surface", s.surface},
                                           {"surfaceContainer", s.surfaceContainer},
                                           {"surfaceContainerLow", s.surfaceContainerLow}};
        const QPointF spot = w->mapToScene(surfaceSpot);
        const QColor got = shot.pixelColor(spot.toPoint());
        QVERIFY2(near(got, roles[surfaceRole]), qPrintable(got.name() + " vs " + roles[surfaceRole].name()));

        // The selected destination's indicator (bars, rail and drawer), left of its icon.
        const QList<QQuickItem *> t = tiles(w);
        if (!t.isEmpty() && slot != QLatin1String("appbar")) {
            const QRectF first = h.sceneRect(t.first());
            const QPointF pill = slot == QLatin1String("drawer") ? QPointF(first.left() + 8, first.center().y())
                                                                 : QPointF(first.center().x() - 20, first.top() + 4 + 16 + (slot == "navigation_bar" ? 8 : 0));
            QVERIFY2(near(shot.pixelColor(pill.toPoint()), s.secondaryContainer),
                     qPrintable(shot.pixelColor(pill.toPoint()).name() + " vs " + s.secondaryContainer.name()));
        }
    }

    // A raised bar casts a soft shadow on the page just below it; a flat one does not.
    void barShadow()
    {
        for (int elevation : {4, 0}) {
            UiHarness h(QSize(400, 300));
            ValueMap view = ctl("View", 10, {{"padding", 0}, {"bgcolor", "#00ff00"}});
            view.insert("appbar", ctl("AppBar", 20, {{"title", "Inbox"}, {"elevation", elevation}}));
            h.render(page({view}));
            const QImage shot = h.screenshot();
            const QRectF bar = h.sceneRect(h.find(20));
            const QColor below = shot.pixelColor(200, int(bar.bottom()) + 1);
            const QColor further = shot.pixelColor(200, int(bar.bottom()) + 4);
            // Soft: a light shade that fades with the distance from the bar, never a dark line.
            const bool soft = below.green() < 235 && below.green() > 150 && further.green() > below.green();
            QVERIFY2(elevation > 0 ? soft : near(below, Qt::green) && near(further, Qt::green),
                     qPrintable(QString::number(elevation) + ": " + below.name() + " " + further.name()));
        }
    }

    // A click on the third destination writes the index back and sends "change" 2; Tab reaches
    // the destinations, arrows move between them and Enter selects; a disabled bar sends nothing;
    // an adaptive bar on an iOS page is the iOS-style bar and still selects.
    void navigationBarSelection()
    {
        UiHarness h(QSize(400, 300));
        h.host.recordUpdates = true;
        h.render(page({ctl("View", 10, {{"navigation_bar", ctl("NavigationBar", 20, {{"on_change", true},
                                                                                   {"destinations", destinations("NavigationBarDestination", 30, 3)}})}})}));
        QList<QQuickItem *> t = tiles(h.find(20));
        QCOMPARE(t.size(), 3);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, t[2]));
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"selected_index", 2}}));
        QCOMPARE(h.host.events[1].data, Value(2));
        QCOMPARE(h.find(20)->control()->get("selected_index"), Value(2));

        h.host.events.clear();
        t[0]->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&h.window, Qt::Key_Right);
        QVERIFY(t[1]->hasActiveFocus());
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(1));
        QTest::keyClick(&h.window, Qt::Key_Tab); // Tab moves on to the next destination
        QVERIFY(t[2]->hasActiveFocus());

        UiHarness d(QSize(400, 300));
        d.render(page({ctl("View", 10, {{"navigation_bar", ctl("NavigationBar", 20, {{"on_change", true}, {"disabled", true},
                                                                                   {"destinations", destinations("NavigationBarDestination", 30, 3)}})}})}));
        QTest::mouseClick(&d.window, Qt::LeftButton, {}, centre(d, tiles(d.find(20))[1]));
        QTest::qWait(50);
        QCOMPARE(names(d.host.events), QStringList{});

        UiHarness ios(QSize(400, 300));
        ios.render(page({ctl("View", 10, {{"navigation_bar", ctl("NavigationBar", 20, {{"on_change", true}, {"adaptive", true},
                                                                                      {"destinations", destinations("NavigationBarDestination", 30, 3)}})}})},
                        {{"platform", "ios"}}));
        QCOMPARE(ios.sceneRect(ios.find(20)).height(), 50.0); // the iOS-style tab bar's height
        QTest::mouseClick(&ios.window, Qt::LeftButton, {}, centre(ios, tiles(ios.find(20))[1]));
        QTRY_COMPARE(names(ios.host.events), QStringList{"change"});
    }

    // A drawer's headings and dividers do not count: the second destination is index 1.
    void drawerSelection()
    {
        UiHarness h(QSize(500, 400));
        ValueList kids{ctl("Text", 40, {{"value", "Mail"}})};
        kids += destinations("NavigationDrawerDestination", 30, 2);
        kids.append(ctl("Divider", 41));
        h.render(page({ctl("View", 10, {{"drawer", ctl("NavigationDrawer", 20, {{"on_change", true}, {"controls", kids}})}})}));
        bool done = false;
        h.find(10)->control()->invokeMethod("show_drawer", ValueMap{}, [&](Value, std::optional<QString>) { done = true; });
        QTRY_VERIFY(done);
        QTRY_COMPARE(h.sceneRect(h.find(20)).x(), 0.0);
        const QList<QQuickItem *> t = tiles(h.find(20));
        QCOMPARE(t.size(), 2);
        QVERIFY(h.sceneRect(t[0]).top() > h.sceneRect(h.find(40)).bottom() - 1); // the heading first
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, t[1]));
        QTRY_COMPARE(names(h.host.events), QStringList{"change"});
        QCOMPARE(h.host.events.last().data, Value(1));
    }

    // The app bar of a view above another shows a back button that asks for "view_pop"; the first
    // view's bar shows none; a bar over a view with a drawer shows the menu button that opens it.
    void appBarLeading()
    {
        UiHarness h(QSize(400, 300));
        h.render(page({ctl("View", 10, {{"route", "/"}, {"appbar", ctl("AppBar", 11, {{"title", "Home"}})}}),
                       ctl("View", 12, {{"route", "/detail"}, {"appbar", ctl("AppBar", 13, {{"title", "Detail"}})}})}));
        QCOMPARE(tiles(h.find(11)).size(), 0);
        const QList<QQuickItem *> back = tiles(h.find(13));
        QCOMPARE(back.size(), 1);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, back[0]));
        QTRY_VERIFY(!h.host.events.isEmpty() && h.host.events.last().name == QLatin1String("view_pop"));
        QCOMPARE(h.host.events.last().data, Value(ValueMap{{"route", "/detail"}}));

        UiHarness m(QSize(400, 300));
        m.render(page({ctl("View", 10, {{"appbar", ctl("AppBar", 11, {{"title", "Home"}})},
                                        {"drawer", ctl("NavigationDrawer", 20, {{"controls", destinations("NavigationDrawerDestination", 30, 2)}})}})}));
        const QList<QQuickItem *> menu = tiles(m.find(11));
        QCOMPARE(menu.size(), 1);
        QTest::mouseClick(&m.window, Qt::LeftButton, {}, centre(m, menu[0]));
        QTRY_COMPARE(m.sceneRect(m.find(20)).x(), 0.0);
    }

    // An iOS-style bar with a see-through background lets the body run under it; an opaque one
    // does not.
    void cupertinoAppBar()
    {
        for (const char *bg : {"#80ffffff", "#ffffffff"}) {
            UiHarness h(QSize(400, 300));
            h.render(page({ctl("View", 10, {{"padding", 0},
                                             {"appbar", ctl("CupertinoAppBar", 11, {{"title", "Notes"}, {"bgcolor", bg}})},
                                             {"controls", ValueList{ctl("Container", 12, {{"height", 10}})}}})}));
            QCOMPARE(h.sceneRect(h.find(11)).height(), 44.0);
            QCOMPARE(h.sceneRect(h.find(12)).top(), QByteArray(bg) == "#80ffffff" ? 0.0 : 44.0);
        }
    }

    // The rail: unbounded height without "height" is an error; a destination without a label
    // shows its error; an extended rail lays labels beside the icons.
    void rail()
    {
        UiHarness u;
        u.render(ctl("Column", 1, {{"scroll", "auto"}, {"controls", ValueList{ctl("NavigationRail", 2, {{"destinations", destinations("NavigationBarDestination", 30, 2)}})}}}));
        const auto errors = u.find(2)->findChildren<ErrorControl *>();
        bool unbounded = false;
        for (ErrorControl *e : errors)
            unbounded = unbounded || (e->isVisible() && e->title() == QLatin1String("Error displaying NavigationRail: height is unbounded."));
        QVERIFY(unbounded);

        UiHarness h(QSize(400, 300));
        ValueList dests = destinations("NavigationBarDestination", 30, 2);
        dests.append(ctl("NavigationBarDestination", 32, {{"icon", icon("home")}}));
        h.render(ctl("Row", 1, {{"controls", ValueList{ctl("NavigationRail", 12, {{"height", 300}, {"on_change", true}, {"destinations", dests}})}}}));
        bool labelError = false;
        for (ErrorControl *e : h.find(12)->findChildren<ErrorControl *>())
            labelError = labelError || (e->isVisible() && e->title() == QLatin1String("label (string or visible Control) must be provided"));
        QVERIFY(labelError);
        QCOMPARE(h.sceneRect(h.find(12)).width(), 80.0);
        QList<QQuickItem *> t = tiles(h.find(12));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, t[1]));
        QTRY_COMPARE(names(h.host.events), QStringList{"change"});

        h.find(12)->control()->update(ValueMap{{"extended", true}}, true);
        h.settle();
        QCOMPARE(h.sceneRect(h.find(12)).width(), 256.0);
        t = tiles(h.find(12));
        QVERIFY(h.sceneRect(t[0]).width() > 200); // icon and label side by side in a wide tile
        QVERIFY(h.sceneRect(t[0]).height() < 50);
    }

    // A docked button cuts a notch out of a notched bottom app bar: the page shows between the
    // button and the bar; a bar without a shape is whole there. A rounded bar is clipped.
    void bottomAppBarNotch()
    {
        for (bool notched : {true, false}) {
            UiHarness h(QSize(400, 300));
            ValueMap bar = ctl("BottomAppBar", 20, {{"bgcolor", "#0000ff"}, {"elevation", 0}});
            if (notched)
                bar.insert("shape", ValueMap{{"_type", "circular"}});
            h.render(page({ctl("View", 10, {{"bgcolor", "#00ff00"}, {"bottom_appbar", bar},
                                             {"floating_action_button", ctl("Container", 21, {{"width", 56}, {"height", 56}, {"bgcolor", "#ff0000"}})},
                                             {"floating_action_button_location", "centerDocked"}})}));
            const QImage shot = h.screenshot();
            const QRectF barRect = h.sceneRect(h.find(20));
            QCOMPARE(barRect.top(), 220.0);
            // 30 px below the button's centre: outside the button (28), inside the notch (32).
            const QColor between = shot.pixelColor(200, int(barRect.top()) + 30);
            QVERIFY2(near(between, notched ? QColor("#00ff00") : QColor("#0000ff")), qPrintable(between.name()));
            QVERIFY(near(shot.pixelColor(20, 260), QColor("#0000ff")));
        }
    }
};

QTEST_MAIN(TestUiNavigation)
#include "test_ui_navigation.moc"
