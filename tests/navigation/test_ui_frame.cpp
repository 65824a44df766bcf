// The frame of views and pagelets: where the bars, the body and the floating action button go,
// the drawers and their methods, back requests with "can_pop" and "confirm_pop", and the
// unbounded-height error of a pagelet.

#include "ui_harness.h"

#include "framework/error_control.h"

#include <QTest>

namespace {

ValueMap box(qint64 id, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m = ctl("Container", id, {{"bgcolor", "#ff0000"}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

ValueMap page(const ValueList &views)
{
    return ctl("Page", 1, {{"views", views}, {"enable_screenshots", true}});
}

// Calls a method and returns its error text (empty on success).
QString call(const ControlPtr &control, const QString &method, const Value &args = ValueMap{})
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

// The events sent on one control (lifecycle reports left out).
QStringList names(const QList<RecordedEvent> &events, qint64 id)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        if (e.id == id && e.name != QLatin1String("app_lifecycle_state_change"))
            out.append(e.name);
    return out;
}

} // namespace

class TestUiFrame : public QObject {
    Q_OBJECT

    static ControlPtr byId(UiHarness &h, qint64 id) { return h.find(id)->control(); }

private slots:
    // The bars take their heights at the top and bottom, the body the room between; the button
    // sits where its placement says (400 x 300 frame, 56 high app bar, 80 high bottom bar,
    // a 56 x 56 button).
    void placement_data()
    {
        QTest::addColumn<Value>("location");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("default end float") << Value() << QPointF(400 - 16 - 56, 300 - 80 - 16 - 56);
        QTest::newRow("center docked") << Value("centerDocked") << QPointF(172, 220 - 28);
        QTest::newRow("start top") << Value("startTop") << QPointF(16, 56 - 28);
        QTest::newRow("mini end float") << Value("miniEndFloat") << QPointF(400 - 20 - 56, 300 - 80 - 16 - 56);
        QTest::newRow("end contained") << Value("endContained") << QPointF(400 - 16 - 56, 220 + 12);
        QTest::newRow("offset") << Value(ValueMap{{"x", 100}, {"y", 50}}) << QPointF(300, 250);
        QTest::newRow("unknown name") << Value("middle") << QPointF(400 - 16 - 56, 300 - 80 - 16 - 56);
    }
    void placement()
    {
        QFETCH(Value, location);
        QFETCH(QPointF, topLeft);
        UiHarness h;
        ValueMap v = ctl("View", 10, {{"appbar", box(11, {{"height", 56}})},
                                      {"navigation_bar", box(12, {{"height", 80}})},
                                      {"bottom_appbar", box(13, {{"height", 30}})},
                                      {"floating_action_button", box(14, {{"width", 56}, {"height", 56}})},
                                      {"controls", ValueList{box(15, {{"expand", true}})}},
                                      {"floating_action_button_location", location}});
        h.render(page({v}));
        QCOMPARE(h.sceneRect(h.find(11)), QRectF(0, 0, 400, 56));
        QCOMPARE(h.sceneRect(h.find(12)), QRectF(0, 220, 400, 80));
        QVERIFY(!h.find(13)); // the navigation bar wins over the bottom app bar
        QCOMPARE(h.sceneRect(h.find(15)), QRectF(10, 66, 380, 144)); // padded body between the bars
        QCOMPARE(h.sceneRect(h.find(14)).topLeft(), topLeft);
    }

    // The drawer methods open and close the drawers; a close (by method or by a press on the dimmed
    // page) sends "dismiss" on the drawer whatever its "on_dismiss"; a drawer the view lacks fails.
    void drawerMethods()
    {
        UiHarness h;
        h.render(page({ctl("View", 10, {{"drawer", box(20, {{"width", 200}})},
                                         {"controls", ValueList{box(15, {{"height", 20}})}}})}));
        const ControlPtr view = byId(h, 10);
        ControlWidget *drawer = h.find(20);
        QVERIFY(!drawer->isVisible());
        QCOMPARE(call(view, "show_drawer"), QString());
        QTRY_COMPARE(h.sceneRect(drawer).topLeft(), QPointF(0, 0));
        QVERIFY(drawer->isVisible());
        QCOMPARE(call(view, "close_drawer"), QString());
        QTRY_VERIFY(!drawer->isVisible());
        QCOMPARE(names(h.host.events, 20), QStringList{"dismiss"});

        QCOMPARE(call(view, "show_drawer"), QString());
        QTRY_COMPARE(h.sceneRect(drawer).topLeft(), QPointF(0, 0));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(350, 150)); // beside the drawer
        QTRY_VERIFY(!drawer->isVisible());
        QCOMPARE(names(h.host.events, 20), (QStringList{"dismiss", "dismiss"}));

        QCOMPARE(call(view, "show_end_drawer"), QStringLiteral("View has no end_drawer"));
        QCOMPARE(call(view, "close_end_drawer"), QStringLiteral("View has no end_drawer"));

        // The end drawer comes from the right; right-to-left pages swap the sides.
        UiHarness r;
        r.render(ctl("Page", 1, {{"rtl", true}, {"views", ValueList{ctl("View", 10, {{"drawer", box(20, {{"width", 200}})}, {"end_drawer", box(21, {{"width", 150}})}})}}}));
        QCOMPARE(call(byId(r, 10), "show_drawer"), QString());
        QTRY_COMPARE(r.sceneRect(r.find(20)).topLeft(), QPointF(200, 0));
        QCOMPARE(call(byId(r, 10), "show_end_drawer"), QString()); // closes the other one
        QTRY_COMPARE(r.sceneRect(r.find(21)).topLeft(), QPointF(0, 0));
        QTRY_VERIFY(!r.find(20)->isVisible());
    }

    // An open drawer follows a drag toward its edge: let go early it slides back open, dragged
    // past a third of its width it closes and sends "dismiss"; a right-to-left page drags the
    // other way.
    void drawerClosesByDragging_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void drawerClosesByDragging()
    {
        QFETCH(bool, rtl);
        UiHarness h; // 400 x 300
        h.render(ctl("Page", 1, {{"rtl", rtl}, {"views", ValueList{ctl("View", 10, {{"drawer", box(20, {{"width", 200}})}})}}}));
        const ControlPtr view = byId(h, 10);
        ControlWidget *drawer = h.find(20);
        const qreal openX = rtl ? 200 : 0;
        const int toEdge = rtl ? 1 : -1;
        auto drag = [&](int distance) {
            const QPoint from(rtl ? 300 : 100, 150);
            QTest::mousePress(&h.window, Qt::LeftButton, {}, from);
            for (int moved = 10; moved <= distance; moved += 10)
                QTest::mouseMove(&h.window, from + QPoint(toEdge * moved, 0));
            return from + QPoint(toEdge * distance, 0);
        };
        QCOMPARE(call(view, "show_drawer"), QString());
        QTRY_COMPARE(h.sceneRect(drawer).x(), openX);

        const QPoint shortEnd = drag(40);
        h.settle();
        QCOMPARE(h.sceneRect(drawer).x(), openX + toEdge * 40.0); // follows the pointer
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, shortEnd);
        QTRY_COMPARE(h.sceneRect(drawer).x(), openX);
        QVERIFY(names(h.host.events, 20).isEmpty());

        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, drag(100));
        QTRY_VERIFY(!drawer->isVisible());
        QCOMPARE(names(h.host.events, 20), QStringList{"dismiss"});
    }

    // A pagelet has the same frame and drawer methods; other names fail; without "content" it
    // shows the error, and in a column that scrolls without "height" the unbounded-height error.
    void pagelet()
    {
        UiHarness h;
        h.render(ctl("Column", 1, {{"controls", ValueList{
            ctl("Pagelet", 2, {{"height", 200}, {"width", 300},
                               {"content", box(3, {})},
                               {"appbar", box(4, {{"height", 40}})}, // not a bar type: ignored
                               {"end_drawer", box(5, {{"width", 100}})}}),
            ctl("Pagelet", 6, {{"height", 50}}),
        }}}));
        QCOMPARE(h.sceneRect(h.find(3)), QRectF(0, 0, 300, 200));
        QVERIFY(!h.find(4));
        const ControlPtr pagelet = byId(h, 2);
        QCOMPARE(call(pagelet, "show_end_drawer"), QString());
        QTRY_COMPARE(h.sceneRect(h.find(5)).topLeft(), QPointF(200, 0));
        QCOMPARE(call(pagelet, "show_drawer"), QStringLiteral("Pagelet has no drawer"));
        QCOMPARE(call(pagelet, "reload"), QStringLiteral("Unknown Pagelet method: reload"));
        QCOMPARE(h.find(6)->errorText(), QStringLiteral("Pagelet.content must be provided and visible"));

        UiHarness u;
        u.render(ctl("Column", 1, {{"scroll", "auto"}, {"controls", ValueList{ctl("Pagelet", 2, {{"content", box(3, {})}})}}}));
        const auto errors = u.find(2)->findChildren<ErrorControl *>();
        QVERIFY(!errors.isEmpty());
        QCOMPARE(errors.first()->title(), QStringLiteral("Error displaying Pagelet: height is unbounded."));
        QVERIFY(errors.first()->isVisible());
    }

    // A desktop has no status bar: a theme's "system_overlay_style" changes nothing on screen but
    // is checked; one that is not a map shows the error view.
    void systemOverlayStyleIsChecked()
    {
        UiHarness h;
        h.render(ctl("Page", 1, {{"theme", ValueMap{{"system_overlay_style", ValueMap{{"status_bar_color", "red"}}}}},
                                 {"views", ValueList{ctl("View", 2, {{"controls", ValueList{box(3, {{"height", 20}})}}})}}}));
        QVERIFY(h.widget->errorText().isEmpty());
        QVERIFY(h.find(3));
        h.control->update({{"theme", ValueMap{{"system_overlay_style", "dark"}}}}, true);
        h.settle();
        QCOMPARE(h.widget->errorText(), QStringLiteral("Expected a map for a system overlay style, got text: dark"));
    }

    // The overlay and dialog holders may come with a later patch: the last view then shows the
    // overlay's controls; a view pushed on top takes them over.
    void layersArriveLater()
    {
        UiHarness h;
        h.render(page({ctl("View", 2, {{"route", "/"}, {"controls", ValueList{box(3, {{"height", 20}})}}})}));
        QVERIFY(!h.find(7));
        h.control->update({{"_overlay", ctl("Overlay", 5, {{"_internals", ValueMap{{"host_positioned", true}}},
                                                            {"controls", ValueList{box(7, {{"width", 30}, {"height", 30}, {"left", 100}, {"top", 100}})}}})},
                           {"_dialogs", ctl("Dialogs", 6)}},
                          true);
        h.settle();
        QVERIFY(h.find(7));
        QCOMPARE(h.sceneRect(h.find(7)), QRectF(100, 100, 30, 30));

        h.control->update({{"views", ValueList{ctl("View", 2, {{"route", "/"}}), ctl("View", 8, {{"route", "/next"}})}}}, true);
        h.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<ControlWidget *> shown;
        for (ControlWidget *w : h.widget->findChildren<ControlWidget *>())
            if (w->control() && w->control()->id() == 7)
                shown.append(w);
        QCOMPARE(shown.size(), 1);
        QVERIFY(h.find(8)->isAncestorOf(shown.first()));
    }

    // Back requests: a view that may pop is popped ("view_pop"); one with "can_pop" false and
    // "on_confirm_pop" sends "confirm_pop" and waits: false keeps it, true pops it; an open drawer
    // closes first.
    void backRequests()
    {
        UiHarness h;
        h.render(page({ctl("View", 10, {{"route", "/"}}),
                       ctl("View", 11, {{"route", "/edit"}, {"can_pop", false}, {"on_confirm_pop", true},
                                        {"drawer", box(20, {{"width", 100}})}})}));
        auto back = [&] { QTest::keyClick(&h.window, Qt::Key_Left, Qt::AltModifier); };
        const ControlPtr edit = byId(h, 11);
        QCOMPARE(call(edit, "show_drawer"), QString());
        back();
        QTRY_VERIFY(!h.find(20)->isVisible());
        QCOMPARE(names(h.host.events, 11), QStringList{});

        back();
        QCOMPARE(names(h.host.events, 11), QStringList{"confirm_pop"});
        QCOMPARE(call(edit, "confirm_pop", ValueMap{{"should_pop", false}}), QString());
        QCOMPARE(names(h.host.events, 1), QStringList{});
        back(); // asks again; only the newest answer counts
        QCOMPARE(names(h.host.events, 11), (QStringList{"confirm_pop", "confirm_pop"}));
        QCOMPARE(call(edit, "confirm_pop", ValueMap{{"should_pop", true}}), QString());
        QCOMPARE(names(h.host.events, 1), QStringList{"view_pop"});
        QCOMPARE(h.host.events.last().data, Value(ValueMap{{"route", "/edit"}}));
        // An answer with nothing pending does nothing.
        QCOMPARE(call(edit, "confirm_pop", ValueMap{{"should_pop", true}}), QString());
        QCOMPARE(names(h.host.events, 1), QStringList{"view_pop"});
    }
};

QTEST_MAIN(TestUiFrame)
#include "test_ui_frame.moc"
