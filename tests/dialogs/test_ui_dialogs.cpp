// Dialogs in a real window: opened by "open", drawn above the page with their barrier, driven
// with the pointer and the keyboard, closed by the user or the backend with "open" written back
// and "dismiss" sent; focus moves in, stays in and comes back.

#include "dialog_test_support.h"

#include "framework/adaptive.h"
#include "props/animations.h"
#include "session/vorn_backend.h"

#include <QAccessible>
#include <QQuickWindow>

namespace {

ValueMap alert(qint64 id, std::initializer_list<ValueMap::Entry> extra = {})
{
    ValueMap m = ctl("AlertDialog", id, {{"title", "Delete file?"},
                                         {"content", ctl("Text", id + 1, {{"value", "It goes for good."}})},
                                         {"actions", ValueList{ctl("TextButton", id + 2, {{"content", "Cancel"}, {"on_click", true}}),
                                                               ctl("TextButton", id + 3, {{"content", "Delete"}, {"on_click", true}})}},
                                         {"on_dismiss", true}});
    for (const auto &[k, v] : extra)
        m.insert(k, v);
    return m;
}

// The pressable surfaces (buttons the views draw themselves) below an item, in paint order.
QList<QQuickItem *> buttonSurfaces(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (QByteArray(root->metaObject()->className()).startsWith("ButtonSurface"))
        out.append(root);
    for (QQuickItem *kid : root->childItems())
        out += buttonSurfaces(kid);
    return out;
}

ValueMap snackBar(qint64 id, std::initializer_list<ValueMap::Entry> extra = {})
{
    ValueMap m = ctl("SnackBar", id, {{"content", ctl("Text", id + 1, {{"value", "Saved"}})},
                                      {"on_dismiss", true}, {"on_visible", true}, {"on_action", true}});
    for (const auto &[k, v] : extra)
        m.insert(k, v);
    return m;
}

} // namespace

class TestUiDialogs : public QObject {
    Q_OBJECT

    // Opens the dialog id and waits until it is on screen (with its content laid out).
    void openDialog(UiHarness &h, qint64 id, qint64 someContent)
    {
        patch(h, id, {{"open", true}});
        QTRY_COMPARE(shownPopups(h.window).size(), 1);
        QTRY_VERIFY(h.find(someContent) && h.find(someContent)->window() && h.find(someContent)->width() > 0);
        waitOpened(h);
    }

private slots:
    // Closed, nothing is drawn over the page; open, the barrier dims the whole window and the
    // dialog's surface sits in the middle, above everything.
    void opensAboveThePageWithItsBarrier()
    {
        UiHarness h(QSize(480, 360));
        h.render(page({alert(10, {{"barrier_color", "#800000ff"}})}));
        const QImage before = h.screenshot();
        QVERIFY(!before.isNull());
        const QColor cornerBefore = before.pixelColor(470, 350);
        QCOMPARE(shownPopups(h.window).size(), 0);

        openDialog(h, 10, 11);
        const QImage open = h.screenshot();
        // The barrier: half-transparent blue over the page.
        const QColor corner = open.pixelColor(470, 350);
        QVERIFY2(corner.blue() > corner.red() + 60 && corner != cornerBefore, qPrintable(corner.name()));
        // The surface: the theme's high surface container around the body, which it pads by 24.
        const QRectF body = h.sceneRect(h.find(11));
        const QColor padding = open.pixelColor(int(body.left()) - 12, int(body.center().y()));
        QCOMPARE(padding, h.widget->theme().scheme.surfaceContainerHigh);
        // The actions sit at the end of a surface at least 280 wide, centred in the window.
        const QRectF last = h.sceneRect(h.find(13));
        QVERIFY2(last.right() + 24 - (body.left() - 24) >= 280, qPrintable(QString::number(last.right())));
        QVERIFY(qAbs((body.left() - 24 + last.right() + 24) / 2 - 240) < 2);
        // Setting "open" again opens nothing more.
        patch(h, 10, {{"open", true}});
        QCOMPARE(shownPopups(h.window).size(), 1);
    }

    // Assistive tools see the dialog by its title, with its actions inside.
    void alertForAssistiveTools()
    {
        QAccessible::setActive(true);
        UiHarness h;
        h.render(page({alert(10)}));
        openDialog(h, 10, 13);
        QAccessibleInterface *dialog = nullptr;
        for (QQuickItem *item = h.find(11); item && !dialog; item = item->parentItem())
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item); iface && iface->role() == QAccessible::Dialog)
                dialog = iface;
        QVERIFY(dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Delete file?"));
    }

    // A real click on an action sends its click and leaves the dialog open (the app decides).
    void actionClickGoesToTheAction()
    {
        UiHarness h;
        h.host.recordUpdates = true;
        h.render(page({alert(10)}));
        openDialog(h, 10, 13);
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(13)));
        QCOMPARE(names(h.host.events), QStringList{"click"});
        QCOMPARE(h.host.events.first().id, 13);
        QCOMPARE(shownPopups(h.window).size(), 1);
    }

    // Escape and the barrier close a dialog unless it is modal; closing writes "open" false
    // back and sends "dismiss"; a click on the surface never closes it.
    void userDismissal_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("escape");
        QTest::newRow("barrier") << false << false;
        QTest::newRow("escape") << false << true;
        QTest::newRow("modal barrier") << true << false;
        QTest::newRow("modal escape") << true << true;
    }
    void userDismissal()
    {
        QFETCH(bool, modal);
        QFETCH(bool, escape);
        UiHarness h(QSize(480, 360));
        h.host.recordUpdates = true;
        h.render(page({alert(10, {{"modal", modal}})}));
        openDialog(h, 10, 11);
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(11)).topLeft().toPoint() + QPoint(2, 2));
        if (escape)
            QTest::keyClick(&h.window, Qt::Key_Escape);
        else
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(5, 5));
        const ControlPtr dialog = h.host.controls().get(10);
        if (modal) {
            QTest::qWait(300);
            QCOMPARE(shownPopups(h.window).size(), 1);
            QVERIFY(h.host.events.isEmpty());
            QVERIFY(dialog->getBool("open"));
            return;
        }
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "_update open", "dismiss"}));
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"open", false}}));
        QVERIFY(!dialog->getBool("open"));
        QVERIFY(!dialog->getBool("_open"));
        // It opens again when the backend asks again.
        openDialog(h, 10, 11);
    }

    // The backend closes it: the dialog goes, "dismiss" is sent, "open" is not echoed back.
    void backendCloses()
    {
        UiHarness h;
        h.host.recordUpdates = true;
        h.render(page({alert(10)}));
        openDialog(h, 10, 12);
        h.host.events.clear();
        patch(h, 10, {{"open", false}});
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QTRY_COMPARE(names(h.host.events), (QStringList{"_update _open", "dismiss"}));
    }

    // Focus moves to the dialog's first action, Tab stays among the actions, Return presses the
    // focused one, and closing gives the focus back to the button that had it.
    void focusMovesInStaysInAndReturns()
    {
        UiHarness h;
        h.render(page({alert(10, {{"content", Value()}})}));
        QQuickItem *before = h.find(4);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, before));
        QVERIFY(h.window.activeFocusItem() && before->isAncestorOf(h.window.activeFocusItem()));
        openDialog(h, 10, 12);
        QTRY_VERIFY(h.window.activeFocusItem() && h.find(12)->isAncestorOf(h.window.activeFocusItem()));
        QTest::keyClick(&h.window, Qt::Key_Tab);
        QVERIFY(h.find(13)->isAncestorOf(h.window.activeFocusItem()));
        QTest::keyClick(&h.window, Qt::Key_Tab);
        QVERIFY(h.find(12)->isAncestorOf(h.window.activeFocusItem()));
        QTest::keyClick(&h.window, Qt::Key_Backtab);
        QVERIFY(h.find(13)->isAncestorOf(h.window.activeFocusItem()));
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(names(h.host.events), QStringList{"click"});
        QCOMPARE(h.host.events.first().id, 13);
        QTest::keyClick(&h.window, Qt::Key_Escape);
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QVERIFY(h.window.activeFocusItem() && before->isAncestorOf(h.window.activeFocusItem()));
    }

    // Nothing to show: the error view instead, and nothing opens.
    void nothingToDisplay_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("material") << "AlertDialog";
        QTest::newRow("ios") << "CupertinoAlertDialog";
    }
    void nothingToDisplay()
    {
        QFETCH(QString, type);
        UiHarness h;
        h.render(page({ctl(type.toUtf8().constData(), 10,
                           {{"actions", ValueList{ctl("TextButton", 11, {{"content", "Hidden"}, {"visible", false}})}}})}));
        patch(h, 10, {{"open", true}});
        QTest::qWait(50);
        QCOMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(h.find(10)->errorText(),
                 type + " has nothing to display. Provide at minimum one of the following: title, content, actions.");
    }

    // A body taller than the window: the actions stay on screen either way; with "scrollable"
    // the title and the body scroll together under the wheel, without it the body is cut.
    void scrollableAlert_data()
    {
        QTest::addColumn<bool>("scrollable");
        QTest::newRow("scrollable") << true;
        QTest::newRow("fixed") << false;
    }
    void scrollableAlert()
    {
        QFETCH(bool, scrollable);
        UiHarness h(QSize(400, 300));
        h.render(page({alert(10, {{"scrollable", scrollable},
                                  {"content", ctl("Container", 11, {{"height", 600}, {"bgcolor", "#00ff00"}})}})}));
        openDialog(h, 10, 13);
        QVERIFY(h.sceneRect(h.find(13)).bottom() <= 300);
        const QRectF before = h.sceneRect(h.find(11));
        QPoint over = before.center().toPoint();
        over.setY(150);
        QWheelEvent wheel(over, h.window.mapToGlobal(over), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&h.window, &wheel);
        QTest::qWait(400);
        h.settle();
        const QRectF after = h.sceneRect(h.find(11));
        if (scrollable)
            QVERIFY2(after.top() < before.top() - 20, qPrintable(QString::number(after.top())));
        else
            QCOMPARE(after.top(), before.top());
    }

    // The iOS-style alert: on an iOS page "AlertDialog" with "adaptive" becomes it; Return presses
    // the default action; a real click on an action sends its click; a disabled one sends nothing.
    void cupertinoAlert()
    {
        VornBackendOptions options;
        VornBackend backend(std::move(options));
        backend.page()->update({{"platform", "ios"}}, true);
        UiHarness h;
        h.context->backend = &backend;
        h.render(page({ctl("AlertDialog", 10, {{"adaptive", true}, {"title", "Allow access?"},
                          {"actions", ValueList{
                              ctl("CupertinoDialogAction", 11, {{"content", "Don't allow"}, {"on_click", true}, {"disabled", true}}),
                              ctl("CupertinoDialogAction", 12, {{"content", "Allow"}, {"default", true}, {"on_click", true}})}}})}));
        auto *view = dynamic_cast<AdaptiveControlView *>(h.find(10)->view());
        QVERIFY(view && view->isCupertino());
        openDialog(h, 10, 12);
        // Side by side: two actions share the row.
        QCOMPARE(h.sceneRect(h.find(11)).top(), h.sceneRect(h.find(12)).top());
        QVERIFY(h.sceneRect(h.find(11)).right() <= h.sceneRect(h.find(12)).left() + 1);
        QVERIFY(h.sceneRect(h.find(11)).width() > 100 && h.sceneRect(h.find(12)).width() > 100);
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(11)));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(12)));
        QCOMPARE(names(h.host.events), (QStringList{"click", "click"}));
        QCOMPARE(h.host.events[0].id, 12);
        QCOMPARE(h.host.events[1].id, 12);
        h.context->backend = nullptr;
    }

    // A snack bar shows at the bottom in the inverse surface color, says "visible", and closes by
    // itself after "duration": "_dismissed" and "open" go back, "dismiss" is sent, and it stays
    // hidden until the backend clears "_dismissed".
    void snackBarShowsAndClosesByItself()
    {
        UiHarness h(QSize(480, 360));
        h.host.recordUpdates = true;
        h.render(page({snackBar(20, {{"duration", 1500}})}));
        h.host.events.clear();
        patch(h, 20, {{"open", true}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window() && h.find(21)->height() > 0);
        QCOMPARE(names(h.host.events), (QStringList{"_update _open", "visible"}));
        const QRectF text = h.sceneRect(h.find(21));
        QVERIFY2(text.bottom() > 300 && text.left() < 30, qPrintable(QString::number(text.bottom())));
        // Once faded in, the surface around the message is the inverse surface.
        QTRY_COMPARE(h.screenshot().pixelColor(int(text.left()) - 8, int(text.center().y())),
                     h.widget->theme().scheme.inverseSurface);
        QTRY_COMPARE(names(h.host.events).size(), 5);
        QCOMPARE(names(h.host.events).mid(2), (QStringList{"_update _open", "_update _dismissed open", "dismiss"}));
        QVERIFY(!h.find(21) || !h.find(21)->window());
        // Opening again does nothing while it is dismissed; clearing "_dismissed" brings it back.
        patch(h, 20, {{"open", true}});
        QTest::qWait(50);
        QVERIFY(!h.find(21) || !h.find(21)->window());
        patch(h, 20, {{"open", true}, {"_dismissed", false}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window());
    }

    // Actions: a text action sends "action" on the snack bar, an action control sends "click"
    // on itself; both close it. A snack bar with an action persists; the close button closes too.
    void snackBarActions_data()
    {
        QTest::addColumn<Value>("action");
        QTest::addColumn<bool>("closeIcon");
        QTest::addColumn<qint64>("eventId");
        QTest::addColumn<QString>("event");
        QTest::newRow("text") << Value("Undo") << false << qint64(20) << "action";
        QTest::newRow("control") << Value(ctl("SnackBarAction", 30, {{"label", "Undo"}, {"on_click", true}})) << false
                                 << qint64(30) << "click";
        QTest::newRow("close icon") << Value() << true << qint64(20) << "dismiss";
    }
    void snackBarActions()
    {
        QFETCH(Value, action);
        QFETCH(bool, closeIcon);
        QFETCH(qint64, eventId);
        QFETCH(QString, event);
        UiHarness h(QSize(480, 360));
        h.render(page({snackBar(20, {{"action", action}, {"show_close_icon", closeIcon}, {"duration", 100}})}));
        patch(h, 20, {{"open", true}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window() && h.find(21)->height() > 0);
        QQuickItem *bar = h.find(21)->parentItem()->parentItem()->parentItem();
        const QList<QQuickItem *> buttons = buttonSurfaces(bar);
        QCOMPARE(buttons.size(), 1);
        if (!closeIcon) {
            // Persists although the duration is short.
            QTest::qWait(300);
            QVERIFY(h.find(21)->window());
        }
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, buttons.first()));
        QTRY_VERIFY(!h.find(21) || !h.find(21)->window());
        QCOMPARE(h.host.events.first().id, eventId);
        QCOMPARE(h.host.events.first().name, event);
        QCOMPARE(h.host.events.last().name, QStringLiteral("dismiss"));
        QVERIFY(h.host.controls().get(20)->getBool("_dismissed"));
        QVERIFY(!h.host.controls().get(20)->getBool("open"));
    }

    // A second snack bar replaces the first, which is dismissed; a floating one with both a width
    // and a margin takes the width, centred.
    void snackBarReplacesAndFloats()
    {
        UiHarness h(QSize(480, 360));
        h.render(page({snackBar(20, {{"persist", true}}),
                       snackBar(40, {{"persist", true}, {"behavior", "floating"}, {"width", 300},
                                     {"margin", ValueMap{{"left", 100}, {"right", 0}}}})}));
        patch(h, 20, {{"open", true}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window());
        h.host.events.clear();
        patch(h, 40, {{"open", true}});
        QTRY_VERIFY(!h.find(21) || !h.find(21)->window());
        QVERIFY(h.find(41) && h.find(41)->window());
        QCOMPARE(names(h.host.events), (QStringList{"visible", "dismiss"}));
        QCOMPARE(h.host.events[0].id, 40);
        QCOMPARE(h.host.events[1].id, 20);
        QVERIFY(h.host.controls().get(20)->getBool("_dismissed"));
        QQuickItem *surface = h.find(41)->parentItem()->parentItem()->parentItem();
        QCOMPARE(surface->width(), 300.0);
        QCOMPARE(h.sceneRect(surface).center().x(), 240.0);
    }

    // Swiped in its dismiss direction past 40% of its size, a snack bar closes; another way, or
    // with "none", it stays.
    void snackBarSwipe_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<bool>("closes");
        QTest::newRow("down (default)") << "" << QPoint(0, 60) << true;
        QTest::newRow("down, dragged up") << "" << QPoint(0, -60) << false;
        QTest::newRow("horizontal, left") << "horizontal" << QPoint(-240, 0) << true;
        QTest::newRow("end to start, right") << "endToStart" << QPoint(240, 0) << false;
        QTest::newRow("start to end, right") << "startToEnd" << QPoint(240, 0) << true;
        QTest::newRow("none") << "none" << QPoint(0, 60) << false;
    }
    void snackBarSwipe()
    {
        QFETCH(QString, direction);
        QFETCH(QPoint, drag);
        QFETCH(bool, closes);
        UiHarness h(QSize(480, 360));
        ValueMap bar = snackBar(20, {{"persist", true}});
        if (!direction.isEmpty())
            bar.insert("dismiss_direction", direction);
        h.render(page({bar}));
        patch(h, 20, {{"open", true}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window() && h.find(21)->height() > 0);
        QTest::qWait(300);
        h.host.events.clear();
        const QPoint start = centre(h, h.find(21));
        QTest::mousePress(&h.window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::qWait(20);
            QTest::mouseMove(&h.window, start + drag * step / 10);
        }
        if (!closes)
            QCOMPARE(centre(h, h.find(21)), start);
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, start + drag);
        if (!closes) {
            QTest::qWait(300);
            QVERIFY(h.find(21)->window());
            QVERIFY(h.host.events.isEmpty());
            return;
        }
        QTRY_VERIFY(!h.find(21) || !h.find(21)->window());
        QCOMPARE(names(h.host.events), QStringList{"dismiss"});
    }

    // An action wider than "action_overflow_threshold" of the bar's width moves below the message.
    void snackBarActionOverflow_data()
    {
        QTest::addColumn<Value>("threshold");
        QTest::addColumn<bool>("below");
        QTest::newRow("default quarter") << Value() << true;
        QTest::newRow("most of the width") << Value(0.9) << false;
    }
    void snackBarActionOverflow()
    {
        QFETCH(Value, threshold);
        QFETCH(bool, below);
        UiHarness h(QSize(400, 300));
        h.render(page({snackBar(20, {{"action", "Undo the last change"}, {"action_overflow_threshold", threshold}})}));
        patch(h, 20, {{"open", true}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window() && h.find(21)->height() > 0);
        h.settle();
        QQuickItem *bar = h.find(21);
        while (bar->parentItem() && bar->width() < 399)
            bar = bar->parentItem();
        const QList<QQuickItem *> buttons = buttonSurfaces(bar);
        QCOMPARE(buttons.size(), 1);
        const QRectF text = h.sceneRect(h.find(21)), action = h.sceneRect(buttons.first());
        QCOMPARE(action.top() >= text.bottom(), below);
        QVERIFY(action.right() > 300);
    }

    // Snack bars and banners are notifications named by their message, with their buttons inside.
    void barsForAssistiveTools()
    {
        QAccessible::setActive(true);
        UiHarness h(QSize(480, 360));
        h.render(page({snackBar(20, {{"action", "Undo"}}),
                       ctl("Banner", 50, {{"content", "You are offline"},
                                          {"actions", ValueList{ctl("TextButton", 52, {{"content", "Retry"}})}}})}));
        patch(h, 20, {{"open", true}});
        patch(h, 50, {{"open", true}});
        QTRY_VERIFY(h.find(21) && h.find(21)->window() && h.find(52) && h.find(52)->window());
        h.settle();
        const auto barOf = [&](QQuickItem *inside, QAccessible::Role role) -> QAccessibleInterface * {
            for (QQuickItem *item = inside; item; item = item->parentItem())
                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item); iface && iface->role() == role)
                    return iface;
            return nullptr;
        };
        QAccessibleInterface *snack = barOf(h.find(21), QAccessible::Notification);
        QVERIFY(snack);
        QCOMPARE(snack->text(QAccessible::Name), QStringLiteral("Saved"));
        QAccessibleInterface *banner = barOf(h.find(52), QAccessible::AlertMessage);
        QVERIFY(banner);
        QCOMPARE(banner->text(QAccessible::Name), QStringLiteral("You are offline"));
        // The buttons are found inside, by role and name.
        const auto hasButton = [](QAccessibleInterface *root, const QString &name) {
            QList<QAccessibleInterface *> todo{root};
            while (!todo.isEmpty()) {
                QAccessibleInterface *i = todo.takeFirst();
                if (i->role() == QAccessible::Button && i->text(QAccessible::Name) == name)
                    return true;
                for (int k = 0; k < i->childCount(); ++k)
                    if (QAccessibleInterface *kid = i->child(k))
                        todo.append(kid);
            }
            return false;
        };
        QVERIFY(hasButton(snack, "Undo"));
        QVERIFY(hasButton(banner, "Retry"));
    }

    // A banner needs content and a visible action; it shows at the top, its action sends click,
    // and the backend closes it (dismiss, no echo of "open").
    void banner()
    {
        UiHarness h(QSize(480, 360));
        h.host.recordUpdates = true;
        h.render(page({ctl("Banner", 50, {{"content", ctl("Text", 51, {{"value", "Offline"}})}, {"on_dismiss", true},
                                          {"actions", ValueList{ctl("TextButton", 52, {{"content", "Retry"}, {"on_click", true}})}}}),
                       ctl("Banner", 60, {{"content", "No actions"},
                                          {"actions", ValueList{ctl("TextButton", 61, {{"content", "x"}, {"visible", false}})}}})}));
        patch(h, 60, {{"open", true}});
        QCOMPARE(h.find(60)->errorText(), QStringLiteral("Banner.actions must be provided and at least one action should be visible"));
        patch(h, 50, {{"open", true}});
        QTRY_VERIFY(h.find(52) && h.find(52)->window() && h.find(52)->width() > 0);
        QVERIFY(h.sceneRect(h.find(51)).top() < 40);
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(52)));
        QCOMPARE(names(h.host.events), QStringList{"click"});
        patch(h, 50, {{"open", false}});
        QTRY_VERIFY(!h.find(52) || !h.find(52)->window());
        QCOMPARE(names(h.host.events), (QStringList{"click", "_update _open", "_update _dismissed", "dismiss"}));
    }

    // A bottom sheet rises from the bottom edge, at most 9/16 of the window high unless
    // scrollable; the barrier closes it unless not dismissible; dragged down far enough it closes.
    void bottomSheet_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("drag");
        QTest::newRow("barrier") << true << false;
        QTest::newRow("not dismissible") << false << false;
        QTest::newRow("dragged down") << false << true;
    }
    void bottomSheet()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, drag);
        UiHarness h(QSize(480, 400));
        h.render(page({ctl("BottomSheet", 70, {{"dismissible", dismissible}, {"draggable", drag}, {"on_dismiss", true},
                                               {"show_drag_handle", true},
                                               {"content", ctl("Container", 71, {{"height", 600}, {"bgcolor", "#00ff00"}})}})}));
        openDialog(h, 70, 71);
        const QRectF body = h.sceneRect(h.find(71));
        QVERIFY2(qAbs(body.bottom() - 400) < 1 && body.height() <= 400 * 9 / 16.0, qPrintable(QString::number(body.height())));
        h.host.events.clear();
        if (drag) {
            // By the drag handle above the body.
            const QPoint start(240, int(body.top()) - 24);
            QTest::mousePress(&h.window, Qt::LeftButton, {}, start);
            for (int dy = 15; dy <= 150; dy += 15)
                QTest::mouseMove(&h.window, start + QPoint(0, dy));
            QTest::mouseRelease(&h.window, Qt::LeftButton, {}, start + QPoint(0, 150));
        } else {
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(5, 5));
        }
        const bool closes = dismissible || drag;
        if (!closes) {
            QTest::qWait(300);
            QCOMPARE(shownPopups(h.window).size(), 1);
            QVERIFY(h.host.events.isEmpty());
            return;
        }
        QTRY_COMPARE(shownPopups(h.window).size(), 0);
        QCOMPARE(names(h.host.events), QStringList{"dismiss"});
        QVERIFY(!h.host.controls().get(70)->getBool("open"));
    }

    // "animation_style": the sheet rises and falls with its durations and curves; the fall takes
    // the rise's unless it has its own.
    void bottomSheetAnimationStyle()
    {
        UiHarness h(QSize(480, 400));
        h.render(page({ctl("BottomSheet", 70, {{"animation_style", ValueMap{{"duration", 300}, {"curve", "bounceOut"}}},
                                               {"content", ctl("Text", 71, {{"value", "Sheet"}})}}),
                       ctl("BottomSheet", 80, {{"animation_style", ValueMap{{"curve", "easeIn"}, {"reverse_curve", "linear"},
                                                                              {"reverse_duration", 40}}},
                                               {"content", ctl("Text", 81, {{"value", "Other"}})}})}));
        struct Row { qint64 id, content; QEasingCurve enter, exit; int enterMs, exitMs; };
        const QEasingCurve bounce = *parseCurve(Value("bounceOut"));
        for (const Row &row : {Row{70, 71, bounce, bounce, 300, 300},
                               Row{80, 81, *parseCurve(Value("easeIn")), QEasingCurve(QEasingCurve::Linear), 250, 40}}) {
            openDialog(h, row.id, row.content);
            // The layer's look sits under the sheet's own item.
            std::function<QQuickItem *(QQuickItem *)> look = [&](QQuickItem *it) -> QQuickItem * {
                if (it->property("enterEasing").isValid())
                    return it;
                for (QQuickItem *kid : it->childItems())
                    if (QQuickItem *found = look(kid))
                        return found;
                return nullptr;
            };
            QQuickItem *layer = look(h.find(row.id));
            QVERIFY(layer);
            QCOMPARE(layer->property("enterEasing").value<QEasingCurve>(), row.enter);
            QCOMPARE(layer->property("exitEasing").value<QEasingCurve>(), row.exit);
            QCOMPARE(layer->property("enterMs").toInt(), row.enterMs);
            QCOMPARE(layer->property("exitMs").toInt(), row.exitMs);
            patch(h, row.id, {{"open", false}});
            QTRY_COMPARE(shownPopups(h.window).size(), 0);
        }
    }

    // The iOS-style popup holds an action sheet: its actions and cancel button take real clicks;
    // without content the popup shows its error and opens nothing.
    void cupertinoActionSheet()
    {
        UiHarness h(QSize(480, 400));
        h.render(page({ctl("CupertinoBottomSheet", 80, {{"content", ctl("CupertinoActionSheet", 81, {
                           {"title", "Photo"}, {"message", "Choose a source"},
                           {"actions", ValueList{ctl("CupertinoActionSheetAction", 82, {{"content", "Camera"}, {"on_click", true}}),
                                                 ctl("CupertinoActionSheetAction", 83, {{"content", "Delete"}, {"destructive", true}, {"on_click", true}})}},
                           {"cancel", ctl("CupertinoActionSheetAction", 84, {{"content", "Cancel"}, {"on_click", true}})}})}}),
                       ctl("CupertinoBottomSheet", 90, {})}));
        patch(h, 90, {{"open", true}});
        QCOMPARE(h.find(90)->errorText(), QStringLiteral("CupertinoButtomSheet.content is empty."));
        openDialog(h, 80, 84);
        QCOMPARE(shownPopups(h.window).size(), 1);
        // Camera above Delete above Cancel, all near the bottom edge.
        QVERIFY(h.sceneRect(h.find(82)).bottom() <= h.sceneRect(h.find(83)).top() + 1);
        QVERIFY(h.sceneRect(h.find(83)).bottom() < h.sceneRect(h.find(84)).top());
        QVERIFY(qAbs(h.sceneRect(h.find(84)).bottom() - 392) < 2);
        h.host.events.clear();
        for (qint64 id : {83, 84})
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(id)));
        QCOMPARE(names(h.host.events), (QStringList{"click", "click"}));
        QCOMPARE(h.host.events[0].id, 83);
        QCOMPARE(h.host.events[1].id, 84);
    }
};

QTEST_MAIN(TestUiDialogs)
#include "test_ui_dialogs.moc"
