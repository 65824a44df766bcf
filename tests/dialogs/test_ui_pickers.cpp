// The date, date range and time pickers in a real window: opened by "open", driven with real
// clicks and keys, and what reaches the backend when a value is chosen or the picker is
// cancelled (the previous value stays, also for the time picker; a range comes back as two
// date-times).

#include "dialog_test_support.h"

#include <QLocale>
#include <QQuickWindow>

namespace {

QDateTime at(int y, int m, int d, int hour = 0) { return QDateTime(QDate(y, m, d), QTime(hour, 0)); }

ValueMap picker(const char *type, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m = ctl(type, 10, {{"on_change", true}, {"on_dismiss", true}, {"on_entry_mode_change", true}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

// An item of the shown picker by its object name.
QQuickItem *part(UiHarness &h, const QString &name, QQuickItem *root = nullptr)
{
    if (!root)
        root = h.window.contentItem();
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = part(h, name, kid))
            return found;
    return nullptr;
}

void click(UiHarness &h, const QString &name)
{
    QQuickItem *item = part(h, name);
    QVERIFY2(item, qPrintable(name));
    QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, item));
    h.settle();
}

void typeText(UiHarness &h, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&h.window, char(c.toLatin1()));
}

QString headline(UiHarness &h) { return part(h, QStringLiteral("headline"))->property("text").toString(); }

// The shown picker's dial (time pickers): the point at an angle (0 at the top, clockwise) and a
// distance from its centre.
QPoint onDial(UiHarness &h, qreal degrees, qreal radius)
{
    const QPointF c = h.sceneRect(part(h, QStringLiteral("dial"))).center();
    const qreal a = qDegreesToRadians(degrees);
    return QPointF(c.x() + radius * std::sin(a), c.y() - radius * std::cos(a)).toPoint();
}

} // namespace

class TestUiPickers : public QObject {
    Q_OBJECT

    void open(UiHarness &h)
    {
        h.host.recordUpdates = true;
        patch(h, 10, {{"open", true}});
        waitOpened(h);
        h.host.events.clear();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The calendar opens on the month of "value" with that day marked; days outside the bounds
    // take no clicks; arrow keys and Space move the choice; OK writes the day back (local
    // midnight) with "open" false, then sends "change" and "dismiss" false.
    void datePickerChoosesADay()
    {
        UiHarness h(QSize(640, 720));
        h.render(page({picker("DatePicker", {{"value", at(2026, 3, 10, 15)},
                                             {"first_date", at(2026, 3, 5)},
                                             {"last_date", at(2026, 4, 20)},
                                             {"current_date", at(2026, 3, 12)}})}));
        open(h);
        QCOMPARE(headline(h), QStringLiteral("Tue, Mar 10"));
        const QImage shot = h.screenshot();
        const QPoint marked = centre(h, part(h, "day-2026-03-10")) + QPoint(12, 0);
        QCOMPARE(shot.pixelColor(marked), h.widget->theme().scheme.primary);
        // The barrier around the dialog.
        QVERIFY(shot.pixelColor(3, 3).lightness() < 200);

        click(h, "day-2026-03-04");
        QCOMPARE(headline(h), QStringLiteral("Tue, Mar 10"));
        click(h, "day-2026-03-17");
        QCOMPARE(headline(h), QStringLiteral("Tue, Mar 17"));
        QTest::keyClick(&h.window, Qt::Key_Right);
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTest::keyClick(&h.window, Qt::Key_Space);
        QCOMPARE(headline(h), QStringLiteral("Wed, Mar 25"));
        // The next month, then back.
        click(h, "nextMonth");
        QVERIFY(part(h, "day-2026-04-20") && !part(h, "day-2026-03-25"));
        click(h, "previousMonth");
        QVERIFY(h.host.events.isEmpty());

        click(h, "confirmButton");
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "_update value open", "change", "dismiss"}));
        QCOMPARE(h.host.events[1].data.map().value("value"), Value(at(2026, 3, 25)));
        QCOMPARE(h.host.events[2].data, Value(at(2026, 3, 25)));
        QCOMPARE(h.host.events[3].data, Value(false));
        QCOMPARE(h.host.controls().get(10)->get("value"), Value(at(2026, 3, 25)));
    }

    // A cancelled picker (Escape, the barrier or Cancel) writes its previous value back with
    // "open" false and sends "dismiss" true and no "change"; the time picker keeps its value too.
    void cancelKeepsTheValue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("date, Escape") << "DatePicker" << "escape" << QStringList{"value"};
        QTest::newRow("date, Cancel") << "DatePicker" << "cancel" << QStringList{"value"};
        QTest::newRow("time, Cancel") << "TimePicker" << "cancel" << QStringList{"value"};
        QTest::newRow("time, barrier") << "TimePicker" << "barrier" << QStringList{"value"};
        QTest::newRow("range, Escape") << "DateRangePicker" << "escape" << QStringList{"start_value", "end_value"};
    }
    void cancelKeepsTheValue()
    {
        QFETCH(QString, type);
        QFETCH(QString, how);
        QFETCH(QStringList, kept);
        UiHarness h(QSize(800, 700));
        const ValueMap values{{"value", type == QLatin1String("TimePicker") ? Value(TimeOfDay{9, 5}) : Value(at(2026, 3, 10))},
                              {"start_value", at(2026, 3, 10)},
                              {"end_value", at(2026, 3, 12)}};
        ValueMap props;
        for (const QString &key : kept)
            props.insert(key, values.value(key));
        ValueMap control = picker(type.toLatin1().constData(), {});
        for (const auto &[k, v] : props)
            control.insert(k, v);
        h.render(page({control}));
        open(h);
        // Something changes in the picker first: the cancel must still keep the old value.
        if (type == QLatin1String("TimePicker"))
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, onDial(h, 90, 104));
        else
            click(h, "day-2026-03-20");
        if (how == QLatin1String("escape"))
            QTest::keyClick(&h.window, Qt::Key_Escape);
        else if (how == QLatin1String("barrier"))
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(3, 3));
        else
            click(h, "cancelButton");
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QStringList update{"_update"};
        update += kept;
        update += QStringLiteral("open");
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", update.join(' '), "dismiss"}));
        for (const QString &key : kept)
            QCOMPARE(h.host.events[1].data.map().value(key), props.value(key));
        QCOMPARE(h.host.events[2].data, Value(true));
        for (const QString &key : kept)
            QCOMPARE(h.host.controls().get(10)->get(key.toLatin1()), props.value(key));
    }

    // "date_picker_mode" year opens on the years; a year shows its month, where a day is picked.
    void yearView()
    {
        UiHarness h(QSize(640, 720));
        h.render(page({picker("DatePicker", {{"value", at(2026, 3, 10)}, {"date_picker_mode", "year"}})}));
        open(h);
        QVERIFY(part(h, "yearGrid") && !part(h, "dayGrid"));
        QTRY_VERIFY(part(h, "year-2030"));
        click(h, "year-2030");
        QVERIFY(part(h, "dayGrid"));
        click(h, "day-2030-03-05");
        click(h, "confirmButton");
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(h.host.controls().get(10)->get("value"), Value(at(2030, 3, 5)));
    }

    // Text entry: the switch writes "entry_mode" back and sends "entry_mode_change"; a date that
    // does not parse or lies outside the bounds shows its error and keeps the picker open;
    // Return confirms a good one.
    void dateInput()
    {
        UiHarness h(QSize(640, 720));
        h.render(page({picker("DatePicker", {{"value", at(2026, 3, 10)},
                                             {"last_date", at(2026, 12, 31)},
                                             {"error_invalid_text", "Too late"}})}));
        open(h);
        click(h, "modeSwitch");
        QCOMPARE(names(h.host.events), (QStringList{"_update entry_mode", "entry_mode_change"}));
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"entry_mode", "input"}}));
        QCOMPARE(h.host.controls().get(10)->getString("entry_mode"), QStringLiteral("input"));
        QQuickItem *field = part(h, "startField");
        QCOMPARE(field->property("text").toString(), QStringLiteral("03/10/2026"));
        QTRY_VERIFY(h.window.activeFocusItem() && field->isAncestorOf(h.window.activeFocusItem()));
        h.host.events.clear();

        const auto typeAndEnter = [&](const QString &text) {
            QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
            typeText(h, text);
            QTest::keyClick(&h.window, Qt::Key_Return);
            h.settle();
        };
        typeAndEnter("13/45/2026");
        QCOMPARE(field->property("error").toString(), QStringLiteral("Invalid format."));
        typeAndEnter("1/2/2027");
        QCOMPARE(field->property("error").toString(), QStringLiteral("Too late"));
        QCOMPARE(shownPopups(h.window).size(), 1);
        QVERIFY(h.host.events.isEmpty());
        typeAndEnter("7/4/2026");
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "_update value open", "change", "dismiss"}));
        QCOMPARE(h.host.events[2].data, Value(at(2026, 7, 4)));
    }

    // Month names follow "locale" when this system knows the language, else the page's locale.
    void locale_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("month");
        QTest::newRow("page") << "" << "mars 2026";
        QTest::newRow("own") << "de" << "März 2026";
        QTest::newRow("unknown language") << "zz" << "mars 2026";
    }
    void locale()
    {
        QFETCH(QString, given);
        QFETCH(QString, month);
        UiHarness h(QSize(640, 720));
        ValueMap control = picker("DatePicker", {{"value", at(2026, 3, 10)}});
        if (!given.isEmpty())
            control.insert("locale", ValueMap{{"language_code", given}});
        ValueMap root = page({control});
        root.insert("locale_configuration", ValueMap{{"supported_locales", ValueList{ValueMap{{"language_code", "fr"}}}}});
        h.render(root);
        open(h);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString shown = part(h, "yearToggle")->property("text").toString();
        QVERIFY2(shown.startsWith(month), qPrintable(shown));
    }

    // The range picker: a first click starts a range, a second ends it, the days between sit on
    // a band; Save writes both ends back as date-times and "change" carries them in a map.
    void dateRange()
    {
        UiHarness h(QSize(640, 720));
        h.render(page({picker("DateRangePicker", {{"start_value", at(2026, 3, 2)}, {"end_value", at(2026, 3, 3)}})}));
        open(h);
        click(h, "day-2026-03-10");
        QCOMPARE(headline(h), QStringLiteral("Mar 10 – End Date"));
        click(h, "day-2026-03-14");
        QCOMPARE(headline(h), QStringLiteral("Mar 10 – Mar 14"));
        const QImage shot = h.screenshot();
        QCOMPARE(shot.pixelColor(centre(h, part(h, "day-2026-03-12")) + QPoint(20, 0)),
                 h.widget->theme().scheme.secondaryContainer);
        QCOMPARE(shot.pixelColor(centre(h, part(h, "day-2026-03-10")) + QPoint(-22, 0)),
                 h.widget->theme().scheme.surfaceContainerHigh);
        QCOMPARE(part(h, "confirmButton")->property("text").toString(), QStringLiteral("Save"));
        click(h, "confirmButton");
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "_update start_value end_value open", "change", "dismiss"}));
        const ValueMap range{{"start_value", at(2026, 3, 10)}, {"end_value", at(2026, 3, 14)}};
        QCOMPARE(h.host.events[2].data, Value(range));
        QCOMPARE(h.host.controls().get(10)->get("end_value"), Value(at(2026, 3, 14)));
    }

    // The dial: a click sets the hour and moves on to the minutes, a second click sets those;
    // PM turns the hour into the afternoon; on a 24-hour clock the inner ring holds 12 to 23.
    // OK writes the time of day back and sends it in "change".
    void timePickerDial_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qreal>("hourRadius");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<int>("hour");
        QTest::newRow("12-hour, PM") << "h12" << 104.0 << true << 15;
        QTest::newRow("24-hour, outer") << "h24" << 104.0 << false << 3;
        QTest::newRow("24-hour, inner") << "h24" << 68.0 << false << 15;
        QTest::newRow("12-hour, landscape") << "h12" << 104.0 << false << 3;
    }
    void timePickerDial()
    {
        QFETCH(QString, format);
        QFETCH(qreal, hourRadius);
        QFETCH(bool, pm);
        QFETCH(int, hour);
        const bool landscape = QByteArray(QTest::currentDataTag()).contains("landscape");
        UiHarness h(QSize(700, 700));
        h.render(page({picker("TimePicker", {{"value", TimeOfDay{9, 5}}, {"hour_format", format},
                                             {"orientation", landscape ? "landscape" : "portrait"}})}));
        open(h);
        // Portrait: the dial under the hour; landscape: beside it.
        const QRectF hourBox = h.sceneRect(part(h, "hourBox")), dial = h.sceneRect(part(h, "dial"));
        QCOMPARE(dial.left() > hourBox.right(), landscape);
        QCOMPARE(dial.top() > hourBox.bottom(), !landscape);
        QCOMPARE(part(h, "hourBox")->property("text").toString(), format == "h24" ? QStringLiteral("09") : QStringLiteral("9"));
        QCOMPARE(bool(part(h, "pmButton")), format == "h12");
        // The selector sits on the 9 o'clock mark.
        const QImage shot = h.screenshot();
        QCOMPARE(shot.pixelColor(onDial(h, 270, 104 + 18)), h.widget->theme().scheme.primary);

        // The arrow keys step the hour on the focused dial.
        QTest::keyClick(&h.window, Qt::Key_Up);
        QTest::keyClick(&h.window, Qt::Key_Up);
        QCOMPARE(part(h, "hourBox")->property("text").toString(), QStringLiteral("11"));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, onDial(h, 90, hourRadius));
        h.settle();
        QVERIFY(part(h, "minuteBox")->property("current").toBool());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, onDial(h, 180, 104));
        if (pm)
            click(h, "pmButton");
        h.settle();
        QCOMPARE(part(h, "minuteBox")->property("text").toString(), QStringLiteral("30"));
        QVERIFY(h.host.events.isEmpty());
        click(h, "confirmButton");
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "_update value open", "change", "dismiss"}));
        QCOMPARE(h.host.events[2].data, Value(TimeOfDay{hour, 30}));
        QCOMPARE(h.host.controls().get(10)->get("value"), Value(TimeOfDay{hour, 30}));
    }

    // Typed time: a bad hour shows the error and keeps the picker open; a good one is written back.
    void timePickerInput()
    {
        UiHarness h(QSize(500, 500));
        h.render(page({picker("TimePicker", {{"value", TimeOfDay{9, 5}}, {"entry_mode", "inputOnly"}, {"hour_format", "h24"}})}));
        open(h);
        QVERIFY(!part(h, "modeSwitch"));
        QTRY_VERIFY(h.window.activeFocusItem() && part(h, "hourField")->isAncestorOf(h.window.activeFocusItem()));
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
        typeText(h, "25");
        QTest::keyClick(&h.window, Qt::Key_Return);
        h.settle();
        QCOMPARE(shownPopups(h.window).size(), 1);
        QVERIFY(h.host.events.isEmpty());
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
        typeText(h, "17");
        QTest::keyClick(&h.window, Qt::Key_Tab);
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
        typeText(h, "45");
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "_update value open", "change", "dismiss"}));
        QCOMPARE(h.host.events[2].data, Value(TimeOfDay{17, 45}));
    }

    // The component themes color the pickers: the date picker's surface and header, the time
    // picker's dial and hand.
    void componentTheme_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QColor>("color");
        QTest::newRow("date surface") << "DatePicker" << "dayGrid" << QPoint(-6, 100) << QColor("#ffeeaa");
        QTest::newRow("date header") << "DatePicker" << "headline" << QPoint(-12, 0) << QColor("#aa2222");
        QTest::newRow("time dial") << "TimePicker" << "dial" << QPoint(30, -30) << QColor("#22aa22");
    }
    void componentTheme()
    {
        QFETCH(QString, type);
        QFETCH(QString, item);
        QFETCH(QPoint, offset);
        QFETCH(QColor, color);
        UiHarness h(QSize(640, 720));
        ValueMap root = page({picker(type.toLatin1().constData(), {{"hour_format", "h24"}})});
        root.insert("theme", ValueMap{{"date_picker_theme", ValueMap{{"bgcolor", "#ffeeaa"}, {"header_bgcolor", "#aa2222"}}},
                                      {"time_picker_theme", ValueMap{{"dial_bgcolor", "#22aa22"}}}});
        h.render(root);
        open(h);
        const QRectF rect = h.sceneRect(part(h, item));
        const QPoint at = (offset.x() < 0 ? QPointF(rect.left(), rect.center().y()) : rect.center()).toPoint() + offset;
        QCOMPARE(h.screenshot().pixelColor(at), color);
    }

    // A bad property shows the error view and opens nothing.
    void badProperties()
    {
        UiHarness h;
        h.render(page({picker("DatePicker", {{"first_date", at(2026, 5, 1)}, {"last_date", at(2026, 4, 1)}})}));
        patch(h, 10, {{"open", true}});
        QTest::qWait(100);
        QCOMPARE(shownPopups(h.window).size(), 0);
        QVERIFY(h.find(10)->errorText().contains(QStringLiteral("first_date")));
    }
};

QTEST_MAIN(TestUiPickers)
#include "test_ui_pickers.moc"
