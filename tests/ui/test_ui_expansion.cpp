// Expansion tiles and panel lists driven with real clicks on a window under a real X server
// (xvfb-run): the state written back, the events, the children shown, and the look in pixels.

#include "ui_harness.h"

#include "controls/expansion/expansion_layout.h"
#include "framework/error_control.h"

namespace {

QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

ValueMap column(const ValueList &controls) { return ctl("Column", 1, {{"controls", controls}, {"spacing", 0}}); }

ValueMap page(const ValueList &controls)
{
    ValueMap view = ctl("View", 99, {{"spacing", 0}, {"padding", 0}});
    view.insert("controls", controls);
    return ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", "light"}, {"views", ValueList{view}}});
}

ValueMap tile(std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m = ctl("ExpansionTile", 2, {{"title", "Details"}, {"on_change", true},
                                          {"controls", ValueList{ctl("Text", 3, {{"value", "Inside"}})}}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

// Waits until the tile's opening has arrived where it is going.
bool settledAt(UiHarness &h, qint64 id, qreal factor)
{
    return QTest::qWaitFor([&] {
        auto *layout = qobject_cast<ExpansionLayout *>(h.find(id)->contentItem());
        h.settle();
        return layout && layout->factor() == factor;
    }, 3000);
}

bool shown(UiHarness &h, qint64 id)
{
    ControlWidget *w = h.find(id);
    return w && w->isVisible() && w->parentItem() && w->parentItem()->isVisible();
}

} // namespace

class TestUiExpansion : public QObject {
    Q_OBJECT

    QPoint at(UiHarness &h, qint64 id, QPointF offset = {20, 20})
    {
        return (h.sceneRect(h.find(id)).topLeft() + offset).toPoint();
    }

private slots:
    // A click opens the tile: "expanded" is written back before "change" true, the children
    // appear and the tile grows; a second click closes it and drops the children; a disabled tile
    // ignores clicks.
    void tileTogglesByClick()
    {
        UiHarness h(QSize(400, 300));
        h.host.recordUpdates = true;
        h.render(column({tile()}));
        const qreal closed = h.find(2)->height();
        QVERIFY(!shown(h, 3));

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, at(h, 2));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"expanded", true}}));
        QCOMPARE(h.host.events[1].data, Value(true));
        QCOMPARE(h.control->children("controls")[0]->get("expanded"), Value(true));
        QVERIFY(settledAt(h, 2, 1));
        QVERIFY(shown(h, 3));
        QVERIFY(h.find(2)->height() > closed + 10);

        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, at(h, 2));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(false));
        QVERIFY(settledAt(h, 2, 0));
        QTRY_VERIFY(!h.find(3));
        QCOMPARE(h.find(2)->height(), closed);

        // Opened by the backend, the dropped children come back.
        h.control->children("controls")[0]->update(ValueMap{{"expanded", true}}, true);
        QVERIFY(settledAt(h, 2, 1));
        QVERIFY(shown(h, 3));

        UiHarness off(QSize(400, 300));
        off.render(column({tile({{"disabled", true}})}));
        QTest::mouseClick(&off.window, Qt::LeftButton, {}, at(off, 2));
        QVERIFY(off.host.events.isEmpty());
        QVERIFY(settledAt(off, 2, 0));
    }

    // "expanded" set by the backend opens the tile after the frame, sending nothing; a later
    // user collapse sends false; with "maintain_state" the closed children keep their widget.
    void backendDrivesTheTile()
    {
        UiHarness h(QSize(400, 300));
        h.render(column({tile({{"maintain_state", true}})}));
        const ControlPtr t = h.control->children("controls")[0];
        ControlWidget *inside = nullptr;
        t->update(ValueMap{{"expanded", true}}, true);
        QVERIFY(settledAt(h, 2, 1));
        QVERIFY(h.host.events.isEmpty());
        inside = h.find(3);
        QVERIFY(inside && shown(h, 3));

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, at(h, 2));
        QCOMPARE(names(h.host.events), QStringList{"change"});
        QCOMPARE(h.host.events[0].data, Value(false));
        QCOMPARE(t->get("expanded"), Value(false));
        QVERIFY(settledAt(h, 2, 0));
        QCOMPARE(h.find(3), inside);
        QVERIFY(!shown(h, 3));

        // Enter on the focused header toggles too.
        h.find(3)->forceActiveFocus(); // somewhere else first
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, at(h, 2));
        QVERIFY(settledAt(h, 2, 1));
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(t->get("expanded"), Value(false));
    }

    // Titles and the baseline alignment that a column cannot honour show the error view.
    void tileErrors_data()
    {
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<QString>("error");
        QTest::newRow("no title") << ValueMap{{"title", Value()}}
                                  << "ExpansionTile.title must be provided and visible";
        QTest::newRow("baseline") << ValueMap{{"expanded_cross_axis_alignment", "baseline"}}
                                  << "CrossAxisAlignment.BASELINE is not supported since the expanded controls are "
                                     "aligned in a column, not a row. Try aligning the controls differently.";
    }
    void tileErrors()
    {
        QFETCH(ValueMap, props);
        QFETCH(QString, error);
        ValueMap m = tile();
        for (const auto &[k, v] : props)
            m.insert(k, v);
        UiHarness h;
        h.render(column({m}));
        QCOMPARE(h.find(2)->errorText(), error);
    }

    // The state's colors in pixels: the collapsed background, then the open one with the
    // arrow in the open icon color.
    void tileColorsByState()
    {
        UiHarness h(QSize(300, 200));
        h.render(page({tile({{"collapsed_bgcolor", "#ff0000"}, {"bgcolor", "#0000ff"}, {"icon_color", "#00ff00"},
                             {"collapsed_icon_color", "#ffff00"}})}));
        QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.pixelColor(150, 5), QColor(255, 0, 0));
        // (the pointer then rests on the tile: its hover layer tints the open color a little)
        auto has = [](const QImage &img, QRect area, QColor color) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (std::abs(img.pixelColor(x, y).red() - color.red()) < 40
                        && std::abs(img.pixelColor(x, y).green() - color.green()) < 40
                        && std::abs(img.pixelColor(x, y).blue() - color.blue()) < 40)
                        return true;
            return false;
        };
        const QRect arrowArea(300 - 24 - 30, 10, 40, 36);
        QVERIFY(has(shot, arrowArea, QColor(255, 255, 0)));

        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(40, 20));
        QVERIFY(settledAt(h, 2, 1));
        shot = h.screenshot();
        QVERIFY(has(shot, QRect(150, 5, 1, 1), QColor(0, 0, 255)));
        QVERIFY(has(shot, arrowArea, QColor(0, 255, 0)));
        QVERIFY(!has(shot, arrowArea, QColor(255, 255, 0)));
    }

    // A click on a panel's arrow opens it (the panel's "expanded" written, "change" on the list
    // with its index among the visible panels); a tap on the header only with "can_tap_header";
    // a disabled list does not toggle.
    void panelsToggle()
    {
        auto panel = [](qint64 id, std::initializer_list<ValueMap::Entry> props = {}) {
            ValueMap m = ctl("ExpansionPanel", id, {{"header", ctl("Text", id + 100, {{"value", "Head"}})},
                                                    {"content", ctl("Text", id + 200, {{"value", "Body"}})}});
            for (const auto &[k, v] : props)
                m.insert(k, v);
            return m;
        };
        auto list = [&](bool disabled) {
            return ctl("ExpansionPanelList", 2, {{"on_change", true}, {"disabled", disabled},
                                                 {"controls", ValueList{panel(10), panel(11, {{"visible", false}}),
                                                                        panel(12), panel(13, {{"can_tap_header", true}})}}});
        };
        UiHarness h(QSize(400, 500));
        h.host.recordUpdates = true;
        h.render(column({list(false)}));
        QVERIFY(!shown(h, 212));
        const QRectF head = h.sceneRect(h.find(112));
        // The arrow sits at the end of the header row.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(400 - 24, int(head.center().y())));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[0].id, 12);
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"expanded", true}}));
        QCOMPARE(h.host.events[1].id, 2);
        QCOMPARE(h.host.events[1].data, Value(1));
        QTRY_VERIFY(shown(h, 212));

        // The header itself: nothing without can_tap_header, panel 13 (index 2) with it.
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(110)).center().toPoint());
        QVERIFY(h.host.events.isEmpty());
        QTest::qWait(300);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(113)).center().toPoint());
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value(2));

        UiHarness off(QSize(400, 500));
        off.render(column({list(true)}));
        const QRectF head2 = off.sceneRect(off.find(110));
        QTest::mouseClick(&off.window, Qt::LeftButton, {}, QPoint(400 - 24, int(head2.center().y())));
        QVERIFY(off.host.events.isEmpty());
    }
};

QTEST_MAIN(TestUiExpansion)
#include "test_ui_expansion.moc"
