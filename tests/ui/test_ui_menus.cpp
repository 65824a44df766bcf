// List tiles, tabs, menus and pickers driven with real input on a window under a real X server
// (xvfb-run): what reaches the backend, layout, and the looks in pixels.

#include "ui_harness.h"

#include "controls/toggles/toggle_support.h"
#include "framework/error_control.h"
#include "props/icons.h"
#include "props/animations.h"
#include "props/launch_url.h"

#include <QAccessible>
#include <QQmlListReference>

namespace {

QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

QQuickItem *findLook(QQuickItem *root, const char *property)
{
    if (root->property(property).isValid())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = findLook(kid, property))
            return found;
    return nullptr;
}

bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor over(QColor color, QColor surface)
{
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + surface.redF() * (1 - a), color.greenF() * a + surface.greenF() * (1 - a),
                            color.blueF() * a + surface.blueF() * (1 - a));
}

ValueMap column(const ValueList &controls) { return ctl("Column", 1, {{"controls", controls}, {"spacing", 0}}); }

ValueMap page(const ValueList &controls, bool dark = false)
{
    ValueMap view = ctl("View", 99, {{"spacing", 0}, {"padding", 0}});
    view.insert("controls", controls);
    return ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", dark ? "dark" : "light"}, {"views", ValueList{view}}});
}


QString invoke(const ControlPtr &control, const QString &method, const Value &args = {})
{
    std::optional<QString> error;
    bool done = false;
    control->invokeMethod(method, args, [&](Value, std::optional<QString> e) {
        error = e;
        done = true;
    });
    [&] { QTRY_VERIFY(done); }();
    return error.value_or(QString());
}

// A tab group of three: a fixed bar over pages 100 high.
ValueMap tabGroup(std::initializer_list<ValueMap::Entry> props = {}, int length = 3)
{
    ValueList tabs, pages;
    for (int i = 0; i < length; ++i) {
        tabs.append(ctl("Tab", 20 + i, {{"label", QStringLiteral("Tab %1").arg(i)}}));
        pages.append(ctl("Container", 30 + i, {{"bgcolor", QStringList{"red", "green", "blue", "amber"}.value(i)}}));
    }
    ValueMap group = ctl("Tabs", 2, {{"length", length}, {"on_change", true},
                                     {"content", ctl("Column", 3, {{"spacing", 0}, {"controls", ValueList{
                                         ctl("TabBar", 4, {{"tabs", tabs}, {"scrollable", false}, {"on_click", true}}),
                                         ctl("TabBarView", 5, {{"controls", pages}, {"height", 100}})}}})}});
    for (const auto &[k, v] : props)
        group.insert(k, v);
    return group;
}


// The entries of the open menus of the window (their pressable rows, not the controls of the
// page), in order.
QList<QQuickItem *> menuEntries(QQuickWindow &window)
{
    QList<QQuickItem *> out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (qobject_cast<ControlWidget *>(item))
            return;
        if (item->property("arrowKeys").toBool() && item->isVisible())
            out.append(item);
        for (QQuickItem *kid : item->childItems())
            walk(kid);
    };
    walk(window.contentItem());
    return out;
}

ValueMap item(qint64 id, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m = ctl("PopupMenuItem", id, {{"on_click", true}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

ValueMap option(qint64 id, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m = ctl("DropdownOption", id, {{"on_click", true}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

// Fruit options: keyed with texts, one with only a text, one with neither (left out), one
// disabled.
ValueList fruit()
{
    return {option(10, {{"key", "a"}, {"text", "Apple"}}), option(11, {{"key", "b"}, {"text", "Banana"}}),
            option(12, {{"text", "Mango"}}), option(13, {}), option(14, {{"key", "x"}, {"text", "Off"}, {"disabled", true}})};
}

// The texts shown by the items under root (labels of a field, entries of a menu), without the
// icon glyphs.
QString shownText(QQuickItem *root)
{
    QStringList out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        const QVariant t = item->property("text");
        const QString text = t.toString();
        const bool glyph = text.size() == 1 && text[0].unicode() >= 0xE000 && text[0].unicode() < 0xF900;
        if (t.isValid() && item->isVisible() && !text.isEmpty() && !glyph && item->property("font").isValid())
            out.append(text);
        for (QQuickItem *kid : item->childItems())
            walk(kid);
    };
    walk(root);
    return out.join(u'|');
}

void typeKeys(QQuickWindow &window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

// The texts in the middle row of a picker, from left to right (one per wheel).
QStringList middleRow(UiHarness &h, qint64 id)
{
    const QRectF picker = h.sceneRect(h.find(id));
    QList<std::pair<qreal, QString>> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() < 0.01)
            return;
        const QVariant t = item->property("text");
        if (t.isValid() && item->property("font").isValid() && !t.toString().isEmpty()) {
            const QRectF r = h.sceneRect(item);
            if (std::abs(r.center().y() - picker.center().y()) < 4)
                found.append({r.center().x(), t.toString()});
        }
        for (QQuickItem *kid : item->childItems())
            walk(kid);
    };
    walk(h.find(id));
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &f : found)
        out.append(f.second);
    return out;
}

// A real drag on the window from a point by dy, in small moves.
void drag(QQuickWindow &window, QPoint from, int dy)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(&window, from + QPoint(0, dy * i / steps), 20);
    QTest::qWait(150); // rests before letting go: no glide
    QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(0, dy));
}

} // namespace

class TestUiMenus : public QObject {
    Q_OBJECT

    QPoint centre(UiHarness &h, QQuickItem *item) { return h.sceneRect(item).center().toPoint(); }

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    // A tap on a tile with "toggle_inputs" toggles the check box inside (even without "on_click"),
    // opens the url, then sends "click"; a disabled tile sends nothing; keys press a focused tile.
    void listTileClicks()
    {
        QList<QUrl> opened;
        setUrlOpener([&](const UrlLaunchRequest &r) {
            opened.append(r.url);
            return true;
        });
        UiHarness h(QSize(400, 400));
        h.host.recordUpdates = true;
        h.render(column({ctl("ListTile", 2, {{"title", "Wi-Fi"}, {"toggle_inputs", true},
                                             {"trailing", ctl("Checkbox", 3, {{"on_change", true}})}}),
                         ctl("ListTile", 4, {{"title", "Docs"}, {"url", "https://example.org/"}, {"on_click", true},
                                             {"on_focus", true}, {"on_blur", true}}),
                         ctl("ListTile", 5, {{"title", "Off"}, {"disabled", true}, {"on_click", true},
                                             {"toggle_inputs", true},
                                             {"trailing", ctl("Switch", 6, {{"on_change", true}})}})}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(2)));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.controls().get(3)->get("value"), Value(true));

        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(4)));
        QCOMPARE(names(h.host.events), (QStringList{"focus", "click"}));
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://example.org/")}));
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTest::keyClick(&h.window, Qt::Key_Space);
        QCOMPARE(names(h.host.events), (QStringList{"focus", "click", "click", "click"}));

        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(5)));
        QVERIFY(h.host.events.isEmpty());
        QCOMPARE(h.host.controls().get(6)->get("value"), Value());

        QQuickItem *surface = findLook(h.find(4), "tileColor");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(surface);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Docs"));
        setUrlOpener({});
    }

    // Heights of the Material and iOS-style tiles by their lines, density and overrides (the
    // default density on the desktop is compact: 8 less than the standard heights).
    void listTileHeights_data()
    {
        QTest::addColumn<ValueMap>("tile");
        QTest::addColumn<qreal>("height");
        QTest::newRow("one line") << ctl("ListTile", 2, {{"title", "A"}}) << 48.0;
        QTest::newRow("two lines") << ctl("ListTile", 2, {{"title", "A"}, {"subtitle", "B"}}) << 64.0;
        QTest::newRow("three lines") << ctl("ListTile", 2, {{"title", "A"}, {"subtitle", "B"}, {"is_three_line", true}})
                                     << 80.0;
        QTest::newRow("dense") << ctl("ListTile", 2, {{"title", "A"}, {"dense", true}}) << 40.0;
        QTest::newRow("standard density") << ctl("ListTile", 2, {{"title", "A"}, {"visual_density", "standard"}}) << 56.0;
        QTest::newRow("min height") << ctl("ListTile", 2, {{"title", "A"}, {"min_height", 100}}) << 100.0;
        QTest::newRow("tall leading")
            << ctl("ListTile", 2, {{"title", "A"}, {"leading", ctl("Container", 3, {{"width", 40}, {"height", 70}})}})
            << 86.0;
        QTest::newRow("iOS") << ctl("CupertinoListTile", 2, {{"title", "A"}}) << 44.0;
        QTest::newRow("iOS notched") << ctl("CupertinoListTile", 2, {{"title", "A"}, {"notched", true},
                                                                      {"leading", ctl("Container", 3, {{"width", 10}})}})
                                     << 54.0;
    }
    void listTileHeights()
    {
        QFETCH(ValueMap, tile);
        QFETCH(qreal, height);
        UiHarness h;
        h.render(column({tile}));
        QCOMPARE(h.find(2)->errorText(), QString());
        const QRectF r = h.sceneRect(h.find(2));
        QCOMPARE(r.height(), height);
        QCOMPARE(r.width(), 400.0);
    }

    // The parts sit where the tile puts them: leading at the start padding, trailing at the end,
    // mirrored in right-to-left; the iOS-style tile requires a title.
    void listTileLayout()
    {
        UiHarness h;
        const qint64 icon = iconCode(kMaterialIconSet, 0);
        h.render(column({ctl("ListTile", 2, {{"title", "Title"}, {"leading", icon},
                                             {"trailing", ctl("Container", 3, {{"width", 30}, {"height", 20}})}}),
                         ctl("ListTile", 4, {{"title", "Title"}, {"rtl", true},
                                             {"trailing", ctl("Container", 5, {{"width", 30}, {"height", 20}})}}),
                         ctl("CupertinoListTile", 6, {{"subtitle", "no title"}})}));
        const QRectF tile = h.sceneRect(h.find(2));
        const QRectF trailing = h.sceneRect(h.find(3));
        QCOMPARE(trailing.right(), tile.right() - 24);
        QCOMPARE(trailing.center().y(), tile.center().y());
        const QRectF mirrored = h.sceneRect(h.find(5));
        QCOMPARE(mirrored.left(), h.sceneRect(h.find(4)).left() + 24);
        QCOMPARE(h.find(6)->errorText(), QStringLiteral("CupertinoListTile.title must be provided and visible"));
    }

    // Pixels: a selected tile's color, the hover layer, the iOS-style pressed color, light and dark.
    void listTilePixels_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void listTilePixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(400, 300));
        h.render(page({ctl("ListTile", 10, {{"title", "Selected"}, {"selected", true}, {"selected_tile_color", "amber"}}),
                       ctl("ListTile", 11, {{"title", "Hover"}, {"on_click", true}}),
                       ctl("CupertinoListTile", 12, {{"title", "Press"}, {"on_click", true}})},
                      dark));
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        auto pixel = [&](const QImage &shot, qint64 id) {
            const QPointF p = h.sceneRect(h.find(id)).topRight() + QPointF(-4, 4);
            return shot.pixelColor(p.toPoint());
        };
        QTest::mouseMove(&h.window, h.sceneRect(h.find(11)).center().toPoint());
        QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        QVERIFY2(near(pixel(shot, 10), QColor(0xff, 0xc1, 0x07)), qPrintable(pixel(shot, 10).name()));
        const QColor hover = over(toggles::withAlpha(s.onSurface, 0.08), s.surface);
        QVERIFY2(near(pixel(shot, 11), hover, 3), qPrintable(pixel(shot, 11).name() + " vs " + hover.name()));

        QTest::mousePress(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(12)).center().toPoint());
        shot = h.screenshot();
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(12)).center().toPoint());
        const QColor pressed = dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xd1, 0xd1, 0xd6);
        QVERIFY2(near(pixel(shot, 12), pressed), qPrintable(pixel(shot, 12).name()));
        QVERIFY2(near(pixel(shot, 11), s.surface), qPrintable(pixel(shot, 11).name())); // the pointer left it
    }
    // Clicking a tab sends the bar's "click", moves the pages, writes the index back and sends
    // "change"; the arrow keys and a swipe of the pages do the same.
    void tabsSwitch()
    {
        UiHarness h(QSize(300, 300));
        h.host.recordUpdates = true;
        h.render(column({tabGroup()}));
        QCOMPARE(h.sceneRect(h.find(21)).center().x(), 150.0); // three equal cells
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(21)));
        QTRY_COMPARE(names(h.host.events), (QStringList{"click", "_update", "change"}));
        QCOMPARE(h.host.events[0].data, Value(1));
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"selected_index", 1}}));
        QCOMPARE(h.host.events[2].data, Value(1));
        QCOMPARE(h.sceneRect(h.find(31)).left(), 0.0); // the second page is in view
        QVERIFY(!h.find(30)->isVisible());

        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Right);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(2));

        // Dragging the pages to the right goes back one page.
        h.host.events.clear();
        const QPoint start = h.sceneRect(h.find(5)).center().toPoint();
        QTest::mousePress(&h.window, Qt::LeftButton, {}, start);
        for (int dx = 10; dx <= 200; dx += 10)
            QTest::mouseMove(&h.window, start + QPoint(dx, 0));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, start + QPoint(200, 0));
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(1));
        QTRY_COMPARE(h.sceneRect(h.find(31)).left(), 0.0);
    }

    // "selected_index" counts from the end; a shorter length keeps a valid tab and tells the
    // backend; "move_to" animates there and then sends "change".
    void tabsIndex()
    {
        UiHarness h(QSize(300, 300));
        h.host.recordUpdates = true;
        h.render(column({tabGroup({{"selected_index", -1}})}));
        QCOMPARE(h.sceneRect(h.find(32)).left(), 0.0);
        QVERIFY(h.host.events.isEmpty());

        h.host.controls().get(2)->update({{"length", 2}}, true);
        h.settle();
        QCOMPARE(names(h.host.events), (QStringList{"_update"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"selected_index", 1}}));

        h.host.events.clear();
        QCOMPARE(invoke(h.host.controls().get(2), "move_to", ValueMap{{"index", 0}, {"duration", 0}}), QString());
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(0));
        QTRY_COMPARE(h.sceneRect(h.find(30)).left(), 0.0);
        QCOMPARE(invoke(h.host.controls().get(2), "spin"), QStringLiteral("Unknown Tabs method: spin"));
    }

    // An empty group shows an empty bar and no pages; nothing it does sends an index.
    void tabsEmpty()
    {
        UiHarness h(QSize(300, 300));
        h.render(column({tabGroup({}, 0)}));
        QCOMPARE(h.find(4)->errorText(), QString());
        QCOMPARE(h.find(5)->errorText(), QString());
        QCOMPARE(h.sceneRect(h.find(4)).height(), 48.0);
        QCOMPARE(invoke(h.host.controls().get(2), "move_to", ValueMap{{"index", 1}}), QString());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(4)));
        QTest::keyClick(&h.window, Qt::Key_Right);
        h.settle();
        QVERIFY(h.host.events.isEmpty());
    }

    // Placement errors: a bar or pages outside a group, a group without content, pages in
    // unbounded height.
    void tabsErrors()
    {
        UiHarness h(QSize(300, 300));
        h.render(column({ctl("TabBar", 2, {}), ctl("TabBarView", 3, {{"height", 50}}), ctl("Tabs", 4, {{"length", 1}}),
                         ctl("Tabs", 6, {{"length", 1}, {"content", ctl("TabBarView", 7, {})}})}));
        QCOMPARE(h.find(2)->errorText(), QStringLiteral("TabBar must be used within a Tabs control"));
        QCOMPARE(h.find(3)->errorText(), QStringLiteral("TabBarView must be used within a Tabs control"));
        QCOMPARE(h.find(4)->errorText(), QStringLiteral("Tabs.content must be provided and visible"));
        const auto errors = h.find(7)->findChildren<ErrorControl *>();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0]->isVisible());
        QCOMPARE(errors[0]->title(), QStringLiteral("Error displaying TabBarView: height is unbounded."));
    }

    // Pixels: the indicator under the selected tab in primary, the divider under the bar.
    void tabsPixels_data() { listTilePixels_data(); }
    void tabsPixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(300, 300));
        h.render(page({tabGroup({{"selected_index", 1}})}, dark));
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QRectF bar = h.sceneRect(h.find(4));
        const QRectF label = h.sceneRect(h.find(21));
        const QColor indicator = shot.pixelColor(QPoint(int(label.center().x()), int(bar.bottom()) - 2));
        QVERIFY2(near(indicator, s.primary), qPrintable(indicator.name()));
        const QColor divider = shot.pixelColor(QPoint(20, int(bar.bottom()) - 1));
        QVERIFY2(near(divider, s.outlineVariant), qPrintable(divider.name()));
        const QColor page = shot.pixelColor(QPoint(20, int(bar.bottom()) + 20));
        QVERIFY2(near(page, QColor(0x4c, 0xaf, 0x50)), qPrintable(page.name())); // the green page
    }
    // The popup menu: opens above the page on a click, chooses by mouse or keys (a checkable
    // entry sends its new state), skips dividers and disabled entries, closes on Escape with
    // "cancel" and gives the focus back; it stays inside the window at the bottom corner.
    void popupMenuButton()
    {
        UiHarness h(QSize(400, 300));
        h.render(ctl("Column", 1, {{"alignment", "end"}, {"horizontal_alignment", "end"}, {"controls", ValueList{
            ctl("PopupMenuButton", 2, {{"on_open", true}, {"on_select", true}, {"on_cancel", true},
                                       {"items", ValueList{item(3, {{"content", "Copy"}}), item(4),
                                                           item(5, {{"content", "Wrap"}, {"checked", false}}),
                                                           item(6, {{"content", "Off"}, {"disabled", true}})}}})}}}));
        const QPoint button = centre(h, h.find(2));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, button);
        QTRY_COMPARE(menuEntries(h.window).size(), 3);
        h.settle();
        QCOMPARE(names(h.host.events), (QStringList{"open"}));
        const QRectF window(QPointF(), QSizeF(h.window.size()));
        for (QQuickItem *entry : menuEntries(h.window))
            QVERIFY2(window.contains(h.sceneRect(entry)), "an entry lies outside the window");

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, menuEntries(h.window)[1]));
        QTRY_COMPARE(names(h.host.events), (QStringList{"open", "click", "select"}));
        QCOMPARE(h.host.events[1].id, 5);
        QCOMPARE(h.host.events[1].data, Value(true));
        QCOMPARE(h.host.events[2].data, Value(QStringLiteral("5")));
        QTRY_VERIFY(menuEntries(h.window).isEmpty());

        // Keys: the first entry has the focus, Down passes the divider, Return chooses.
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, button);
        QTRY_COMPARE(menuEntries(h.window).size(), 3);
        h.settle();
        QTRY_VERIFY(menuEntries(h.window)[0]->hasActiveFocus());
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTest::keyClick(&h.window, Qt::Key_Down); // the disabled entry is passed: back to the first
        QVERIFY(menuEntries(h.window)[0]->hasActiveFocus());
        QTest::keyClick(&h.window, Qt::Key_Up);
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTRY_COMPARE(names(h.host.events), (QStringList{"open", "click", "select"}));

        // Escape closes without a choice; the button has the focus again.
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, button);
        QTRY_COMPARE(menuEntries(h.window).size(), 3);
        h.settle();
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_COMPARE(names(h.host.events), (QStringList{"open", "cancel"}));
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        QVERIFY(h.window.activeFocusItem() && h.find(2)->isAncestorOf(h.window.activeFocusItem()));
    }

    // "popup_animation_style": the menu's opening and closing animations take its durations and
    // curves (the closing ones default to the opening ones).
    void popupAnimationStyle_data()
    {
        QTest::addColumn<Value>("style");
        QTest::addColumn<QEasingCurve>("enter");
        QTest::addColumn<QEasingCurve>("exit");
        QTest::addColumn<int>("enterMs");
        QTest::addColumn<int>("exitMs");
        const QEasingCurve bounce = *parseCurve(Value("bounceOut"));
        QTest::newRow("none") << Value() << QEasingCurve(QEasingCurve::OutCubic) << QEasingCurve(QEasingCurve::InCubic)
                              << 120 << 80;
        QTest::newRow("curve") << Value(ValueMap{{"curve", "bounceOut"}, {"duration", 300}}) << bounce << bounce << 300 << 300;
        QTest::newRow("both") << Value(ValueMap{{"curve", "easeIn"}, {"reverse_curve", "linear"}, {"reverse_duration", 40}})
                              << *parseCurve(Value("easeIn")) << QEasingCurve(QEasingCurve::Linear) << 120 << 40;
    }
    void popupAnimationStyle()
    {
        QFETCH(Value, style);
        QFETCH(QEasingCurve, enter);
        QFETCH(QEasingCurve, exit);
        QFETCH(int, enterMs);
        QFETCH(int, exitMs);
        UiHarness h(QSize(300, 300));
        h.render(column({ctl("PopupMenuButton", 2, {{"popup_animation_style", style},
                                                    {"items", ValueList{item(3, {{"content", "Copy"}})}}})}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(2)));
        QTRY_COMPARE(menuEntries(h.window).size(), 1);
        QQuickItem *layer = findLook(h.find(2), "enterEasing");
        QVERIFY(layer);
        // The body's opacity animations of the popup's enter and exit transitions.
        auto animation = [layer](const char *transition, const char *name) -> QObject * {
            QObject *popup = layer->property("popup").value<QObject *>();
            QObject *t = popup ? popup->property(transition).value<QObject *>() : nullptr;
            if (!t)
                return nullptr;
            std::function<QObject *(QObject *)> find = [&](QObject *o) -> QObject * {
                if (o->objectName() == QLatin1String(name))
                    return o;
                QQmlListReference list(o, "animations");
                for (qsizetype i = 0; list.isValid() && i < list.count(); ++i)
                    if (QObject *found = find(list.at(i)))
                        return found;
                return nullptr;
            };
            return find(t);
        };
        // A transition makes its animations when it first runs.
        QObject *in = animation("enter", "bodyEnter");
        QVERIFY(in);
        QCOMPARE(in->property("easing").value<QEasingCurve>(), enter);
        QCOMPARE(in->property("duration").toInt(), enterMs);
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        QObject *out = animation("exit", "bodyExit");
        QVERIFY(out);
        QCOMPARE(out->property("easing").value<QEasingCurve>(), exit);
        QCOMPARE(out->property("duration").toInt(), exitMs);
    }

    // The context menu opens at the pointer on the right button (not on the left one), reports
    // the choice with its payload; a button without items or a click outside sends "dismiss";
    // "open" shows the "items" menu at the centre.
    void contextMenu()
    {
        UiHarness h(QSize(400, 300));
        h.render(column({ctl("ContextMenu", 2, {{"on_select", true}, {"on_dismiss", true},
                                                {"content", ctl("Container", 3, {{"width", 200}, {"height", 100},
                                                                                 {"bgcolor", "amber"}})},
                                                {"secondary_items", ValueList{item(4, {{"content", "A"}}),
                                                                              item(5, {{"content", "B"}})}},
                                                {"items", ValueList{item(6, {{"content", "C"}})}}})}));
        const QPointF origin = h.sceneRect(h.find(3)).topLeft();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, (origin + QPointF(50, 40)).toPoint());
        h.settle();
        QVERIFY(menuEntries(h.window).isEmpty());

        QTest::mouseClick(&h.window, Qt::RightButton, {}, (origin + QPointF(50, 40)).toPoint());
        QTRY_COMPARE(menuEntries(h.window).size(), 2);
        h.settle();
        const QRectF first = h.sceneRect(menuEntries(h.window)[0]);
        QVERIFY2(std::abs(first.left() - (origin.x() + 50)) <= 1, qPrintable(QString::number(first.left())));
        QVERIFY(first.top() >= origin.y() + 40 && first.top() <= origin.y() + 40 + 8);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, menuEntries(h.window)[1]));
        QTRY_COMPARE(names(h.host.events), (QStringList{"click", "select"}));
        const ValueMap select = h.host.events[1].data.map();
        QCOMPARE(select.value("b"), Value(QStringLiteral("secondary")));
        QCOMPARE(select.value("tr"), Value(QStringLiteral("down")));
        QCOMPARE(select.value("id"), Value(5));
        QCOMPARE(select.value("idx"), Value(1));
        QCOMPARE(select.value("ic"), Value(2));
        QCOMPARE(select.value("l"), Value(ValueMap{{"x", 50.0}, {"y", 40.0}}));

        // The middle button has no items: "dismiss" at once with no choice and "ic" 0.
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::MiddleButton, {}, (origin + QPointF(10, 10)).toPoint());
        QTRY_COMPARE(names(h.host.events), (QStringList{"dismiss"}));
        QCOMPARE(h.host.events[0].data.map().value("ic"), Value(0));
        QCOMPARE(h.host.events[0].data.map().value("id"), Value());

        // "open": the items menu at the centre of the content; a click outside dismisses it.
        h.host.events.clear();
        QCOMPARE(invoke(h.host.controls().get(2), "open"), QString());
        QTRY_COMPARE(menuEntries(h.window).size(), 1);
        h.settle();
        QCOMPARE(h.sceneRect(menuEntries(h.window)[0]).left(), h.sceneRect(h.find(3)).center().x());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(390, 290));
        QTRY_COMPARE(names(h.host.events), (QStringList{"dismiss"}));
        QCOMPARE(h.host.events[0].data.map().value("b"), Value());
        QCOMPARE(invoke(h.host.controls().get(2), "close"), QStringLiteral("Unsupported method: close"));

        // The Menu key with the pointer over the content: the right button's menu at the pointer.
        h.host.events.clear();
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        QTest::mouseMove(&h.window, (origin + QPointF(30, 20)).toPoint());
        QCursor::setPos(h.window.mapToGlobal((origin + QPointF(30, 20)).toPoint()));
        QTest::keyClick(&h.window, Qt::Key_Menu);
        QTRY_COMPARE(menuEntries(h.window).size(), 2);
        h.settle();
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTRY_COMPARE(names(h.host.events), (QStringList{"click", "select"}));
        QCOMPARE(h.host.events[1].data.map().value("b"), Value(QStringLiteral("secondary")));
        QCOMPARE(h.host.events[1].data.map().value("idx"), Value(0));
    }
    // Pixels of a menu: its surface color, and the hover layer on the entry under the pointer.
    void menuPixels_data() { listTilePixels_data(); }
    void menuPixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(400, 300));
        h.render(page({ctl("PopupMenuButton", 10, {{"items", ValueList{item(11, {{"content", "One"}}),
                                                                         item(12, {{"content", "Two"}})}}})},
                      dark));
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(10)));
        QTRY_COMPARE(menuEntries(h.window).size(), 2);
        h.settle();
        const QRectF second = h.sceneRect(menuEntries(h.window)[1]);
        QTest::mouseMove(&h.window, second.center().toPoint());
        QTest::qWait(200); // the menu fades in
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QRectF first = h.sceneRect(menuEntries(h.window)[0]);
        const QColor surface = shot.pixelColor((first.topRight() + QPointF(-4, 4)).toPoint());
        QVERIFY2(near(surface, s.surfaceContainer), qPrintable(surface.name() + " vs " + s.surfaceContainer.name()));
        const QColor hovered = shot.pixelColor((second.topRight() + QPointF(-4, 4)).toPoint());
        const QColor expected = over(toggles::withAlpha(s.onSurface, 0.08), s.surfaceContainer);
        QVERIFY2(near(hovered, expected, 3), qPrintable(hovered.name() + " vs " + expected.name()));
    }
    // "style" on a menu entry and on the popup button, a submenu's "menu_style" (color, border
    // side, least size, the point of the button it opens from) and a long label that wraps.
    void styledMenus()
    {
        UiHarness h(QSize(700, 500));
        const QString longLabel = QStringLiteral("A label long enough to need more than one line in a menu that is three "
                                                 "hundred wide, and then a good deal more words to be sure of it");
        h.render(page({ctl("MenuBar", 2, {{"controls", ValueList{
                           ctl("SubmenuButton", 3, {{"content", "File"},
                                                    {"style", ValueMap{{"bgcolor", "#00ff00"}, {"padding", 20}}},
                                                    {"menu_style", ValueMap{{"bgcolor", "#0000ff"},
                                                                            {"side", ValueMap{{"color", "#ff00ff"}, {"width", 4}}},
                                                                            {"min_size", ValueMap{{"width", 300}, {"height", 200}}},
                                                                            {"alignment", ValueMap{{"x", 1}, {"y", 1}}}}},
                                                    {"controls", ValueList{ctl("MenuItemButton", 4, {{"content", longLabel},
                                                                                                     {"overflow_axis", "vertical"},
                                                                                                     {"on_click", true}})}}})}}}),
                       ctl("PopupMenuButton", 10, {{"style", ValueMap{{"bgcolor", "#ffff00"}}},
                                                   {"items", ValueList{item(11, {{"content", "One"}})}}})}));
        const QRectF file = h.sceneRect(h.find(3));
        const QRectF button = h.sceneRect(h.find(10));
        QImage shot = h.screenshot();
        const QColor entry = shot.pixelColor((file.topLeft() + QPointF(6, file.height() / 2)).toPoint());
        QVERIFY2(near(entry, QColor(0x00, 0xff, 0x00), 30), qPrintable(entry.name())); // under a focus layer
        const QColor popup = shot.pixelColor((button.topLeft() + QPointF(4, button.height() / 2)).toPoint());
        QVERIFY2(near(popup, QColor(0xff, 0xff, 0x00)), qPrintable(popup.name()));

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, file.center().toPoint());
        QTRY_VERIFY(h.find(4) && h.find(4)->window());
        QTest::qWait(200); // the menu fades in
        const QRectF item = h.sceneRect(h.find(4));
        QCOMPARE(item.topLeft(), file.bottomRight() + QPointF(0, 8)); // under the padding
        QCOMPARE(item.width(), 300.0);
        QVERIFY2(item.height() > 48, "the label wraps onto more lines");
        shot = h.screenshot();
        const QColor surface = shot.pixelColor((item.bottomLeft() + QPointF(150, 30)).toPoint());
        QVERIFY2(near(surface, QColor(0x00, 0x00, 0xff)), qPrintable(surface.name()));
        const QColor border = shot.pixelColor((item.bottomLeft() + QPointF(1, 30)).toPoint());
        QVERIFY2(near(border, QColor(0xff, 0x00, 0xff)), qPrintable(border.name()));
        QTest::keyClick(&h.window, Qt::Key_Escape);
    }
    // The states of a style on menu entries: a submenu button is selected while its menu is
    // open, a dropdown's chosen option is selected, entries without "on_click" are disabled; the
    // style's border side and cursor apply, and a checked popup entry's label takes the selected
    // text style.
    void menuEntryStates()
    {
        UiHarness h(QSize(600, 400));
        const ValueMap cursor{{"disabled", "forbidden"}, {"", "click"}};
        h.render(page({ctl("MenuBar", 2, {{"controls", ValueList{
                           ctl("SubmenuButton", 3, {{"content", "File"},
                                                    {"style", ValueMap{{"bgcolor", ValueMap{{"selected", "#ff0000"}, {"", "#00ff00"}}},
                                                                       {"side", ValueMap{{"color", "#0000ff"}, {"width", 3}}},
                                                                       {"mouse_cursor", cursor}}},
                                                    {"controls", ValueList{
                                                        ctl("MenuItemButton", 4, {{"content", "Off"},
                                                                                  {"style", ValueMap{{"color", ValueMap{{"disabled", "#ff00ff"}}},
                                                                                                     {"mouse_cursor", cursor}}}})}}})}}}),
                       ctl("Dropdown", 5, {{"value", "b"}, {"options", ValueList{
                           option(6, {{"key", "a"}, {"text", "Apple"},
                                      {"style", ValueMap{{"bgcolor", ValueMap{{"selected", "#ff0000"}, {"hovered", "#00ffff"}}}}}}),
                           option(7, {{"key", "b"}, {"text", "Banana"},
                                      {"style", ValueMap{{"bgcolor", ValueMap{{"selected", "#ff0000"}}}, {"mouse_cursor", "text"}}}})}}}),
                       ctl("PopupMenuButton", 8, {{"items", ValueList{
                           item(9, {{"content", "Wrap"}, {"checked", true}, {"mouse_cursor", "click"},
                                    {"label_text_style", ValueMap{{"selected", ValueMap{{"color", "#ff0000"}}}}}}),
                           item(10, {{"content", "Tabs"}, {"checked", false},
                                     {"label_text_style", ValueMap{{"selected", ValueMap{{"color", "#ff0000"}}}}}})}}})}));
        const ColorScheme &s = UiTheme::baseline(Brightness::Light)->scheme;
        std::function<QColor(QQuickItem *, const QString &)> labelColor = [&](QQuickItem *root, const QString &text) {
            if (root->property("text").toString() == text && root->property("font").isValid())
                return root->property("color").value<QColor>();
            for (QQuickItem *kid : root->childItems())
                if (const QColor c = labelColor(kid, text); c.isValid())
                    return c;
            return QColor();
        };
        QQuickItem *file = findLook(h.find(3), "arrowKeys");
        QVERIFY(file);
        QCOMPARE(file->cursor().shape(), Qt::PointingHandCursor);
        const QRectF fileRect = h.sceneRect(h.find(3));
        QTest::mouseMove(&h.window, QPoint(590, 390)); // no hover layer on the button
        QImage shot = h.screenshot();
        QColor tile = shot.pixelColor((fileRect.topLeft() + QPointF(8, fileRect.height() / 2)).toPoint());
        QVERIFY2(near(tile, QColor(0x00, 0xff, 0x00)), qPrintable(tile.name()));
        const QColor border = shot.pixelColor((fileRect.topLeft() + QPointF(1, fileRect.height() / 2)).toPoint());
        QVERIFY2(near(border, QColor(0x00, 0x00, 0xff)), qPrintable(border.name()));

        // Open: the submenu button is selected; the item without "on_click" is disabled.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, fileRect.center().toPoint());
        QTRY_VERIFY(h.find(4) && h.find(4)->window());
        QTest::mouseMove(&h.window, QPoint(590, 390)); // no hover layer on the button
        QTest::qWait(200); // the menu fades in
        shot = h.screenshot();
        tile = shot.pixelColor((fileRect.topLeft() + QPointF(8, fileRect.height() / 2)).toPoint());
        QVERIFY2(near(tile, QColor(0xff, 0x00, 0x00), 30), qPrintable(tile.name()));
        QCOMPARE(findLook(h.find(4), "arrowKeys")->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(labelColor(h.find(4), "Off"), QColor(0xff, 0x00, 0xff));
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(!h.find(4) || !h.find(4)->isVisible() || !h.find(4)->window());
        QTRY_COMPARE(file->property("tileColor").value<QColor>(), QColor(0x00, 0xff, 0x00));

        // The dropdown's chosen option ("b") is selected; the other keeps the menu's color.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(5)));
        QTRY_COMPARE(menuEntries(h.window).size(), 2);
        QList<QQuickItem *> entries = menuEntries(h.window);
        QCOMPARE(entries[1]->property("tileColor").value<QColor>(), QColor(0xff, 0x00, 0x00));
        QCOMPARE(entries[0]->property("tileColor").value<QColor>(), QColor(Qt::transparent));
        QCOMPARE(entries[1]->cursor().shape(), Qt::IBeamCursor);
        // The other option's tile takes the style's hovered color under the pointer.
        QTest::qWait(200); // the menu fades in
        QTest::mouseMove(&h.window, (h.sceneRect(entries[0]).topRight() + QPointF(-24, 10)).toPoint());
        QTest::mouseMove(&h.window, (h.sceneRect(entries[0]).topRight() + QPointF(-20, 12)).toPoint());
        QTRY_VERIFY(entries[0]->property("hovered").toBool());
        shot = h.screenshot();
        tile = shot.pixelColor((h.sceneRect(entries[0]).topRight() + QPointF(-4, 4)).toPoint());
        QVERIFY2(near(tile, QColor(0x00, 0xff, 0xff), 30), qPrintable(tile.name()));
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(menuEntries(h.window).isEmpty());

        // The checked popup entry's label is in the selected style; the unchecked one is not.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(8)));
        QTRY_COMPARE(menuEntries(h.window).size(), 2);
        entries = menuEntries(h.window);
        QCOMPARE(labelColor(entries[0]->parentItem(), "Wrap"), QColor(0xff, 0x00, 0x00));
        QCOMPARE(labelColor(entries[1]->parentItem(), "Tabs"), s.onSurface);
        QCOMPARE(entries[0]->cursor().shape(), Qt::PointingHandCursor);
        QTest::keyClick(&h.window, Qt::Key_Escape);
    }
    // A dropdown chosen with the mouse, then with the keys, writes "value" back and sends
    // "select"; options without key and text are left out; the field shows the option's label.
    void dropdownChoose()
    {
        UiHarness h(QSize(400, 400));
        h.host.recordUpdates = true;
        h.host.recordLocalUpdates = false;
        h.render(column({ctl("Dropdown", 2, {{"options", fruit()}, {"label", "Fruit"}, {"on_select", true}})}));
        QCOMPARE(h.find(2)->errorText(), QString());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(2)));
        QTRY_COMPARE(menuEntries(h.window).size(), 4);
        h.settle();
        QCOMPARE(h.sceneRect(menuEntries(h.window)[0]).top(), h.sceneRect(h.find(2)).bottom() + 8);
        QCOMPARE(shownText(menuEntries(h.window)[2]->parentItem()), QStringLiteral("Mango"));
        QVERIFY(h.host.events.isEmpty());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, menuEntries(h.window)[1]));
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "select"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"value", "b"}}));
        QCOMPARE(h.host.events[1].data, Value(QStringLiteral("b")));
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        h.settle();
        QCOMPARE(shownText(h.find(2)), QStringLiteral("Fruit|Banana"));

        // Keys: the field has the focus; Down opens the menu at the chosen entry, Down moves on
        // (past the disabled one, round to the first), Return chooses.
        h.host.events.clear();
        QTRY_VERIFY(h.window.activeFocusItem() && h.find(2)->isAncestorOf(h.window.activeFocusItem()));
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(menuEntries(h.window).size(), 4);
        h.settle();
        QTRY_VERIFY(menuEntries(h.window)[1]->hasActiveFocus());
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "select"}));
        QCOMPARE(h.host.events[1].data, Value(QStringLiteral("Mango"))); // the text is its value
        QTRY_VERIFY(menuEntries(h.window).isEmpty());

        // Escape closes without a choice.
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Space);
        QTRY_COMPARE(menuEntries(h.window).size(), 4);
        h.settle();
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        QVERIFY(h.host.events.isEmpty());
        QCOMPARE(invoke(h.host.controls().get(2), "spin"), QStringLiteral("Unknown Dropdown method: spin"));
    }

    // A "value" from the backend shows its option's label and keeps it as "text" without telling
    // the backend; a value that names no option empties the field.
    void dropdownValueFromBackend()
    {
        UiHarness h(QSize(400, 300));
        h.host.recordUpdates = true;
        h.host.recordLocalUpdates = false;
        h.render(column({ctl("Dropdown", 2, {{"options", fruit()}, {"value", "a"}})}));
        QCOMPARE(shownText(h.find(2)), QStringLiteral("Apple"));
        const ControlPtr c = h.host.controls().get(2);
        c->update({{"value", "b"}}, true);
        h.settle();
        QCOMPARE(shownText(h.find(2)), QStringLiteral("Banana"));
        QCOMPARE(c->get("text"), Value(QStringLiteral("Banana")));
        c->update({{"value", "nothing"}}, true);
        h.settle();
        QCOMPARE(shownText(h.find(2)), QString());
        QVERIFY(h.host.events.isEmpty());
    }

    // An editable dropdown: typing writes "text" back with "text_change"; with the filter on the
    // menu holds the matching options only; Return chooses the first match.
    void dropdownEditable()
    {
        UiHarness h(QSize(400, 400));
        h.host.recordUpdates = true;
        h.host.recordLocalUpdates = false;
        h.render(column({ctl("Dropdown", 2, {{"options", fruit()}, {"editable", true}, {"enable_filter", true},
                                             {"on_select", true}, {"on_text_change", true}, {"on_focus", true}})}));
        QCOMPARE(invoke(h.host.controls().get(2), "focus"), QString());
        QTRY_COMPARE(names(h.host.events), (QStringList{"focus"}));
        h.host.events.clear();
        typeKeys(h.window, "an");
        QCOMPARE(names(h.host.events), (QStringList{"_update", "text_change", "_update", "text_change"}));
        QCOMPARE(h.host.events[3].data, Value(QStringLiteral("an")));
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(menuEntries(h.window).size(), 2); // Banana and Mango
        h.settle();
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        h.host.events.clear();
        QTRY_VERIFY(h.window.activeFocusItem() && h.find(2)->isAncestorOf(h.window.activeFocusItem()));
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(names(h.host.events), (QStringList{"_update", "select"}));
        QCOMPARE(h.host.events[1].data, Value(QStringLiteral("b")));
        QCOMPARE(h.host.controls().get(2)->get("text"), Value(QStringLiteral("Banana")));
    }

    // The Material 2 dropdown: a tap sends "click", the choice sends the option's "click", writes
    // "value" back and sends "change"; in an unbounded row it is 300 wide; a hint shows while
    // nothing is chosen.
    void dropdownM2()
    {
        UiHarness h(QSize(500, 400));
        h.host.recordUpdates = true;
        h.render(ctl("Row", 1, {{"controls", ValueList{ctl("DropdownM2", 2, {
            {"options", fruit()}, {"on_click", true}, {"on_change", true},
            {"hint", ctl("Text", 3, {{"value", "Pick one"}})}})}}}));
        QCOMPARE(h.sceneRect(h.find(2)).width(), 300.0);
        QVERIFY(h.find(3) && h.find(3)->isVisible());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(2)));
        QTRY_COMPARE(menuEntries(h.window).size(), 5); // an option without key and text is its id
        h.settle();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, menuEntries(h.window)[0]));
        QTRY_COMPARE(names(h.host.events), (QStringList{"click", "click", "_update", "change"}));
        QCOMPARE(h.host.events[1].id, 10);
        QCOMPARE(h.host.events[3].data, Value(QStringLiteral("a")));
        QTRY_VERIFY(menuEntries(h.window).isEmpty());
        h.settle();
        QVERIFY(!h.find(3));
        QCOMPARE(shownText(h.find(2)), QStringLiteral("a"));
        QCOMPARE(invoke(h.host.controls().get(2), "spin"), QStringLiteral("Unknown DropdownM2 method: spin"));
    }

    // Pixels: the outlined field's border, and the menu's surface under it.
    void dropdownPixels_data() { listTilePixels_data(); }
    void dropdownPixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(400, 400));
        h.render(page({ctl("Dropdown", 20, {{"options", fruit()}, {"value", "a"}})}, dark));
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        QTest::mouseMove(&h.window, QPoint(390, 390)); // no hover
        QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QRectF field = h.sceneRect(h.find(20));
        const QColor border = shot.pixelColor(QPoint(int(field.left()), int(field.center().y())));
        QVERIFY2(near(border, s.outline, 30), qPrintable(border.name() + " vs " + s.outline.name()));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, field.center().toPoint());
        QTRY_COMPARE(menuEntries(h.window).size(), 4);
        QTest::qWait(200); // the menu fades in
        shot = h.screenshot();
        const QRectF second = h.sceneRect(menuEntries(h.window)[1]);
        const QColor surface = shot.pixelColor((second.topRight() + QPointF(-4, 4)).toPoint());
        QVERIFY2(near(surface, s.surfaceContainer), qPrintable(surface.name() + " vs " + s.surfaceContainer.name()));
    }
    // Both segmented controls: a click on a segment writes "selected_index" back and sends
    // "change"; the arrow keys move the choice; a disabled control ignores both; fewer than two
    // visible segments show the error view.
    void segments_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("bordered") << QStringLiteral("CupertinoSegmentedButton");
        QTest::newRow("sliding") << QStringLiteral("CupertinoSlidingSegmentedButton");
    }
    void segments()
    {
        QFETCH(QString, type);
        const QByteArray name = type.toLatin1();
        auto segment = [](qint64 id, const char *text) { return ctl("Text", id, {{"value", text}}); };
        UiHarness h(QSize(400, 300));
        h.host.recordUpdates = true;
        h.render(column({ctl(name.constData(), 2, {{"selected_index", 0}, {"on_change", true},
                                                    {"controls", ValueList{segment(3, "One"), segment(4, "Two"),
                                                                           segment(5, "Three longer")}}}),
                         ctl(name.constData(), 6, {{"controls", ValueList{segment(7, "Only"),
                                                                           ctl("Text", 8, {{"visible", false}})}}}),
                         ctl(name.constData(), 9, {{"disabled", true}, {"on_change", true},
                                                    {"controls", ValueList{segment(10, "A"), segment(11, "B")}}})}));
        QCOMPARE(h.find(2)->errorText(), QString());
        QCOMPARE(h.find(6)->errorText(), type + QStringLiteral(" must have at minimum two visible controls"));
        // Equal segments: each as wide as the widest.
        QCOMPARE(h.sceneRect(h.find(3)).center().x() - h.sceneRect(h.find(2)).left(),
                 h.sceneRect(h.find(2)).right() - h.sceneRect(h.find(5)).center().x());

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(4)));
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"selected_index", 1}}));
        QCOMPARE(h.host.events[1].data, Value(1));
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Right);
        QTest::keyClick(&h.window, Qt::Key_Right); // already the last
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(2));

        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(11)));
        h.settle();
        QVERIFY(h.host.events.isEmpty());
    }

    // Pixels: the bordered control fills the selected segment in blue and shows its text in
    // white; the sliding one draws its thumb over the track under the selected segment.
    void segmentsPixels_data() { listTilePixels_data(); }
    void segmentsPixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(400, 300));
        auto segments = [](qint64 first) {
            return ValueList{ctl("Text", first, {{"value", "Left"}}), ctl("Text", first + 1, {{"value", "Right"}})};
        };
        h.render(page({ctl("CupertinoSegmentedButton", 10, {{"selected_index", 1}, {"controls", segments(11)}}),
                       ctl("CupertinoSlidingSegmentedButton", 20, {{"selected_index", 1}, {"controls", segments(21)}})},
                      dark));
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QColor blue = dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
        const QRectF right = h.sceneRect(h.find(12));
        const QColor fill = shot.pixelColor((right.topRight() + QPointF(4, 2)).toPoint());
        QVERIFY2(near(fill, blue, 10), qPrintable(fill.name()));
        const QColor left = shot.pixelColor((h.sceneRect(h.find(11)).topLeft() + QPointF(-4, 2)).toPoint());
        QVERIFY2(near(left, dark ? Qt::black : Qt::white), qPrintable(left.name()));
        // The thumb (white, dark grey in dark mode) under the second segment, the track beside it.
        const QImage slid = h.screenshot();
        const QRectF second = h.sceneRect(h.find(22));
        const QColor thumb = slid.pixelColor((second.topRight() + QPointF(4, 0)).toPoint());
        QVERIFY2(near(thumb, dark ? QColor(0x63, 0x63, 0x66) : Qt::white, 8), qPrintable(thumb.name()));
        const QColor track = slid.pixelColor((h.sceneRect(h.find(21)).topLeft() + QPointF(-4, 0)).toPoint());
        QVERIFY2(!near(track, thumb, 8), qPrintable(track.name()));
    }
    // The wheel picker starts at "selected_index"; a drag by two rows, the Down key and a click
    // on a row turn it and write the row back with "change"; a later "selected_index" from the
    // backend does not move it.
    void cupertinoPicker()
    {
        UiHarness h(QSize(300, 400));
        h.host.recordUpdates = true;
        ValueList rows;
        for (int i = 0; i < 6; ++i)
            rows.append(ctl("Text", 10 + i, {{"value", QStringLiteral("Row %1").arg(i)}}));
        h.render(column({ctl("CupertinoPicker", 2, {{"controls", rows}, {"selected_index", 1}, {"on_change", true}})}));
        QCOMPARE(h.sceneRect(h.find(2)).height(), 216.0);
        QCOMPARE(middleRow(h, 2), QStringList{"Row 1"});
        const QPoint mid = h.sceneRect(h.find(2)).center().toPoint();
        drag(h.window, mid, -64);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"selected_index", 3}}));
        QCOMPARE(h.host.events[1].data, Value(3));
        QCOMPARE(middleRow(h, 2), QStringList{"Row 3"});

        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(4));
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, mid - QPoint(0, 32)); // the row above
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(3));

        h.host.controls().get(2)->update({{"selected_index", 0}}, true);
        h.settle();
        QCOMPARE(middleRow(h, 2), QStringList{"Row 3"});
    }

    // For assistive tools each segment is a tab and each wheel row in view an item: named,
    // selected or not, and chosen by its press action as a click would; a wheel steps by its
    // increase action.
    void segmentsAndRowsForAssistiveTools()
    {
        UiHarness h(QSize(400, 700));
        h.host.recordUpdates = true;
        ValueList rows;
        for (int i = 0; i < 6; ++i)
            rows.append(ctl("Text", 20 + i, {{"value", QStringLiteral("Row %1").arg(i)}}));
        h.render(column({ctl("CupertinoSlidingSegmentedButton", 2, {{"selected_index", 0}, {"on_change", true},
                                                                    {"controls", ValueList{ctl("Text", 3, {{"value", "One"}}),
                                                                                           ctl("Text", 4, {{"value", "Two"}})}}}),
                         ctl("CupertinoPicker", 10, {{"controls", rows}, {"selected_index", 1}, {"on_change", true}}),
                         ctl("CupertinoTimerPicker", 30, {{"value", 90}, {"on_change", true}})}));
        auto iface = [](QQuickItem *item) { return QAccessible::queryAccessibleInterface(item); };

        QAccessibleInterface *two = iface(h.find(4));
        QCOMPARE(two->role(), QAccessible::PageTab);
        QCOMPARE(two->text(QAccessible::Name), QStringLiteral("Two"));
        QVERIFY(!two->state().selected);
        QVERIFY(iface(h.find(3))->state().selected);
        two->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(1));
        QTRY_VERIFY(iface(h.find(4))->state().selected);

        h.host.events.clear();
        QAccessibleInterface *row1 = iface(h.find(21));
        QCOMPARE(row1->role(), QAccessible::ListItem);
        QCOMPARE(row1->text(QAccessible::Name), QStringLiteral("Row 1"));
        QCOMPARE(row1->text(QAccessible::Description), QStringLiteral("2 of 6"));
        QVERIFY(row1->state().selected);
        QAccessibleInterface *row2 = iface(h.find(22));
        QVERIFY(!row2->state().selected);
        row2->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(2));
        QTRY_VERIFY(iface(h.find(22))->state().selected);

        // The timer's wheels: the minutes wheel and one of its text rows.
        h.host.events.clear();
        QQuickItem *minutes = nullptr, *threeMin = nullptr;
        for (QQuickItem *item : h.find(30)->findChildren<QQuickItem *>()) {
            QAccessibleInterface *i = iface(item);
            if (i && i->text(QAccessible::Name) == QLatin1String("Minutes"))
                minutes = item;
            if (item->isVisible() && item->property("text").toString() == QLatin1String("3 min"))
                threeMin = item;
        }
        QVERIFY(minutes);
        QVERIFY(threeMin);
        QCOMPARE(iface(minutes)->text(QAccessible::Description), QStringLiteral("1"));
        QCOMPARE(iface(threeMin)->role(), QAccessible::ListItem);
        QCOMPARE(iface(threeMin)->text(QAccessible::Name), QStringLiteral("3 min"));
        iface(minutes)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(150));
        QTRY_COMPARE(iface(minutes)->text(QAccessible::Description), QStringLiteral("2"));
        // The wheel is a spin box whose value is its middle row; a value written by a tool turns it.
        QCOMPARE(iface(minutes)->role(), QAccessible::SpinBox);
        QAccessibleValueInterface *value = iface(minutes)->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 2);
        QCOMPARE(value->maximumValue().toInt(), 59);
        h.host.events.clear();
        value->setCurrentValue(5);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(330));
        QTRY_COMPARE(iface(minutes)->text(QAccessible::Description), QStringLiteral("5"));
        QCOMPARE(value->currentValue().toInt(), 5);
    }

    // The timer picker shows a number of seconds on its wheels and reports whole seconds; given
    // a duration it reports durations; "hm" has no seconds wheel.
    void cupertinoTimerPicker()
    {
        UiHarness h(QSize(400, 600));
        h.host.recordUpdates = true;
        h.render(column({ctl("CupertinoTimerPicker", 2, {{"value", 90}, {"on_change", true}}),
                         ctl("CupertinoTimerPicker", 3, {{"value", Duration::fromSeconds(3600 + 120)}, {"mode", "hm"},
                                                         {"on_change", true}, {"minute_interval", 2}})}));
        QCOMPARE(middleRow(h, 2), (QStringList{"0 hours", "1 min", "30 sec"}));
        QCOMPARE(middleRow(h, 3), (QStringList{"1 hour", "2 min"}));
        const QRectF picker = h.sceneRect(h.find(2));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(picker.right()) - 60, int(picker.center().y())));
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(qint64(91)));

        h.host.events.clear();
        const QRectF second = h.sceneRect(h.find(3));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(second.right()) - 60, int(second.center().y())));
        QTest::keyClick(&h.window, Qt::Key_Up);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(Duration::fromSeconds(3600)));
    }

    // The date picker: wheels in the locale's order; a month without the chosen day moves the
    // day back to the month's last; bounds keep the value inside; a value out of bounds shows
    // the error view.
    void cupertinoDatePicker()
    {
        UiHarness h(QSize(400, 600));
        h.host.recordUpdates = true;
        const QDateTime value(QDate(2024, 1, 31), QTime(9, 30));
        h.render(column({ctl("CupertinoDatePicker", 2, {{"value", value}, {"date_picker_mode", "date"}, {"on_change", true},
                                                        {"last_date", QDateTime(QDate(2024, 6, 30), QTime(23, 0))}}),
                         ctl("CupertinoDatePicker", 3, {{"value", value}, {"first_date", QDateTime(QDate(2025, 1, 1), QTime())}}),
                         ctl("CupertinoDatePicker", 4, {{"value", value}, {"date_picker_mode", "time"},
                                                        {"use_24h_format", true}}),
                         ctl("CupertinoDatePicker", 5, {{"value", value}, {"date_picker_mode", "date"},
                                                        {"show_day_of_week", true}, {"date_order", "ymd"}})}));
        QCOMPARE(middleRow(h, 2), (QStringList{"January", "31", "2024"}));
        QCOMPARE(h.find(3)->errorText(), QStringLiteral("CupertinoDatePicker Error: initial date is before minimum date"));
        QCOMPARE(middleRow(h, 4), (QStringList{"9", "30"}));
        QCOMPARE(middleRow(h, 5), (QStringList{"2024", "January", "Wed 31"}));
        // The day names follow the year: 2025 makes the 31st of January a Friday.
        const QRectF weekdays = h.sceneRect(h.find(5));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(weekdays.left()) + 30, int(weekdays.center().y())));
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(middleRow(h, 5), (QStringList{"2025", "January", "Fri 31"}));
        h.host.events.clear();

        // The month wheel to February: the 31st becomes the 29th.
        const QRectF picker = h.sceneRect(h.find(2));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(picker.left()) + 40, int(picker.center().y())));
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(h.host.controls().get(2)->get("value"), Value(QDateTime(QDate(2024, 2, 29), QTime(9, 30))));
        QCOMPARE(h.host.events.last().name, QStringLiteral("change"));
        QTRY_COMPARE(middleRow(h, 2), (QStringList{"February", "29", "2024"}));

        // The month wheel past the last date (to July): back to the last date, and nothing
        // later than it is sent.
        h.host.events.clear();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&h.window, Qt::Key_Down);
        QTRY_COMPARE(middleRow(h, 2), (QStringList{"June", "30", "2024"}));
        QTRY_COMPARE(h.host.controls().get(2)->get("value"), Value(QDateTime(QDate(2024, 6, 30), QTime(23, 0))));
        for (const RecordedEvent &e : std::as_const(h.host.events))
            if (e.name == QLatin1String("change"))
                QVERIFY(e.data.dateTime() <= QDateTime(QDate(2024, 6, 30), QTime(23, 0)));
    }

    // Pixels: the band across the middle row over the picker's background, light and dark.
    void pickerPixels_data() { listTilePixels_data(); }
    void pickerPixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(300, 300));
        h.render(page({ctl("CupertinoTimerPicker", 10, {{"value", 0}, {"bgcolor", "white"}})}, dark));
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QRectF picker = h.sceneRect(h.find(10));
        const QColor outside = shot.pixelColor(QPoint(int(picker.left()) + 12, int(picker.top()) + 10));
        QVERIFY2(near(outside, Qt::white), qPrintable(outside.name()));
        const QColor band = shot.pixelColor(QPoint(int(picker.left()) + 12, int(picker.center().y())));
        const QColor fill = dark ? QColor(0x76, 0x76, 0x80, 0x3d) : QColor(0x76, 0x76, 0x80, 0x1e);
        const QColor expected = over(fill, Qt::white);
        QVERIFY2(near(band, expected, 4), qPrintable(band.name() + " vs " + expected.name()));
    }
    // The iOS-style context menu: a right click (or a long press) lifts the content and shows
    // the actions; pressing one sends its "click" and closes the menu, Escape closes it too;
    // missing actions or content show their errors.
    // Pixels of the iOS-style context menu (the lifted content above the dimmed page, the list of
    // actions) and of the Material 2 dropdown's menu.
    void liftedMenuAndM2Pixels_data() { listTilePixels_data(); }
    void liftedMenuAndM2Pixels()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(400, 400));
        h.render(page({ctl("CupertinoContextMenu", 2, {
                           {"content", ctl("Container", 3, {{"width", 120}, {"height", 60}, {"bgcolor", "amber"}})},
                           {"actions", ValueList{ctl("CupertinoContextMenuAction", 4, {{"content", "Copy"}}),
                                                 ctl("CupertinoContextMenuAction", 5, {{"content", "Share"}})}}}),
                       ctl("DropdownM2", 6, {{"options", fruit()}, {"width", 200}})},
                      dark));
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        QTest::mouseClick(&h.window, Qt::RightButton, {}, centre(h, h.find(3)));
        QTRY_VERIFY(h.find(5) && h.find(5)->isVisible());
        h.settle();
        QTest::qWait(300); // the menu fades in, the content grows
        QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QColor content = shot.pixelColor(centre(h, h.find(3)));
        QVERIFY2(near(content, QColor(0xff, 0xc1, 0x07), 8), qPrintable(content.name())); // not dimmed
        const QColor dimmed = over(QColor(0, 0, 0, 0x4d), s.surface);
        const QColor page = shot.pixelColor(QPoint(390, 390));
        QVERIFY2(near(page, dimmed, 4), qPrintable(page.name() + " vs " + dimmed.name()));
        const QRectF share = h.sceneRect(h.find(5));
        const QColor list = shot.pixelColor((share.topRight() + QPointF(-4, share.height() / 2)).toPoint());
        const QColor listExpected = over(dark ? QColor(0x25, 0x25, 0x25, 0xf0) : QColor(0xf2, 0xf2, 0xf2, 0xf0), dimmed);
        QVERIFY2(near(list, listExpected, 4), qPrintable(list.name() + " vs " + listExpected.name()));
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(!h.find(5));

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(6)));
        QTRY_COMPARE(menuEntries(h.window).size(), 5);
        QTest::mouseMove(&h.window, QPoint(395, 5)); // no hover layer
        QTest::qWait(200); // the menu fades in
        shot = h.screenshot();
        const QRectF second = h.sceneRect(menuEntries(h.window)[1]);
        const QColor surface = shot.pixelColor((second.topRight() + QPointF(-4, 4)).toPoint());
        QVERIFY2(near(surface, s.surfaceContainer), qPrintable(surface.name() + " vs " + s.surfaceContainer.name()));
        QTest::keyClick(&h.window, Qt::Key_Escape);
    }
    void cupertinoContextMenu()
    {
        UiHarness h(QSize(400, 400));
        auto action = [](qint64 id, std::initializer_list<ValueMap::Entry> props) {
            ValueMap m = ctl("CupertinoContextMenuAction", id, {{"on_click", true}});
            for (const auto &[k, v] : props)
                m.insert(k, v);
            return m;
        };
        h.render(column({ctl("CupertinoContextMenu", 2, {
                             {"content", ctl("Container", 3, {{"width", 120}, {"height", 60}, {"bgcolor", "amber"}})},
                             {"actions", ValueList{action(4, {{"content", "Copy"}, {"default", true}}),
                                                   action(5, {{"content", "Delete"}, {"destructive", true}})}}}),
                         ctl("CupertinoContextMenu", 6, {{"content", ctl("Text", 7, {{"value", "x"}})}}),
                         ctl("CupertinoContextMenu", 8, {{"actions", ValueList{action(9, {{"content", "A"}})}}}),
                         ctl("CupertinoContextMenu", 10, {{"content", ctl("Text", 11, {{"value", "y"}})},
                                                          {"actions", ValueList{action(12, {})}}})}));
        QCOMPARE(h.find(6)->errorText(), QStringLiteral("at least one action in CupertinoContextMenu.actions must be visible"));
        QCOMPARE(h.find(8)->errorText(), QStringLiteral("CupertinoContextMenu.content must be visible"));
        QCOMPARE(h.find(10)->errorText(), QString());

        QTest::mouseClick(&h.window, Qt::RightButton, {}, centre(h, h.find(3)));
        QTRY_VERIFY(h.find(5) && h.find(5)->isVisible());
        h.settle();
        const QRectF content = h.sceneRect(h.find(3));
        QVERIFY(h.sceneRect(h.find(4)).top() >= content.bottom()); // under the content
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(5)));
        QTRY_COMPARE(names(h.host.events), QStringList{"click"});
        QCOMPARE(h.host.events[0].id, 5);
        QTRY_VERIFY(!h.find(5));

        // Open again: the keys reach the actions, Escape closes without a click.
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::RightButton, {}, centre(h, h.find(3)));
        QTRY_VERIFY(h.find(4) && h.find(4)->isVisible());
        h.settle();
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_VERIFY(!h.find(4));
        QVERIFY(h.host.events.isEmpty());
    }
    // The menu bar: a click opens a submenu under its entry, a nested one opens beside it with
    // Right and closes with Left; an item's click closes the whole chain; a shortcut of an item
    // in a closed menu sends its click; Alt alone moves the focus to the bar.
    void menuBar()
    {
        UiHarness h(QSize(500, 400));
        h.render(column({ctl("MenuBar", 2, {{"controls", ValueList{
            ctl("SubmenuButton", 3, {{"content", "File"}, {"on_open", true}, {"on_close", true}, {"controls", ValueList{
                ctl("MenuItemButton", 4, {{"content", "Save"}, {"shortcut", "Ctrl+S"}, {"on_click", true}}),
                ctl("SubmenuButton", 5, {{"content", "Export"}, {"controls", ValueList{
                    ctl("MenuItemButton", 6, {{"content", "PDF"}, {"on_click", true},
                                              {"shortcut", ValueMap{{"key", "E"}, {"control", true}, {"shift", true}}}})}}}),
                ctl("MenuItemButton", 7, {{"content", "Off"}})}}}),
            ctl("MenuItemButton", 8, {{"content", "Help"}, {"on_click", true}})}}})}));
        QCOMPARE(h.find(2)->errorText(), QString());

        // Shortcuts work while every menu is closed.
        QTest::keyClick(&h.window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&h.window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(names(h.host.events), (QStringList{"click", "click"}));
        QCOMPARE(h.host.events[0].id, 4);
        QCOMPARE(h.host.events[1].id, 6);

        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(3)));
        QTRY_VERIFY(h.find(4) && h.find(4)->isVisible() && h.find(4)->window());
        h.settle();
        QCOMPARE(names(h.host.events), (QStringList{"open"}));
        QVERIFY(h.sceneRect(h.find(4)).top() >= h.sceneRect(h.find(3)).bottom() - 1);
        // The first entry has the focus; Down moves to Export, Right opens its submenu beside it.
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTest::keyClick(&h.window, Qt::Key_Right);
        QTRY_VERIFY(h.find(6) && h.find(6)->window());
        h.settle();
        QVERIFY(h.sceneRect(h.find(6)).left() >= h.sceneRect(h.find(5)).right() - 1);
        QTest::keyClick(&h.window, Qt::Key_Left);
        QTRY_VERIFY(!h.find(6) || !h.find(6)->window());
        // A click on Save sends it and closes the menu.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(4)));
        QTRY_COMPARE(names(h.host.events), (QStringList{"open", "click", "close"}));
        QTRY_VERIFY(!h.find(4) || !h.find(4)->window());

        // Alt alone: the focus goes to the bar's first entry.
        QTest::keyClick(&h.window, Qt::Key_Alt);
        QVERIFY(h.window.activeFocusItem() && h.find(3)->isAncestorOf(h.window.activeFocusItem()));

        UiHarness empty;
        empty.render(column({ctl("MenuBar", 2, {})}));
        QCOMPARE(empty.find(2)->errorText(), QStringLiteral("MenuBar must have at minimum one visible child control"));
    }
};

QTEST_MAIN(TestUiMenus)
#include "test_ui_menus.moc"
