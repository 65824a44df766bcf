// Data tables on a window under a real X server (xvfb-run): sorting and selection by real clicks
// and what reaches the backend, cell gestures, rows made only in view for a long table, errors,
// and the lines and colors in pixels.

#include "ui_harness.h"

#include "controls/tables/data_table_layout.h"

namespace {

QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

ValueMap page(const ValueList &controls)
{
    ValueMap view = ctl("View", 99, {{"spacing", 0}, {"padding", 0}});
    view.insert("controls", controls);
    return ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", "light"}, {"views", ValueList{view}}});
}

ValueMap column(qint64 id, const char *label, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m = ctl("DataColumn", id, {{"label", label}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

ValueMap row(qint64 id, const QStringList &texts, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueList cells;
    for (int i = 0; i < texts.size(); ++i)
        cells.append(ctl("DataCell", id * 10 + i, {{"content", texts[i]}}));
    ValueMap m = ctl("DataRow", id, {{"cells", cells}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

ValueMap table(const ValueList &rows, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m = ctl("DataTable", 2, {{"columns", ValueList{column(10, "Fruit", {{"on_sort", true}}),
                                                            column(11, "Qty", {{"numeric", true}})}},
                                      {"rows", rows}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

DataTableLayout *layoutOf(UiHarness &h) { return qobject_cast<DataTableLayout *>(h.find(2)->contentItem()); }

} // namespace

class TestUiTables : public QObject {
    Q_OBJECT

    // The scene point in the middle of column c of row r (-1: the heading).
    QPoint cellPoint(UiHarness &h, int r, int c)
    {
        DataTableLayout *t = layoutOf(h);
        const qreal y = r < 0 ? 28 : 56 + 48 * r + 24;
        const qreal x = t->columnOffsets()[c] + 4;
        return t->mapToScene(QPointF(x, y)).toPoint();
    }

private slots:
    // A heading with on_sort sorts: the table writes the column and direction back and the column
    // sends "sort"; a second click turns the direction. The rows stay in their order.
    void sortByHeading()
    {
        UiHarness h(QSize(500, 400));
        h.host.recordUpdates = true;
        h.render(page({table({row(20, {"pears", "7"}), row(21, {"apples", "12"})})}));
        h.host.events.clear(); // the page's own
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, -1, 0));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "sort"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"sort_column_index", 0}, {"sort_ascending", true}}));
        QCOMPARE(h.host.events[1].id, 10);
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"ci", 0}, {"asc", true}}));
        h.host.events.clear();
        QTest::qWait(400);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, -1, 0));
        QCOMPARE(h.host.events.value(1).data, Value(ValueMap{{"ci", 0}, {"asc", false}}));
        // The heading without on_sort does nothing.
        h.host.events.clear();
        QTest::qWait(400);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, -1, 1));
        QVERIFY(h.host.events.isEmpty());
    }

    // A column's tooltip (a text, or a map with its own wait) shows while the pointer
    // rests on that heading only; a sortable heading with a tooltip still sorts on a click.
    void headingTooltips()
    {
        UiHarness h(QSize(500, 400));
        h.render(page({ctl("DataTable", 2, {{"columns", ValueList{
                                                column(10, "Fruit", {{"on_sort", true}, {"tooltip", "Kind of fruit"}}),
                                                column(11, "Qty", {{"tooltip", ValueMap{{"message", "How many"},
                                                                                        {"wait_duration", 0}}}})}},
                                            {"rows", ValueList{row(20, {"pears", "7"})}}})}));
        QMap<QString, QQuickItem *> tips;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("columnTooltip"))
                tips.insert(item->property("text").toString(), item);
            for (QQuickItem *kid : item->childItems())
                walk(kid);
        };
        walk(h.find(2));
        QCOMPARE(tips.keys(), (QStringList{"How many", "Kind of fruit"}));
        QTest::mouseMove(&h.window, cellPoint(h, -1, 1));
        QTRY_VERIFY(tips["How many"]->property("shown").toBool());
        QVERIFY(!tips["Kind of fruit"]->property("shown").toBool());

        QTest::mouseMove(&h.window, cellPoint(h, -1, 0));
        QTRY_VERIFY(tips["Kind of fruit"]->property("shown").toBool());
        QTRY_VERIFY(!tips["How many"]->property("shown").toBool());
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, -1, 0));
        QCOMPARE(names(h.host.events), QStringList{"sort"});
    }

    // A click on a selectable row toggles it ("selected" written, then "select_change"); a row
    // without on_select_change has no check box and ignores clicks; the heading box selects all
    // rows, or reports "select_all" when the table listens to it.
    void selection()
    {
        const ValueList rows{row(20, {"pears", "7"}, {{"on_select_change", true}}), row(21, {"apples", "12"}),
                             row(22, {"plums", "30"}, {{"on_select_change", true}, {"selected", true}})};
        UiHarness h(QSize(500, 400));
        h.host.recordUpdates = true;
        h.render(page({table(rows, {{"show_checkbox_column", true}})}));
        h.host.events.clear();
        QVERIFY(layoutOf(h)->row(0)->leading());
        QVERIFY(!layoutOf(h)->row(1)->leading());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, 0, 0));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "select_change"}));
        QCOMPARE(h.host.events[0].id, 20);
        QCOMPARE(h.host.events[1].data, Value(true));
        h.host.events.clear();
        QTest::qWait(400);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, 1, 0));
        QVERIFY(h.host.events.isEmpty());

        // Both selectable rows are selected now: the heading box clears them.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, layoutOf(h)->mapToScene(QPointF(24, 28)).toPoint());
        QCOMPARE(names(h.host.events), (QStringList{"_update", "select_change", "_update", "select_change"}));
        QCOMPARE(h.host.events[1].id, 20);
        QCOMPARE(h.host.events[1].data, Value(false));
        QCOMPARE(h.host.events[3].id, 22);

        UiHarness all(QSize(500, 400));
        all.render(page({table(rows, {{"show_checkbox_column", true}, {"on_select_all", true}})}));
        all.host.events.clear();
        QTest::mouseClick(&all.window, Qt::LeftButton, {}, layoutOf(all)->mapToScene(QPointF(24, 28)).toPoint());
        QCOMPARE(names(all.host.events), QStringList{"select_all"});
        QCOMPARE(all.host.events[0].data, Value(true));
    }

    // Cells report the gestures they listen to: tap down with its position, then the tap.
    void cellGestures()
    {
        ValueMap r = row(20, {"pears", "7"});
        ValueList cells = r.value("cells").list();
        ValueMap cell = cells[0].map();
        cell.insert("on_tap", true);
        cell.insert("on_tap_down", true);
        cells[0] = cell;
        r.insert("cells", cells);
        UiHarness h(QSize(500, 400));
        h.render(page({table({r})}));
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, cellPoint(h, 0, 0));
        QTRY_COMPARE(names(h.host.events), (QStringList{"tap_down", "tap"}));
        QCOMPARE(h.host.events[0].id, 200);
        // The point inside the cell's area: its column box widened by half the column spacing.
        const ValueMap local = h.host.events[0].data.map().value("l").map();
        QCOMPARE(local.value("x").toDouble(), 4 + 56.0 / 2);
        QCOMPARE(local.value("y").toDouble(), 24.0);
        QCOMPARE(h.host.events[0].data.map().value("k"), Value("mouse"));
    }

    // 10,000 rows in a scrolling column: only the rows near the view have items, at the top and
    // after scrolling to the end.
    void longTableMakesRowsInView()
    {
        ValueList rows;
        for (int i = 0; i < 10000; ++i)
            rows.append(row(100000 + i, {QStringLiteral("Row %1").arg(i), QString::number(i)}));
        UiHarness h(QSize(500, 400));
        h.render(ctl("Column", 3, {{"scroll", "auto"}, {"height", 400}, {"controls", ValueList{table(rows)}}}));
        DataTableLayout *t = layoutOf(h);
        QVERIFY(t->height() > 48 * 10000);
        QVERIFY2(t->realizedRows() > 5 && t->realizedRows() < 30, qPrintable(QString::number(t->realizedRows())));
        QVERIFY(t->row(0));
        QVERIFY(!t->row(9999));

        bool done = false;
        h.control->invokeMethod("scroll_to", ValueMap{{"offset", -1}}, [&](Value, std::optional<QString>) { done = true; });
        QTRY_VERIFY(done);
        QTRY_VERIFY(t->row(9999));
        QVERIFY(!t->row(0));
        QVERIFY(t->realizedRows() < 30);
    }

    void errors()
    {
        UiHarness h;
        ValueMap m = table({row(20, {"a", "b"})});
        m.insert("columns", ValueList{column(10, "Fruit"), ctl("DataColumn", 11, {})});
        h.render(page({m}));
        QCOMPARE(h.find(2)->errorText(), QStringLiteral("DataColumn.label must be provided and visible"));
    }

    // Pixels: the heading color, the vertical line between the columns, a selected row's tint.
    void linesAndColors()
    {
        UiHarness h(QSize(500, 300));
        h.render(page({table({row(20, {"pears", "7"}, {{"on_select_change", true}, {"selected", true}}),
                              row(21, {"apples", "12"})},
                             {{"heading_row_color", "#ffc107"},
                              {"vertical_lines", ValueMap{{"color", "#ff0000"}, {"width", 2}}}})}));
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        DataTableLayout *t = layoutOf(h);
        const QPoint origin = t->mapToScene(QPointF(0, 0)).toPoint();
        QCOMPARE(shot.pixelColor(origin + QPoint(5, 5)), QColor(0xff, 0xc1, 0x07));
        const int lineX = origin.x() + int(t->columnOffsets()[1] - 56.0 / 2);
        QCOMPARE(shot.pixelColor(lineX, origin.y() + 56 + 48 + 20), QColor(255, 0, 0));
        // The selected row is tinted, the other is not.
        const QColor selected = shot.pixelColor(origin + QPoint(5, 56 + 10));
        const QColor plain = shot.pixelColor(origin + QPoint(5, 56 + 48 + 10));
        QCOMPARE(plain, shot.pixelColor(origin + QPoint(5, 56 + 2 * 48 + 20))); // the page below the table
        QVERIFY(selected != plain);
    }
};

QTEST_MAIN(TestUiTables)
#include "test_ui_tables.moc"
