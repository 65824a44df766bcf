// The bars, the rail and the drawer in a real window: their colors light and dark in pixels,
// destinations selected with the pointer and the keyboard ("change" and the index written back),
// the app bar's back and menu buttons, the rail's errors and the bottom app bar's notch.

#include "ui_harness.h"

#include "framework/error_control.h"
#include "props/icons.h"
#include "props/theme.h"
#include "routing/navigator.h"

#include <QTest>
#include <QVariantAnimation>

#include <functional>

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
    // content, and the selected destination's indicator (the Material bars, rail and drawer).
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
            QTest::newRow(QByteArray("iOS-style tab bar") + b)
                << "navigation_bar" << ctl("CupertinoNavigationBar", 20, {{"destinations", destinations("NavigationBarDestination", 30, 3)}})
                << QPointF(4, 6) << "surface" << dark;
            QTest::newRow(QByteArray("iOS-style app bar") + b)
                << "appbar" << ctl("CupertinoAppBar", 20, {{"title", "Inbox"}, {"automatic_background_visibility", false}})
                << QPointF(300, 4) << "surface" << dark;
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
        if (!t.isEmpty() && slot != QLatin1String("appbar") && !w->control()->type().startsWith(QLatin1String("Cupertino"))) {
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

    // The texts among an app bar's actions start from "toolbar_text_style": a plain text takes its
    // size and color, a text with its own color keeps it, a text on a button keeps the button's
    // label color; a later style reaches the texts already shown; texts outside the bar keep the
    // body style; a title given as a text takes the title style. "secondary" must be a bool.
    void appBarToolbarTextStyle()
    {
        UiHarness h(QSize(400, 300));
        auto text = [](qint64 id, const char *value, std::initializer_list<ValueMap::Entry> props = {}) {
            ValueMap m = ctl("Text", id, {{"value", value}});
            for (const auto &[k, v] : props)
                m.insert(k, v);
            return m;
        };
        auto look = [&](const char *value) -> QQuickItem * {
            for (QQuickItem *item : h.widget->findChildren<QQuickItem *>())
                if (item->isVisible() && item->property("text").toString() == QLatin1String(value))
                    return item;
            return nullptr;
        };
        auto size = [&](const char *value) { return look(value)->property("font").value<QFont>().pixelSize(); };
        auto color = [&](const char *value) { return look(value)->property("color").value<QColor>(); };
        const ValueMap bar = ctl("AppBar", 11, {{"title", text(24, "Heading")},
                                                {"toolbar_text_style", ValueMap{{"size", 20}, {"color", "#ff0000"}}},
                                                {"actions", ValueList{text(20, "Plain"),
                                                                      text(21, "Own", {{"color", "#0000ff"}}),
                                                                      ctl("FilledButton", 22, {{"content", text(23, "Button")}})}}});
        h.render(page({ctl("View", 10, {{"appbar", bar}, {"controls", ValueList{text(30, "Body")}}})}));
        QCOMPARE(size("Plain"), 20);
        QCOMPARE(color("Plain"), QColor(Qt::red));
        QCOMPARE(size("Own"), 20);
        QCOMPARE(color("Own"), QColor(Qt::blue));
        QCOMPARE(size("Button"), 20);
        QCOMPARE(color("Button"), h.find(22)->theme().scheme.onPrimary);
        QCOMPARE(size("Body"), 14);
        QVERIFY(color("Body") != QColor(Qt::red));
        // A title given as a text control takes the title style.
        const TextStyle title = h.find(11)->theme().material.textTheme.style(TextTheme::TitleLarge);
        QCOMPARE(size("Heading"), qRound(*title.fontSize));
        QCOMPARE(color("Heading"), h.find(11)->theme().scheme.onSurface);

        h.find(11)->control()->update({{"toolbar_text_style", ValueMap{{"size", 12}, {"color", "#00ff00"}}}}, true);
        h.settle();
        QCOMPARE(size("Plain"), 12);
        QCOMPARE(color("Plain"), QColor(Qt::green));

        h.find(11)->control()->update({{"secondary", "yes"}}, true);
        h.settle();
        QCOMPARE(h.find(11)->errorText(), QStringLiteral("AppBar.secondary must be a bool, not text"));
    }

    // iOS-style bars across a push and a pop (the page transition held at an early frame): the
    // pushed view's bar stays in place over the covered one, its background fading in, its title
    // coming from the end while the covered title moves off toward the back button; after a pop
    // the title comes back from the back button's side. With "transition_between_routes" false
    // the bar slides in with its page; a full-screen dialog rises with its bar.
    void cupertinoBarAcrossRoutes_data()
    {
        QTest::addColumn<bool>("carry");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("carried") << true << false;
        QTest::newRow("with its page") << false << false;
        QTest::newRow("full-screen dialog") << true << true;
    }
    void cupertinoBarAcrossRoutes()
    {
        QFETCH(bool, carry);
        QFETCH(bool, dialog);
        UiHarness h(QSize(400, 300));
        auto view = [&](qint64 id, const char *route, const char *title, const char *bg) {
            return ctl("View", id, {{"route", route}, {"padding", 0}, {"bgcolor", "#00ff00"},
                                    {"appbar", ctl("CupertinoAppBar", id + 1, {{"title", title}, {"bgcolor", bg},
                                                                               {"automatic_background_visibility", false},
                                                                               {"transition_between_routes", carry}})}});
        };
        auto titleX = [&](const char *title) {
            for (QQuickItem *item : h.widget->findChildren<QQuickItem *>())
                if (item->isVisible() && item->property("text").toString() == QLatin1String(title))
                    return h.sceneRect(item).center().x();
            return -1.0;
        };
        // Shows the views and holds the page transition this starts at 30 of its 300 ms (eased:
        // 27% of the way).
        QVariantAnimation *animation = nullptr;
        auto show = [&](const ValueList &views) {
            h.control->update({{"views", views}}, true);
            auto *navigator = h.widget->findChild<Navigator *>();
            animation = navigator ? navigator->findChild<QVariantAnimation *>() : nullptr;
            QVERIFY(animation);
            QCOMPARE(animation->state(), QAbstractAnimation::Running);
            animation->pause();
            h.settle();
            animation->setCurrentTime(30);
        };
        auto finish = [&] {
            animation->setCurrentTime(animation->duration());
            h.settle();
        };
        const QPoint onBar(50, 22);
        h.render(page({view(10, "/", "First", "#ff0000")}, {{"platform", "ios"}}));
        ValueMap pushed = view(20, "/next", "Second", "#0000ff");
        pushed.insert("fullscreen_dialog", dialog);
        show({view(10, "/", "First", "#ff0000"), pushed});
        QImage shot = h.screenshot();
        QVERIFY(dialog ? h.sceneRect(h.find(20)).y() > 150 : h.sceneRect(h.find(20)).x() > 250); // still coming in
        const QColor mixed = shot.pixelColor(onBar);
        if (dialog) {
            QVERIFY2(near(mixed, Qt::red), qPrintable(mixed.name()));
            QVERIFY(std::abs(titleX("Second") - 200) < 1);
        } else if (carry) {
            QVERIFY2(mixed.blue() > 40 && mixed.blue() < 200 && mixed.red() > 100, qPrintable(mixed.name()));
            QVERIFY2(titleX("Second") > 300 && titleX("Second") < 400, qPrintable(QString::number(titleX("Second"))));
            QVERIFY2(titleX("First") > 100 && titleX("First") < 190, qPrintable(QString::number(titleX("First"))));
        } else {
            QVERIFY2(near(mixed, Qt::red), qPrintable(mixed.name()));
            QVERIFY(titleX("Second") > 400);
        }
        finish();
        shot = h.screenshot();
        QVERIFY2(near(shot.pixelColor(onBar), Qt::blue), qPrintable(shot.pixelColor(onBar).name()));
        QVERIFY(std::abs(titleX("Second") - 200) < 1);

        show({view(10, "/", "First", "#ff0000")});
        if (carry)
            QVERIFY2(titleX("First") > 50 && titleX("First") < 150, qPrintable(QString::number(titleX("First"))));
        else
            QVERIFY(std::abs(titleX("First") - 200) < 1);
        finish();
        QVERIFY(std::abs(titleX("First") - 200) < 1);
    }

    // Looks the bars take from their properties: a square "indicator_shape", "label_padding"
    // above the labels, a drawer destination's own "bgcolor", an app bar's rounded "shape", an
    // iOS-style bar's "border", "brightness" and the title it takes from the view below.
    void barProperties()
    {
        UiHarness h(QSize(400, 300));
        // Each case a tree of its own (ids are taken while the last one lives).
        auto show = [&](const ValueMap &map) {
            delete h.widget;
            h.widget = nullptr;
            h.control.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            h.render(map);
        };
        auto bar = [](std::initializer_list<ValueMap::Entry> props) {
            ValueMap m = ctl("NavigationBar", 20, {{"height", 120}, {"destinations", destinations("NavigationBarDestination", 30, 2)}});
            for (const auto &[k, v] : props)
                m.insert(k, v);
            return m;
        };
        // The first label's distance below its icon (the other text of the first tile).
        auto labelGap = [&](QQuickItem *root) {
            qreal label = -1, glyph = -1;
            for (QQuickItem *item : root->findChildren<QQuickItem *>()) {
                const QVariant text = item->property("text");
                if (text.toString().isEmpty() || !item->property("font").isValid() || !item->isVisible())
                    continue;
                if (text.toString() == QLatin1String("Item 0"))
                    label = h.sceneRect(item).top();
                else if (glyph < 0 && !text.toString().startsWith(QLatin1String("Item")))
                    glyph = h.sceneRect(item).top();
            }
            return label - glyph;
        };
        // The indicator of a tile: the box in the indicator color beside its surface.
        auto pillOf = [&](QQuickItem *tile) -> QQuickItem * {
            const QColor indicator = h.find(20)->theme().scheme.secondaryContainer;
            QQuickItem *found = nullptr;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (!found && item->property("cornerRadius").isValid() && item->width() < tile->width()
                    && item->property("color").value<QColor>().rgba() == indicator.rgba())
                    found = item;
                for (QQuickItem *kid : item->childItems())
                    walk(kid);
            };
            walk(tile->parentItem());
            return found;
        };
        // Default: a stadium pill whose corner shows the bar; square: the corner is the pill's.
        qreal plainLabel = 0;
        for (bool square : {false, true}) {
            ValueMap view = ctl("View", 10, {{"padding", 0}});
            view.insert("navigation_bar", square ? bar({{"indicator_shape", ValueMap{{"_type", "roundedRectangle"}, {"radius", 0}}},
                                                        {"label_padding", ValueMap{{"top", 10}}}})
                                                 : bar({}));
            show(page({view}));
            const QImage shot = h.screenshot();
            const ColorScheme &s = h.find(20)->theme().scheme;
            QQuickItem *pill = pillOf(tiles(h.find(20)).first());
            QVERIFY(pill);
            const QPoint corner = (h.sceneRect(pill).topLeft() + QPointF(1, 1)).toPoint();
            const QColor got = shot.pixelColor(corner);
            QVERIFY2(near(got, square ? s.secondaryContainer : s.surfaceContainer), qPrintable(got.name()));
            if (square)
                QCOMPARE(labelGap(h.find(20)), plainLabel + 10);
            else
                plainLabel = labelGap(h.find(20));
        }

        // A newly selected destination's indicator widens out from its icon.
        ValueMap slow = ctl("View", 10, {{"padding", 0}});
        slow.insert("navigation_bar", bar({{"animation_duration", 8000}}));
        show(page({slow}));
        const QList<QQuickItem *> barTiles = tiles(h.find(20));
        auto pillWidth = [&] {
            QQuickItem *pill = pillOf(barTiles[1]);
            return pill ? pill->width() : -1.0;
        };
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, barTiles[1]));
        QTRY_VERIFY(pillWidth() >= 24 && pillWidth() < 40); // narrow at first (eight seconds to grow)
        const qreal start = pillWidth();
        QTRY_VERIFY(pillWidth() > start);

        // The drawer's unselected destination in its own color.
        ValueList kids = destinations("NavigationDrawerDestination", 30, 2);
        kids[1].mapRef().insert("bgcolor", "#ff0000");
        show(page({ctl("View", 10, {{"drawer", ctl("NavigationDrawer", 20, {{"controls", kids}})}})}));
        bool done = false;
        h.find(10)->control()->invokeMethod("show_drawer", ValueMap{}, [&](Value, std::optional<QString>) { done = true; });
        QTRY_VERIFY(done);
        QTRY_COMPARE(h.sceneRect(h.find(20)).x(), 0.0);
        QImage shot = h.screenshot();
        const QRectF second = h.sceneRect(tiles(h.find(20))[1]);
        const QPoint inSecond(int(second.left() + 8), int(second.center().y())); // left of its icon
        QVERIFY2(near(shot.pixelColor(inSecond), Qt::red), qPrintable(shot.pixelColor(inSecond).name()));

        // A rounded app bar shows the page at its corner.
        show(page({ctl("View", 10, {{"padding", 0}, {"bgcolor", "#00ff00"},
                                        {"appbar", ctl("AppBar", 20, {{"title", "Inbox"},
                                                                      {"shape", ValueMap{{"_type", "roundedRectangle"}, {"radius", 20}}}})}})}));
        shot = h.screenshot();
        const QRectF appBar = h.sceneRect(h.find(20));
        QVERIFY2(near(shot.pixelColor(QPoint(1, int(appBar.bottom()) - 2)), Qt::green),
                 qPrintable(shot.pixelColor(QPoint(1, int(appBar.bottom()) - 2)).name()));
        QVERIFY(!near(shot.pixelColor(QPoint(200, int(appBar.bottom()) - 2)), Qt::green));

        // iOS-style: a red bottom border, a dark bar on a light page, the title of the view below.
        show(page({ctl("View", 10, {{"route", "/"}, {"appbar", ctl("CupertinoAppBar", 11, {{"title", "Home"}})}}),
                       ctl("View", 12, {{"route", "/next"}, {"padding", 0},
                                        {"appbar", ctl("CupertinoAppBar", 13, {{"brightness", "dark"},
                                                                               {"automatic_background_visibility", false},
                                                                               {"border", ValueMap{{"bottom", ValueMap{{"color", "#ff0000"}, {"width", 3}}}}}})}})}));
        QTRY_COMPARE(h.sceneRect(h.find(13)).x(), 0.0);
        shot = h.screenshot();
        const QRectF ios = h.sceneRect(h.find(13));
        QVERIFY2(near(shot.pixelColor(QPoint(200, int(ios.bottom()) - 2)), Qt::red),
                 qPrintable(shot.pixelColor(QPoint(200, int(ios.bottom()) - 2)).name()));
        QVERIFY2(shot.pixelColor(QPoint(100, int(ios.top()) + 4)).lightness() < 60,
                 qPrintable(shot.pixelColor(QPoint(100, int(ios.top()) + 4)).name()));
        bool titled = false;
        for (QQuickItem *item : h.find(13)->findChildren<QQuickItem *>())
            titled |= item->isVisible() && item->property("text").toString() == QLatin1String("Home");
        QVERIFY(titled);
    }

    // An iOS-style bar keeps its background hidden until the body scrolls under it.
    void cupertinoBackgroundAppearsOnScroll()
    {
        UiHarness h(QSize(400, 300));
        ValueList rows;
        for (int i = 0; i < 10; ++i)
            rows.append(ctl("Container", 30 + i, {{"height", 100}, {"bgcolor", "#00ff00"}}));
        h.render(page({ctl("View", 10, {{"padding", 0}, {"spacing", 0}, {"scroll", "auto"}, {"bgcolor", "#0000ff"},
                                         {"appbar", ctl("CupertinoAppBar", 11, {{"title", "Notes"}, {"bgcolor", "#ff0000"}})},
                                         {"controls", rows}})}));
        const QRectF bar = h.sceneRect(h.find(11));
        QImage shot = h.screenshot();
        QVERIFY2(!near(shot.pixelColor(QPoint(10, int(bar.center().y()))), Qt::red),
                 qPrintable(shot.pixelColor(QPoint(10, int(bar.center().y()))).name()));
        bool done = false;
        h.find(10)->control()->invokeMethod("scroll_to", ValueMap{{"offset", 200}}, [&](Value, std::optional<QString>) { done = true; });
        QTRY_VERIFY(done);
        h.settle();
        shot = h.screenshot();
        QVERIFY2(near(shot.pixelColor(QPoint(10, int(bar.center().y()))), Qt::red),
                 qPrintable(shot.pixelColor(QPoint(10, int(bar.center().y()))).name()));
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

    // Under a see-through iOS-style bar the body shows blurred ("background_filter_blur", on by
    // default): a red-blue edge under the bar mixes a few pixels away from it; without the blur
    // it stays sharp; below the bar it is sharp either way.
    void cupertinoBarBlur_data()
    {
        QTest::addColumn<bool>("blur");
        QTest::newRow("blurred") << true;
        QTest::newRow("sharp") << false;
    }
    void cupertinoBarBlur()
    {
        QFETCH(bool, blur);
        UiHarness h(QSize(400, 300));
        h.render(page({ctl("View", 10, {{"padding", 0}, {"spacing", 0},
                                         {"appbar", ctl("CupertinoAppBar", 11, {{"title", "Notes"}, {"bgcolor", "#40ffffff"},
                                                                                {"automatic_background_visibility", false},
                                                                                {"background_filter_blur", blur}})},
                                         {"controls", ValueList{ctl("Container", 12, {{"height", 20}, {"width", 400}, {"bgcolor", "#ff0000"}}),
                                                                ctl("Container", 13, {{"height", 280}, {"width", 400}, {"bgcolor", "#0000ff"}})}}})}));
        QCOMPARE(h.sceneRect(h.find(12)).top(), 0.0); // the body runs under the bar
        QImage shot;
        QColor above;
        // The blur is drawn in passes over layers: give it a frame or two.
        QTRY_VERIFY2((shot = h.screenshot(), above = shot.pixelColor(300, 16), blur == (above.blue() > 100)),
                     qPrintable(above.name()));
        if (!blur)
            QVERIFY2(near(above, QColor(255, 64, 64), 10), qPrintable(above.name())); // red under a quarter of white
        QVERIFY2(near(shot.pixelColor(300, 60), Qt::blue), qPrintable(shot.pixelColor(300, 60).name()));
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

        // A control as a label stands under its icon, in the label's color.
        UiHarness c(QSize(400, 300));
        c.render(ctl("Row", 1, {{"controls", ValueList{ctl("NavigationRail", 12, {{"height", 300}, {"selected_index", 1}, {"destinations", ValueList{
            ctl("NavigationBarDestination", 30, {{"icon", icon("home")}, {"label", ctl("Text", 40, {{"value", "Mail"}})}}),
            ctl("NavigationBarDestination", 31, {{"icon", icon("search")}, {"label", "Find"}})}}})}}}));
        QVERIFY(c.find(12)->findChildren<ErrorControl *>().isEmpty()
                || !c.find(12)->findChildren<ErrorControl *>().first()->isVisible());
        QVERIFY(c.find(40) && c.find(40)->isVisible());
        const QList<QQuickItem *> railTiles = tiles(c.find(12));
        QVERIFY(railTiles[0]->mapRectToScene(QRectF(0, 0, railTiles[0]->width(), railTiles[0]->height()))
                    .contains(c.sceneRect(c.find(40))));
        QCOMPARE(c.find(40)->contentColor(), c.find(40)->theme().scheme.onSurfaceVariant);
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
