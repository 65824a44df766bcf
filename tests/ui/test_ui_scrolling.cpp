// Scrolling: the scroll wrapper of Column/Row/View (wheel, "scroll_to", scroll keys), the "scroll"
// events with their throttling, and the lists (virtual views, layout rules, reordering by drag).

#include "controls/lists/virtual_list.h"
#include "framework/error_control.h"
#include "ui_harness.h"

#include <cmath>
#include <QAccessible>
#include <QWheelEvent>

namespace {

// Builds count red Containers, 50 wide and height high, with ids firstId, firstId+1, and so on.
// For example, boxes(10, 10, 100) gives ids 10..19, which stack to 1000 in a column with no
// spacing.
ValueList boxes(qint64 firstId, int count, int height)
{
    ValueList list;
    for (int i = 0; i < count; ++i)
        list.append(ctl("Container", firstId + i, {{"height", height}, {"width", 50}, {"bgcolor", "red"}}));
    return list;
}

// Builds Texts "Row 0", "Row 1", … with ids counting up from firstId. The list is reserved up
// front because one test asks for 100000 of them.
ValueList texts(qint64 firstId, int count)
{
    ValueList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(ctl("Text", firstId + i, {{"value", QStringLiteral("Row %1").arg(i)}}));
    return list;
}

// Delivers a wheel event at pos straight to the window. 120 is one notch, and a negative angle
// scrolls toward the end, so the content moves up.
void wheel(QQuickWindow &window, QPointF pos, int angleY)
{
    QWheelEvent e(pos, window.mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&window, &e);
}

// Calls a method and waits for its reply; the error text, if any.
std::optional<QString> call(const ControlPtr &control, const char *name, const ValueMap &args)
{
    // Set by the reply callback, which may run later. QTRY_VERIFY polls the event loop until it is
    // set.
    bool done = false;
    std::optional<QString> error;
    control->invokeMethod(QString::fromLatin1(name), args, [&](Value, std::optional<QString> e) {
        done = true;
        error = e;
    });
    // QTRY_VERIFY returns from the enclosing function on timeout, which only compiles in a void
    // function, hence the lambda. After a timeout the failure is recorded and error is returned as
    // it stands.
    [&] { QTRY_VERIFY(done); }();
    return error;
}

// Every item view alive below a widget (deleted ones gone first).
int liveViews(ControlWidget *under)
{
    // Views released with deleteLater still count as children until their deferred delete runs, so
    // those deletions are flushed before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(under->findChildren<ControlWidget *>().size());
}

// A reorderable list of five 40 high items "Item 0".. (Texts 20..): plain texts with the default
// handles, or rows (10..) that start with their own handle, a blue 30 x 30 box (40..).
ValueMap reorderable(bool ownHandles)
{
    // Five items with ids derived from the loop index: Text 20+i, or Row 10+i holding handle 30+i
    // around Container 40+i.
    ValueList items;
    for (int i = 0; i < 5; ++i) {
        const ValueMap text = ctl("Text", 20 + i, {{"value", QStringLiteral("Item %1").arg(i)}});
        items.append(ownHandles ? ctl("Row", 10 + i, {{"controls", ValueList{
                                          ctl("ReorderableDragHandle", 30 + i, {{"content", ctl("Container", 40 + i, {{"width", 30}, {"height", 30}, {"bgcolor", "blue"}})}}),
                                          text}}})
                                : text);
    }
    // With item_extent 40, item i sits at y = 40*i. All three reorder events are turned on so the
    // tests can check their order and payloads.
    return ctl("ReorderableListView", 3, {{"item_extent", 40}, {"show_default_drag_handles", !ownHandles},
                                          {"on_reorder", true}, {"on_reorder_start", true}, {"on_reorder_end", true},
                                          {"controls", items}});
}

} // namespace

// Each test builds its own UiHarness, so no state carries over except process-wide settings such
// as accessibility. QtTest runs the private slots in declaration order, and that order is what the
// first test relies on.
class TestUiScrolling : public QObject {
    Q_OBJECT

private slots:
    // Assistive tools see a list of items, each named by its texts and told its place. First of
    // all: Qt 6.4's interface cache may hand out the interface of a deleted item whose address a
    // new one reuses, so this runs before other tests have made and dropped lists.
    void listItemsForAssistiveTools()
    {
        // Without activating accessibility, the query calls below need not return interfaces.
        QAccessible::setActive(true);
        UiHarness h(QSize(300, 200));
        ValueList rows;
        for (int i = 0; i < 3; ++i)
            rows.append(ctl("Row", 10 + i, {{"controls", ValueList{ctl("Text", 20 + i, {{"value", QStringLiteral("Alice %1").arg(i)}}),
                                                                    ctl("Text", 30 + i, {{"value", "online"}})}}}));
        h.render(ctl("ListView", 3, {{"controls", rows}}));
        // The list's own interface belongs to the VirtualList inside the widget, not to the
        // ListView widget.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(h.widget->findChild<VirtualList *>());
        QVERIFY(list);

        QCOMPARE(list->role(), QAccessible::List);
        // Id 11 is the second Row. Its name joins its two texts with a space, and its description
        // gives its 1-based place among the three rows.
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(h.find(11));
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Alice 1 online"));
        QCOMPARE(item->text(QAccessible::Description), QStringLiteral("2 of 3"));
        QCOMPARE(list->indexOfChild(item) >= 0, true);

        // A changed text renames the item.
        h.control->children("controls")[1]->children("controls")[0]->update({{"value", "Bob"}}, true);
        // The rename reaches the accessible name only after layout work, so the next check polls.
        h.settle();
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(h.find(11))->text(QAccessible::Name), QStringLiteral("Bob online"));
    }
    void columnScrollsByWheelAndMethod()
    {
        UiHarness h(QSize(300, 200));
        // Ten 100-high boxes in a 200-high view give a largest offset of 800.
        h.render(ctl("Column", 3, {{"scroll", "auto"}, {"spacing", 0}, {"controls", boxes(10, 10, 100)}}));
        ControlWidget *first = h.find(10);
        QCOMPARE(h.sceneRect(first).top(), 0.0);

        wheel(h.window, {150, 100}, -120); // one notch down: three lines, gliding there
        QTRY_COMPARE(h.sceneRect(first).top(), -60.0);
        wheel(h.window, {150, 100}, 120);
        QTRY_COMPARE(h.sceneRect(first).top(), 0.0);

        // Offset -1 stands for the end. scroll_to without a duration jumps there at once, so the
        // checks need no polling.
        QVERIFY(!call(h.control, "scroll_to", {{"offset", -1}}));
        QCOMPARE(h.sceneRect(first).top(), -800.0); // 1000 tall in a 200 view: the end
        QCOMPARE(h.sceneRect(h.find(19)).bottom(), 200.0);

        // Delta is relative to the current offset: 800 - 100 = 700.
        QVERIFY(!call(h.control, "scroll_to", {{"delta", -100}}));
        QCOMPARE(h.sceneRect(first).top(), -700.0);

        // With a 300 ms duration, a sample at 100 ms must find the content strictly between the
        // start (-700) and the target (0).
        QVERIFY(!call(h.control, "scroll_to", {{"offset", 0}, {"duration", 300}}));
        QTest::qWait(100);
        const qreal midway = h.sceneRect(first).top();
        QVERIFY2(midway < 0 && midway > -700, qPrintable(QString::number(midway))); // animating
        QTRY_COMPARE(h.sceneRect(first).top(), 0.0);

        // Without "offset", "delta" or "scroll_key" nothing moves; a bad type is an error.
        QVERIFY(!call(h.control, "scroll_to", {}));
        QCOMPARE(h.sceneRect(first).top(), 0.0);
        // A returned text means the call failed; offset must be a number.
        QVERIFY(call(h.control, "scroll_to", {{"offset", "far"}}).has_value());

        // Keyboard: End and PageUp once the area has the focus.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(250, 100));
        QTest::keyClick(&h.window, Qt::Key_End);
        QTRY_COMPARE(h.sceneRect(first).top(), -800.0);
        QTest::keyClick(&h.window, Qt::Key_PageUp);
        // PageUp from 800 lands on 640, a move of 160, which is 0.8 of the 200 viewport.
        QTRY_COMPARE(h.sceneRect(first).top(), -640.0);
    }

    // One row per scroll mode: whether a ScrollArea wraps the content, and whether its bar is
    // shown.
    void scrollModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("barVisible");
        QTest::newRow("none") << "none" << false << false;
        QTest::newRow("auto") << "auto" << true << true;
        QTest::newRow("always") << "always" << true << true;
        QTest::newRow("adaptive") << "adaptive" << true << true;
        QTest::newRow("hidden") << "hidden" << true << false;
    }
    void scrollModes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, scrolls);
        QFETCH(bool, barVisible);
        UiHarness h(QSize(300, 200));
        // Five 100-high boxes in 200 leave 300 to scroll.
        h.render(ctl("Column", 3, {{"scroll", mode}, {"spacing", 0}, {"controls", boxes(10, 5, 100)}}));
        auto *area = qobject_cast<ScrollArea *>(h.widget->contentItem());
        QCOMPARE(h.widget->errorText(), QString());
        // With "none" the content item is not a ScrollArea, so the remaining checks are skipped.
        QCOMPARE(area != nullptr, scrolls);
        if (!area)
            return;
        QCOMPARE(area->maxExtent(), 300.0);
        QQuickItem *bar = area->barItem();
        // "hidden" still scrolls, but its bar must be absent, invisible or zero wide.
        QCOMPARE(bar && bar->isVisible() && bar->width() > 0, barVisible);
        if (bar)
            QCOMPARE(bar->property("alwaysOn").toBool(), mode == "always" || mode == "adaptive");
    }

    void wrappingColumnScrollsAcross()
    {
        UiHarness h(QSize(300, 200));
        // Only two 90-high boxes fit one above the other in 200, so twelve wrapped boxes form six
        // side-by-side runs. The overflow is horizontal.
        h.render(ctl("Column", 3, {{"scroll", "auto"}, {"wrap", true}, {"controls", boxes(10, 12, 90)}}));
        auto *area = qobject_cast<ScrollArea *>(h.widget->contentItem());
        QVERIFY(area);
        QCOMPARE(area->axis(), Axis::Horizontal);
        QVERIFY(area->maxExtent() > 0);
    }

    void scrollKeyBringsTheControlIntoView()
    {
        UiHarness h(QSize(300, 200));
        ValueList items = boxes(10, 8, 100);
        // The scroll key is a map typed "scroll"; scroll_to finds the control by its "value".
        // After eight 100-high boxes the target starts at 800, below the 200 viewport.
        items.append(ctl("Container", 30, {{"height", 40}, {"key", ValueMap{{"_type", "scroll"}, {"value", "target"}}}}));
        h.render(ctl("Column", 3, {{"scroll", "auto"}, {"spacing", 0}, {"controls", items}}));
        QVERIFY(h.sceneRect(h.find(30)).top() >= 200);
        QVERIFY(!call(h.control, "scroll_to", {{"scroll_key", "target"}}));
        const QRectF r = h.sceneRect(h.find(30));
        QVERIFY2(r.top() >= 0 && r.bottom() <= 200, qPrintable(QStringLiteral("%1..%2").arg(r.top()).arg(r.bottom())));
        // An unknown key does nothing.
        QVERIFY(!call(h.control, "scroll_to", {{"scroll_key", "nowhere"}, {"offset", 0}}));
        QCOMPARE(h.sceneRect(h.find(30)).top(), r.top());
    }

    void viewBodyScrollsAndAnswersItsMethods()
    {
        UiHarness h(QSize(300, 200));
        ValueMap view = ctl("View", 2, {{"scroll", "auto"}, {"padding", 0}, {"spacing", 0}, {"controls", boxes(10, 5, 100)}});
        h.render(ctl("Page", 1, {{"views", ValueList{view}}}));
        // The View control is looked up by id in the host's registry, because h.control is the
        // Page.
        const ControlPtr viewControl = h.host.controls().get(2);
        QVERIFY(!call(viewControl, "scroll_to", {{"offset", 150}}));
        // Padding and spacing are 0, so the first box's top is exactly minus the offset.
        QCOMPARE(h.sceneRect(h.find(10)).top(), -150.0);
        // The view's own methods still answer: without a drawer, closing one is an error.
        QCOMPARE(call(viewControl, "close_drawer", {}), std::optional<QString>(QStringLiteral("View has no drawer")));
    }

    // An interval of -1 leaves scroll_interval out, so the control's default applies.
    void scrollEventsAreThrottledPerKind_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("every 100 ms") << 100;
        QTest::newRow("default 10 ms") << -1;
    }
    void scrollEventsAreThrottledPerKind()
    {
        QFETCH(int, interval);
        UiHarness h(QSize(300, 200));
        // Twenty 100-high boxes in 200 give max_scroll_extent 1800.
        ValueMap column = ctl("Column", 3, {{"scroll", "auto"}, {"spacing", 0}, {"on_scroll", true}, {"controls", boxes(10, 20, 100)}});
        if (interval >= 0)
            column.insert("scroll_interval", interval);
        h.render(column);
        QVERIFY(!call(h.control, "scroll_to", {{"offset", -1}, {"duration", 600}}));
        // The run is complete once the last recorded event is the "end" of the animated scroll.
        QTRY_VERIFY(!h.host.events.isEmpty() && h.host.events.last().data["event_type"].toString() == "end");

        QStringList kinds;
        int updates = 0;
        double sumDelta = 0;
        for (const RecordedEvent &e : std::as_const(h.host.events)) {
            QCOMPARE(e.name, QStringLiteral("scroll"));
            const ValueMap &m = e.data.map();
            const QString kind = m.value("event_type").toString();
            kinds.append(kind);
            QStringList keys;
            // Keys are collected in the map's iteration order, so the comparison below also fixes
            // the order of the fields.
            for (const auto &[k, v] : m)
                keys.append(k.toString());
            QStringList expected{"pixels", "min_scroll_extent", "max_scroll_extent", "viewport_dimension", "event_type"};
            if (kind == "update") {
                expected.append("scroll_delta");
                ++updates;
                sumDelta += m.value("scroll_delta").toDouble();
            }
            QCOMPARE(keys, expected);
            QCOMPARE(m.value("max_scroll_extent").toDouble(), 1800.0);
            QCOMPARE(m.value("viewport_dimension").toDouble(), 200.0);
        }
        QCOMPARE(kinds.first(), QStringLiteral("start"));
        QCOMPARE(kinds.last(), QStringLiteral("end"));
        QCOMPARE(h.host.events.last().data["pixels"].toDouble(), 1800.0);
        QVERIFY(updates >= 2);
        // Throttled at 100 ms, a 600 ms animation yields about six or seven updates; 8 leaves
        // slack.
        if (interval == 100)
            QVERIFY2(updates <= 8, qPrintable(QString::number(updates))); // 600 ms at most every 100 ms
        else
            QVERIFY2(updates > 8, qPrintable(QString::number(updates)));
        // Deltas point toward the end, so their sum is positive. It cannot exceed the 1800
        // travelled, and it may fall short if throttling drops some updates.
        QVERIFY(sumDelta > 0 && sumDelta <= 1800);
    }

    void userScrollReportsDirectionAndOverscroll()
    {
        UiHarness h(QSize(300, 200));
        // An interval of 0 reports every event. Three boxes give 300 in a 200 view, so at most 100
        // to scroll.
        h.render(ctl("Column", 3, {{"scroll", "auto"}, {"spacing", 0}, {"on_scroll", true}, {"scroll_interval", 0},
                                   {"controls", boxes(10, 3, 100)}}));
        // Drag the content down at the top: refused, reported as overscroll.
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(250, 50));
        for (int y = 60; y <= 120; y += 10)
            QTest::mouseMove(&h.window, QPoint(250, y));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(250, 120));
        QTest::qWait(20); // events of one kind within the same millisecond count as one
        // Then up: the offset grows, the direction is "reverse" (away from the start).
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(250, 150));
        // Dragging up from 150 to 90 moves the pointer 60; the comment at the end accounts for the
        // 10 lost to the drag threshold.
        for (int y = 140; y >= 90; y -= 10) {
            QTest::mouseMove(&h.window, QPoint(250, y));
            QTest::qWait(5);
        }
        QTest::qWait(100); // held still: no fling
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(250, 90));
        QTRY_VERIFY(h.host.events.last().data["event_type"].toString() == "end");

        // Every one of these three kinds must appear at least once across both gestures.
        bool overscroll = false, reverse = false, idle = false;
        for (const RecordedEvent &e : std::as_const(h.host.events)) {
            const QString kind = e.data["event_type"].toString();
            if (kind == "overscroll") {
                overscroll = true;
                // The overscroll amount is negative when the pull is before the start, and the
                // event also carries a velocity.
                QVERIFY(e.data["overscroll"].toDouble() < 0); // beyond the start
                QVERIFY(e.data.map().contains("velocity"));
            }
            if (kind == "user") {
                reverse |= e.data["direction"].toString() == "reverse";
                idle |= e.data["direction"].toString() == "idle";
            }
        }
        QVERIFY(overscroll);
        QVERIFY(reverse);
        QVERIFY(idle);
        QCOMPARE(h.sceneRect(h.find(10)).top(), -50.0); // 60 moved, less the 10 before a drag starts
    }

    void listOf100kKeepsFewViews()
    {
        UiHarness h(QSize(400, 300));
        // 100000 Texts, ids 100..100099; only a window of them may get views.
        h.render(ctl("ListView", 3, {{"controls", texts(100, 100000)}}));
        QVERIFY(h.find(100) && h.find(100)->isVisible());
        // Views for the viewport and the cache extent on both sides, a partly shown row at each end.
        auto *list = qobject_cast<VirtualList *>(h.widget->contentItem());
        QVERIFY(list);
        // Row height is measured from the laid-out first row rather than assumed.
        const qreal row = h.sceneRect(h.find(100)).height();
        QVERIFY(row > 10);
        // The bound covers the viewport plus the cache extent on both sides, rounded up, plus one
        // more for a row cut at each end. For instance, a cache extent of 250 with 20-high rows
        // gives ceil(800 / 20) + 1 = 41.
        const int bound = int(std::ceil((300 + 2 * list->params().cacheExtent) / row)) + 1;
        const int views = liveViews(h.widget);
        QVERIFY2(views > 5 && views <= bound, qPrintable(QStringLiteral("%1 views, bound %2").arg(views).arg(bound)));
        // Row 500 lies far past the cache, so it has no view.
        QVERIFY(!h.find(100 + 500));

        // Far into the list: the views were reused, the rows there are shown.
        QVERIFY(!call(h.control, "scroll_to", {{"offset", 500000}}));
        h.settle();
        // Live views may run up to 48 above the bound, but views actually shown must stay within
        // it.
        QVERIFY2(liveViews(h.widget) <= bound + 48, qPrintable(QString::number(liveViews(h.widget))));
        QVERIFY2(list->shownItemViews() <= bound, qPrintable(QString::number(list->shownItemViews())));
        QVERIFY(!h.find(100) || !h.find(100)->isVisible());
        int rowsInView = 0;
        // Counts visible views that overlap the 0..300 viewport; each must belong to a row past
        // index 10000.
        for (ControlWidget *w : h.widget->findChildren<ControlWidget *>()) {
            const QRectF r = h.sceneRect(w);
            if (!w->isVisible() || r.bottom() <= 0 || r.top() >= 300)
                continue;
            ++rowsInView;
            QVERIFY2(w->control()->id() > 100 + 10000, qPrintable(QString::number(w->control()->id())));
        }
        QVERIFY(rowsInView > 5);

        // The end, and a patch to a row far off screen: only the tree changes.
        QVERIFY(!call(h.control, "scroll_to", {{"offset", -1}}));
        h.settle();
        // The last row's bottom must be within the viewport, with half a pixel of rounding slack.
        QVERIFY(h.find(100 + 99999) && h.sceneRect(h.find(100 + 99999)).bottom() <= 300.5);
        // buildCount is global, so comparing snapshots shows whether any view was built in
        // between.
        const quint64 builds = ControlWidget::buildCount();
        // The patch changes the value of the Text with id 150, which at the end of the list has no
        // view; rebuilding nothing is the expected result.
        h.host.controls().get(100 + 50)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "changed"}}, &h.host);
        h.settle();
        QCOMPARE(ControlWidget::buildCount(), builds);
    }

    void listKeepsOffsetAndViewsWhenChildrenChange()
    {
        UiHarness h(QSize(400, 300));
        // With item_extent 30, offset 3000 puts row index 100 (id 200) at the top.
        h.render(ctl("ListView", 3, {{"item_extent", 30}, {"controls", texts(100, 1000)}}));
        QVERIFY(!call(h.control, "scroll_to", {{"offset", 3000}}));
        h.settle();
        ControlWidget *row = h.find(200);
        QVERIFY(row);
        const QRectF before = h.sceneRect(row);
        // The backend appends a row at the end: the offset and the view of row 200 stay.
        h.control->applyPatch(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}}}},
                                        ValueList{1, 1, 1000, ctl("Text", 5000, {{"value", "new"}})}},
                              &h.host);
        h.settle();
        // The same pointer means the view was kept, not rebuilt; the equal rectangle means the
        // offset held.
        QCOMPARE(h.find(200), row);
        QCOMPARE(h.sceneRect(row), before);
    }

    // Each row gives a list, an item id and that item's expected rectangle in a 400 x 300 window;
    // items are 50 wide and 40 high unless set otherwise.
    void listLayout_data()
    {
        QTest::addColumn<ValueMap>("list");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QRectF>("rect");
        ValueList items = boxes(10, 6, 40);
        // Index 2 with spacing 8: 2 * (40 + 8) = 96.
        QTest::newRow("spacing") << ctl("ListView", 3, {{"spacing", 8}, {"controls", items}}) << qint64(12) << QRectF(0, 96, 400, 40);
        // item_extent overrides the boxes' own height: index 2 sits at 2 * 25 = 50.
        QTest::newRow("item_extent") << ctl("ListView", 3, {{"item_extent", 25}, {"controls", items}}) << qint64(12) << QRectF(0, 50, 400, 25);
        // Padding 10 shifts index 1 to 10 + 40 = 50 and narrows it to 400 - 2 * 10 = 380.
        QTest::newRow("padding") << ctl("ListView", 3, {{"padding", 10}, {"controls", items}}) << qint64(11) << QRectF(10, 50, 380, 40);
        // Reversed, index 0 sits at the bottom: 300 - 40 = 260.
        QTest::newRow("reverse") << ctl("ListView", 3, {{"reverse", true}, {"controls", items}}) << qint64(10) << QRectF(0, 260, 400, 40);
        // Horizontally, items take their 50 width along the axis and the full 300 height across
        // it; index 1 starts at x = 50.
        QTest::newRow("horizontal") << ctl("ListView", 3, {{"horizontal", true}, {"controls", boxes(10, 6, 40)}}) << qint64(11) << QRectF(50, 0, 50, 300);
        // The prototype's 20 height sets every extent: index 3 at 60.
        QTest::newRow("prototype") << ctl("ListView", 3, {{"prototype_item", ctl("Container", 99, {{"height", 20}})}, {"controls", items}}) << qint64(13) << QRectF(0, 60, 400, 20);
        // The first item's 30 height sets the extent for all, so index 2 sits at 60 with height 30
        // even though its own box is 50.
        QTest::newRow("first item prototype") << ctl("ListView", 3, {{"first_item_prototype", true}, {"controls", ValueList{boxes(10, 1, 30)[0], boxes(11, 1, 50)[0], boxes(12, 1, 50)[0]}}}) << qint64(12) << QRectF(0, 60, 400, 30);
        // Building every item at once must not change the layout: index 5 at 5 * 40 = 200.
        QTest::newRow("all at once") << ctl("ListView", 3, {{"build_controls_on_demand", false}, {"controls", items}}) << qint64(15) << QRectF(0, 200, 400, 40);
        // Two runs with a 10 gap give (400 - 10) / 2 = 195-wide square cells. Index 3 is row 1,
        // column 1: x and y are 195 + 10 = 205.
        QTest::newRow("grid count") << ctl("GridView", 3, {{"runs_count", 2}, {"controls", items}}) << qint64(13) << QRectF(205, 205, 195, 195);
        // A max extent of 150 needs ceil(400 / 150) = 3 runs of 133.333. An aspect ratio of 2
        // gives height 66.667. Index 3 starts row 1 at x = 0.
        QTest::newRow("grid max extent") << ctl("GridView", 3, {{"max_extent", 150}, {"spacing", 0}, {"run_spacing", 0}, {"child_aspect_ratio", 2}, {"controls", items}}) << qint64(13) << QRectF(0, 66.6667, 133.333, 66.6667);
    }
    void listLayout()
    {
        QFETCH(ValueMap, list);
        QFETCH(qint64, id);
        QFETCH(QRectF, rect);
        UiHarness h(QSize(400, 300));
        h.render(list);
        ControlWidget *w = h.find(id);
        QVERIFY(w);
        const QRectF r = h.sceneRect(w);
        // A tolerance of 0.01 absorbs the fractional grid sizes.
        QVERIFY2(std::abs(r.x() - rect.x()) < 0.01 && std::abs(r.y() - rect.y()) < 0.01
                     && std::abs(r.width() - rect.width()) < 0.01 && std::abs(r.height() - rect.height()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    void dividersOnlyBetweenItems()
    {
        UiHarness h(QSize(400, 300));
        // A 1-thick divider is centered in each 8-pixel gap. After item 0 (ending at 40) the gap
        // center is 44, so the line top is 43.5; after item 1 (ending at 88) it is 91.5.
        h.render(ctl("ListView", 3, {{"spacing", 8}, {"divider_thickness", 1}, {"controls", boxes(10, 3, 40)}}));
        QList<QRectF> lines;
        for (QQuickItem *child : h.widget->contentItem()->childItems()) {
            // Dividers are the visible 1-high children that are not LayoutItems.
            if (!qobject_cast<LayoutItem *>(child) && child->isVisible() && child->height() == 1)
                lines.append(h.sceneRect(child));
        }
        std::sort(lines.begin(), lines.end(), [](const QRectF &a, const QRectF &b) { return a.y() < b.y(); });
        // Three items give two dividers: none before the first or after the last.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QRectF(0, 43.5, 400, 1));
        QCOMPARE(lines[1], QRectF(0, 91.5, 400, 1));
    }

    void unboundedRoom()
    {
        UiHarness h(QSize(400, 300));
        // A non-scrolling Column gives its children unbounded height. List 4 then shows an error,
        // while list 5 gets height from expand.
        h.render(ctl("Column", 3, {{"controls", ValueList{
            ctl("ListView", 4, {{"horizontal", true}, {"controls", boxes(10, 3, 40)}}),
            ctl("ListView", 5, {{"horizontal", true}, {"expand", true}, {"controls", boxes(20, 3, 40)}})}}}));
        const auto errors = h.find(4)->findChildren<ErrorControl *>();
        QVERIFY(!errors.isEmpty() && errors.first()->isVisible());
        QCOMPARE(errors.first()->title(), QStringLiteral("Error displaying ListViewControl: height is unbounded."));
        QCOMPARE(errors.first()->description(),
                 QStringLiteral("Set a fixed height, a non-zero expand, or place inside a control with bounded height."));
        QVERIFY(h.find(5)->findChildren<ErrorControl *>().isEmpty());
        QVERIFY(h.find(20) && h.find(20)->isVisible());

        // A vertical list in a scrolling column takes the height of its items.
        UiHarness h2(QSize(400, 300));
        // Five 30-high items: 150.
        h2.render(ctl("Column", 3, {{"scroll", "auto"}, {"controls", ValueList{ctl("ListView", 4, {{"controls", boxes(10, 5, 30)}})}}}));
        QCOMPARE(h2.find(4)->height(), 150.0);
    }

    void dragHandleOutsideAList()
    {
        UiHarness h(QSize(400, 300));
        // A handle placed directly in a Column, with no list around it, reports an error.
        h.render(ctl("Column", 3, {{"controls", ValueList{ctl("ReorderableDragHandle", 4, {{"content", ctl("Text", 5, {{"value", "x"}})}})}}}));
        QCOMPARE(h.find(4)->errorText(), QStringLiteral("ReorderableDragHandle must be placed inside ReorderableListView."));
        UiHarness h2(QSize(400, 300));
        // Inside a list but without content, the handle reports a different error.
        h2.render(ctl("ReorderableListView", 3, {{"controls", ValueList{ctl("ReorderableDragHandle", 4, {})}}}));
        QCOMPARE(h2.find(4)->errorText(), QStringLiteral("ReorderableDragHandle.content must be set and visible"));
    }

    void reorderByDraggingTheHandle_data()
    {
        QTest::addColumn<bool>("ownHandles");
        QTest::newRow("default handles") << false;
        QTest::newRow("ReorderableDragHandle") << true;
    }
    void reorderByDraggingTheHandle()
    {
        QFETCH(bool, ownHandles);
        UiHarness h(QSize(400, 300));
        h.render(reorderable(ownHandles));
        // Item 0's handle: at the end of the row, or the blue box at its start.
        const QPoint grab = ownHandles ? QPoint(15, 20) : QPoint(380, 20);
        QTest::mousePress(&h.window, Qt::LeftButton, {}, grab);
        for (int dy = 10; dy <= 110; dy += 10)
            QTest::mouseMove(&h.window, grab + QPoint(0, dy));
        // The dragged view is the Row when handles are the item's own, otherwise the Text.
        ControlWidget *dragged = h.find(ownHandles ? 10 : 20);
        QVERIFY(h.sceneRect(dragged).top() > 100); // follows the pointer
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, grab + QPoint(0, 110));

        QCOMPARE(h.host.events.size(), 3);
        QCOMPARE(h.host.events[0].name, QStringLiteral("reorder_start"));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"old_index", 0}}));
        QCOMPARE(h.host.events[1].name, QStringLiteral("reorder"));
        // reorder reports the final index (2). reorder_end counts slots before the item is taken
        // out, so moving down adds one: 3. The keyboard test shows the same offset of one.
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"old_index", 0}, {"new_index", 2}}));
        QCOMPARE(h.host.events[2].name, QStringLiteral("reorder_end"));
        QCOMPARE(h.host.events[2].data, Value(ValueMap{{"new_index", 3}}));
        // The list shows the new order before the backend answers.
        h.settle();
        // Index 2 at 2 * 40 = 80, applied locally; the former index 1 moves up to 0.
        QCOMPARE(h.sceneRect(h.find(ownHandles ? 10 : 20)).top(), 80.0);
        QCOMPARE(h.sceneRect(h.find(ownHandles ? 11 : 21)).top(), 0.0);
    }

    // Ctrl with an arrow moves the item whose handle (or content) holds the focus, with the
    // events a drag sends; the focus stays with the moved item; the ends move nothing.
    void reorderByKeyboard_data() { reorderByDraggingTheHandle_data(); }
    void reorderByKeyboard()
    {
        QFETCH(bool, ownHandles);
        UiHarness h(QSize(400, 300));
        h.render(reorderable(ownHandles));
        // Key events reach focus items only in an exposed, active window.
        h.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));
        h.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        // Tab reaches the first handle.
        QTest::keyClick(&h.window, Qt::Key_Tab);
        QQuickItem *focused = h.window.activeFocusItem();
        QVERIFY(focused);
        // The focused item's scene rectangle must overlap item 0's band, 0..40.
        const QRectF first = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        QVERIFY2(first.top() < 40 && first.bottom() > 0, "the first item's handle has the focus");

        const qint64 moved = ownHandles ? 10 : 20;
        QTest::keyClick(&h.window, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(h.host.events.size(), 3);
        QCOMPARE(h.host.events[0].name, QStringLiteral("reorder_start"));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"old_index", 0}}));
        QCOMPARE(h.host.events[1].name, QStringLiteral("reorder"));
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"old_index", 0}, {"new_index", 1}}));
        QCOMPARE(h.host.events[2].name, QStringLiteral("reorder_end"));
        QCOMPARE(h.host.events[2].data, Value(ValueMap{{"new_index", 2}}));
        h.settle();
        // One step down puts the item at index 1, at 40.
        QCOMPARE(h.sceneRect(h.find(moved)).top(), 40.0);
        QTRY_VERIFY(h.window.activeFocusItem());
        // The focus item must now lie in the 40..80 band of the moved item.
        const QRectF now = h.window.activeFocusItem()->mapRectToScene(QRectF(0, 0, 1, 1));
        QVERIFY2(now.top() >= 40 && now.top() < 80, "the focus moved with the item");

        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Up, Qt::ControlModifier);
        h.settle();
        QCOMPARE(h.host.events.size(), 3);
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"old_index", 1}, {"new_index", 0}}));
        QCOMPARE(h.host.events[2].data, Value(ValueMap{{"new_index", 0}}));
        QCOMPARE(h.sceneRect(h.find(moved)).top(), 0.0);
        h.host.events.clear();
        // At index 0, Ctrl+Up has no slot to move to, and a plain Down is not a move; neither may
        // send events.
        QTest::keyClick(&h.window, Qt::Key_Up, Qt::ControlModifier); // already first
        QTest::keyClick(&h.window, Qt::Key_Down); // no Ctrl: not a move
        QCOMPARE(h.host.events.size(), 0);
    }

    // In a right-to-left layout the vertical bar runs along the left edge.
    void barSideFollowsTheDirection_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("Column ltr") << "Column" << false;
        QTest::newRow("Column rtl") << "Column" << true;
        QTest::newRow("ListView rtl") << "ListView" << true;
    }
    void barSideFollowsTheDirection()
    {
        QFETCH(QString, type);
        QFETCH(bool, rtl);
        UiHarness h(QSize(300, 200));
        // ctl takes a C string, so the type name is converted.
        h.render(ctl(type.toLatin1().constData(), 3, {{"scroll", "always"}, {"rtl", rtl}, {"controls", boxes(10, 5, 100)}}));
        ScrollArea *area = qobject_cast<ScrollArea *>(h.widget->contentItem());
        // For ListView the ScrollArea is not the content item, so it is searched for among the
        // children.
        if (!area)
            area = h.widget->findChild<ScrollArea *>();
        QVERIFY(area && area->barItem());
        const QRectF bar = area->barItem()->mapRectToScene(QRectF(0, 0, area->barItem()->width(), area->barItem()->height()));
        QVERIFY(bar.width() > 0);
        // Left to right, the bar lies flush with the 300-wide window's right edge.
        QCOMPARE(bar.left(), rtl ? 0.0 : 300.0 - bar.width());
    }

};

// Q_OBJECT in a .cpp file needs its moc output included below, and QTEST_MAIN supplies main.
QTEST_MAIN(TestUiScrolling)
#include "test_ui_scrolling.moc"
