// Check boxes, radios, switches and sliders driven with real input on the window: what they
// write back and send, in order; the list-tile path; accessibility; the adaptive choice.

#include "ui_harness.h"

#include "extensions/vorn_extension.h"
#include "framework/accessibility.h"
#include "framework/adaptive.h"
#include "framework/list_tile_clicks.h"
#include "layout/box_layouts.h"
#include "session/vorn_backend.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

// A stand-in for the list tile: provides the click scope while "toggle_inputs" is true and not
// disabled, and shows its "content".
class TileStandIn : public VornExtension {
public:
    struct View : ItemControlView<BoxLayout> {
        // The click scope is provided on the widget in the constructor, before build, so the
        // toggles built inside the content can find it.
        explicit View(ControlWidget *w) : ItemControlView(w) { clicks = ListTileClicks::provide(w); }
        void build() override
        {
            // The scope is set active again on every build. Updating "toggle_inputs" to false and
            // rebuilding therefore turns it off, and a disabled tile never activates it.
            clicks->setActive(control()->getBool("toggle_inputs") && !control()->disabled());
            m_item->setChild(buildWidget("content"));
        }
        // This is the scope returned by provide. listTileClicks reads it to compare with what the
        // toggles find, and to click it.
        ListTileClicks *clicks;
    };
    std::unique_ptr<ControlView> createWidget(const std::optional<ControlKey> &, ControlWidget *w) override
    {
        // Only a "ListTile" gets this view. For any other type the extension returns nullptr, and
        // the control is built another way.
        return w->control()->type() == QLatin1String("ListTile") ? std::make_unique<View>(w) : nullptr;
    }
    std::unique_ptr<VornService> createService(const ControlPtr &) override { return nullptr; }
};

// The toggle looks carry "overlayColors", so a pre-order search from a control's widget returns
// its look, or nullptr when there is none.
QQuickItem *findLook(QQuickItem *root)
{
    if (root->property("overlayColors").isValid())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = findLook(kid))
            return found;
    return nullptr;
}

// This gives the centre of the item's scene rectangle, rounded to whole pixels for the QTest mouse
// functions.
QPoint centreOf(UiHarness &h, QQuickItem *item) { return h.sceneRect(item).center().toPoint(); }

QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

// The column always has id 1, so controls given to it take ids from 2, and
// h.control->children("controls")[i] is the i-th of them.
ValueMap column(const ValueList &controls) { return ctl("Column", 1, {{"controls", controls}}); }

} // namespace

// Each slot builds its own harness; input goes through the window, as a user's would, and the
// recorded events are compared in order.
class TestUiToggles : public QObject {
    Q_OBJECT

    // Renders the tree, records write-backs, and returns the look of the control with the id.
    QQuickItem *show(UiHarness &h, const ValueMap &tree, qint64 id)
    {
        // With write-backs recorded, each property change appears as an "_update" event, before
        // the event the control sends itself.
        h.host.recordUpdates = true;
        h.render(tree);
        ControlWidget *w = h.find(id);
        return w ? findLook(w) : nullptr;
    }

private slots:
    // Accessibility is switched on once, before any test, so the accessibility test can get
    // interfaces for the real items.
    void initTestCase() { QAccessible::setActive(true); }

    // Clicks on the box run the cycle of the check box; each writes back, then sends "change".
    void checkboxCycle_data()
    {
        QTest::addColumn<bool>("tristate");
        QTest::addColumn<Value>("start");
        QTest::addColumn<ValueList>("expected");
        // A two-state box starting with no value alternates: true, false, true.
        QTest::newRow("two-state") << false << Value() << ValueList{true, false, true};
        // A tristate box cycles false, true, none. Starting from none, three clicks return to
        // none.
        QTest::newRow("tristate from none") << true << Value() << ValueList{false, true, Value()};
        // From true, the same cycle gives none, then false, then true.
        QTest::newRow("tristate from true") << true << Value(true) << ValueList{Value(), false, true};
    }
    void checkboxCycle()
    {
        QFETCH(bool, tristate);
        QFETCH(Value, start);
        QFETCH(ValueList, expected);
        UiHarness h;
        QQuickItem *box = show(h, column({ctl("Checkbox", 2, {{"value", start}, {"tristate", tristate}, {"on_change", true}})}), 2);
        QVERIFY(box);
        // The box shows the mixed state at the start only when it is tristate and has no value.
        QCOMPARE(box->property("mixed").toBool(), tristate && start.isNil());
        for (const Value &v : expected) {
            h.host.events.clear();
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, centreOf(h, box));
            QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
            QCOMPARE(h.host.events[0].data, Value(ValueMap{{"value", v}}));
            QCOMPARE(h.host.events[1].data, v);
            // Each click also changes the value stored on the control, not only the look and the
            // events.
            QCOMPARE(h.control->children("controls")[0]->get("value"), v);
            QCOMPARE(box->property("on").toBool(), v == Value(true));
            QCOMPARE(box->property("mixed").toBool(), v.isNil());
        }
    }

    // The label takes taps too; a disabled check box sends and changes nothing, by pointer, by
    // key or by its label.
    void labelAndDisabled()
    {
        UiHarness h;
        QQuickItem *box = show(h, column({ctl("Checkbox", 2, {{"label", "Agree"}, {"on_change", true}, {"on_focus", true}}),
                                          ctl("Checkbox", 3, {{"label", "Off"}, {"disabled", true}, {"on_change", true},
                                                              {"on_focus", true}})}), 2);
        QQuickItem *label = h.find(2)->findChildren<QQuickItem *>().last();
        ControlWidget *row = h.find(2);
        // A point right of the box, on the label.
        const QRectF r = h.sceneRect(row);
        // 60 px in from the row's left edge, on its vertical centre, lies on the label, yet the
        // box toggles.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(r.left() + 60), int(r.center().y())));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QVERIFY(box->property("on").toBool());
        Q_UNUSED(label);

        h.host.events.clear();
        QQuickItem *off = findLook(h.find(3));
        const QRectF r3 = h.sceneRect(h.find(3));
        // A disabled box is tried three ways: a click on the box, a click on its label, and Space
        // after tab focus. None of them may send, focus included.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centreOf(h, off));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(r3.left() + 60), int(r3.center().y())));
        off->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&h.window, Qt::Key_Space);
        QVERIFY(h.host.events.isEmpty());
        // The stored value is still none after all three tries.
        QCOMPARE(h.control->children("controls")[1]->get("value"), Value());
        QVERIFY(!off->property("on").toBool());
    }

    // Space and Enter toggle the focused toggle; keyboard focus shows the ring, focus is reported.
    void keyboard()
    {
        UiHarness h;
        QQuickItem *sw = show(h, column({ctl("Switch", 2, {{"on_change", true}, {"on_focus", true}, {"on_blur", true}})}), 2);
        // The focus ring stays off until focus arrives by keyboard.
        QVERIFY(!sw->property("visualFocus").toBool());
        // Tab focus lights the ring. It also sends "focus", which is why "focus" comes first in
        // the event list.
        sw->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(sw->property("visualFocus").toBool());
        QTest::keyClick(&h.window, Qt::Key_Space);
        QTest::keyClick(&h.window, Qt::Key_Return);
        // Each key sends one "_update" and "change" pair. There is no "blur", because focus never
        // leaves the switch.
        QCOMPARE(names(h.host.events), (QStringList{"focus", "_update", "change", "_update", "change"}));
        // Space turns the switch on (true) and Return turns it back off (false).
        QCOMPARE(h.host.events[2].data, Value(true));
        QCOMPARE(h.host.events[4].data, Value(false));
    }

    // The Material switch reports the new value, the iOS-style one no data.
    void switchData_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Value>("data");
        QTest::newRow("material") << "Switch" << Value(true);
        QTest::newRow("ios") << "CupertinoSwitch" << Value();
    }
    void switchData()
    {
        QFETCH(QString, type);
        QFETCH(Value, data);
        UiHarness h;
        // The Latin-1 bytes are held in a local, so the pointer passed to ctl stays valid for the
        // call.
        const QByteArray t = type.toLatin1();
        QQuickItem *sw = show(h, column({ctl(t.constData(), 2, {{"on_change", true}})}), 2);
        // Only the "Cupertino" type reports the iOS-style look.
        QCOMPARE(sw->property("cupertino").toBool(), type.startsWith("Cupertino"));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centreOf(h, sw));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        // Both kinds write back the new value true; they differ only in the data of "change".
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"value", true}}));
        QCOMPARE(h.host.events[1].data, data);
    }

    // A radio asks its group: the group writes back and sends "change"; a toggleable radio
    // tapped while selected clears the group; a radio without a group is an error.
    void radioGroup()
    {
        UiHarness h;
        h.host.recordUpdates = true;
        // The group's value "a" selects Radio 3. Radio 3 is toggleable; Radio 4 is iOS-style with
        // value "b".
        h.render(ctl("RadioGroup", 1, {{"value", "a"}, {"on_change", true},
                                       {"content", ctl("Column", 2, {{"controls", ValueList{
                                           ctl("Radio", 3, {{"value", "a"}, {"label", "A"}, {"toggleable", true}}),
                                           ctl("CupertinoRadio", 4, {{"value", "b"}})}}})}}));
        QQuickItem *a = findLook(h.find(3));
        QQuickItem *b = findLook(h.find(4));
        QVERIFY(a->property("on").toBool());
        QVERIFY(!b->property("on").toBool());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centreOf(h, b));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        // The write-back goes to the group (id 1), not to the radio that was clicked.
        QCOMPARE(h.host.events[0].id, 1);
        QCOMPARE(h.host.events[1].data, Value("b"));
        QVERIFY(!a->property("on").toBool());
        QVERIFY(b->property("on").toBool());

        h.host.events.clear();
        // The first click selects "a"; the second, on "a" while it is selected, clears the group
        // because that radio is toggleable.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centreOf(h, a));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centreOf(h, a));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change", "_update", "change"}));
        QCOMPARE(h.host.events[1].data, Value("a"));
        QCOMPARE(h.host.events[3].data, Value());
        // The group's own value is now none, matching the last "change".
        QCOMPARE(h.control->get("value"), Value());

        UiHarness lone;
        lone.render(column({ctl("Radio", 2, {{"value", "x"}})}));
        // A radio with no enclosing group becomes an error view with this text.
        QCOMPARE(lone.find(2)->errorText(), QStringLiteral("Radio must be enclosed within RadioGroup"));
    }

    // Keys move the slider by a division (Home/End to the ends); a drag snaps to divisions and
    // sends change_start, change..., change_end.
    void sliderKeysAndDrag()
    {
        UiHarness h(QSize(440, 200));
        // A range of 0 to 10 in 5 divisions gives a step of 2, so one Right key moves 4 to 6.
        QQuickItem *slider = show(h, column({ctl("Slider", 2, {{"min", 0}, {"max", 10}, {"divisions", 5}, {"value", 4},
                                                               {"on_change", true}, {"on_change_start", true},
                                                               {"on_change_end", true}})}), 2);
        QCOMPARE(slider->property("value").toDouble(), 4.0);
        slider->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&h.window, Qt::Key_Right);
        // One key press gives a whole gesture: start, write-back, change, end.
        QCOMPARE(names(h.host.events), (QStringList{"change_start", "_update", "change", "change_end"}));
        QCOMPARE(h.host.events[2].data, Value(6.0));
        // "change_end" also carries the new value, 6.
        QCOMPARE(h.host.events[3].data, Value(6.0));
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_End);
        QCOMPARE(h.host.events[2].data, Value(10.0));
        QTest::keyClick(&h.window, Qt::Key_Home);
        // Home moves to the minimum, 0, and the control's stored value follows.
        QCOMPARE(h.control->children("controls")[0]->get("value"), Value(0.0));

        h.host.events.clear();
        const QRectF r = h.sceneRect(slider);
        // The drag uses the slider's rectangle shrunk by 20 px on each side, and moves to 20%, 35%
        // and 47% of that width.
        const qreal left = r.left() + 20, width = r.width() - 40;
        const int y = int(r.center().y());
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(int(left), y));
        for (qreal f : {0.2, 0.35, 0.47})
            QTest::mouseMove(&h.window, QPoint(int(left + f * width), y));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(int(left + 0.47 * width), y));
        const QStringList seen = names(h.host.events);
        QVERIFY2(seen.first() == "change_start" && seen.last() == "change_end", qPrintable(seen.join(',')));
        QVERIFY(seen.contains("change"));
        for (const RecordedEvent &e : std::as_const(h.host.events)) {
            if (e.name == QLatin1String("change"))
                QCOMPARE(std::fmod(e.data.toDouble(), 2.0), 0.0); // a division: 0, 2, 4, ...
        }
        // The release at 47% is 4.7 on the 0 to 10 scale. The nearest division is 4, so the last
        // event, "change_end", carries 4.0 and the write-back stores 4.
        QCOMPARE(h.host.events.last().data, Value(4.0));
        QCOMPARE(h.control->children("controls")[0]->get("value"), Value(4.0));
    }

    // The shown value is clamped; the property is left alone; the label formats the value.
    void sliderClampAndLabel()
    {
        UiHarness h;
        QQuickItem *slider = show(h, column({ctl("Slider", 2, {{"value", 5}, {"label", "Volume {value}"}, {"round", 1}}),
                                             ctl("Slider", 3, {{"value", 0.37}, {"label", "Volume {value}"}})}), 2);
        // Slider 2 is shown at 1.0, the range's upper end here, while its "value" property keeps
        // 5.
        QCOMPARE(slider->property("value").toDouble(), 1.0);
        // With "round" set to 1, the label shows the shown value with one decimal, replacing
        // "{value}".
        QCOMPARE(slider->property("bubbleText").toString(), QStringLiteral("Volume 1.0"));
        QCOMPARE(h.control->children("controls")[0]->get("value"), Value(5));
        // Without "round", 0.37 is shown as "0", with no decimals.
        QCOMPARE(findLook(h.find(3))->property("bubbleText").toString(), QStringLiteral("Volume 0"));
    }

    // The range slider writes both ends back and sends its events without data.
    void rangeSlider()
    {
        UiHarness h(QSize(440, 200));
        // Ten divisions between 0.2 and 0.8 on this slider make one key step 0.1, so Right moves
        // the focused start thumb from 0.2 to 0.3.
        QQuickItem *range = show(h, column({ctl("RangeSlider", 2, {{"start_value", 0.2}, {"end_value", 0.8}, {"divisions", 10},
                                                                   {"on_change", true}, {"on_change_start", true},
                                                                   {"on_change_end", true}})}), 2);
        range->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&h.window, Qt::Key_Right);
        QCOMPARE(names(h.host.events), (QStringList{"change_start", "_update", "change", "change_end"}));
        // The single write-back holds both ends, so the end value 0.8 is written again unchanged.
        const ValueMap written = h.host.events[1].data.map();
        QCOMPARE(written.value("start_value").toDouble(), 0.3);
        QCOMPARE(written.value("end_value").toDouble(), 0.8);
        // Every event apart from "_update" carries no data.
        for (const RecordedEvent &e : std::as_const(h.host.events))
            QVERIFY(e.data.isNil() || e.name == QLatin1String("_update"));
    }

    // A tile click toggles the enabled toggles inside; a disabled one stays as it is, and an
    // inactive tile sends nothing.
    void listTileClicks()
    {
        UiHarness h;
        h.context->extensions.prepend(std::make_shared<TileStandIn>());
        h.host.recordUpdates = true;
        ValueMap tile = ctl("ListTile", 1, {{"toggle_inputs", true}, {"content", ctl("Row", 2, {{"controls", ValueList{
            ctl("Checkbox", 3, {{"on_change", true}}),
            ctl("Switch", 4, {{"value", true}, {"on_change", true}}),
            ctl("Checkbox", 5, {{"disabled", true}, {"on_change", true}})}}})}});
        h.render(tile);
        auto *scope = static_cast<TileStandIn::View *>(h.widget->view())->clicks;
        // A toggle inside the tile finds the tile's scope, which is how the click reaches it.
        QCOMPARE(ListTileClicks::of(h.find(3)), scope);
        // One click on the scope toggles both enabled toggles: checkbox 3 from none to true, and
        // switch 4 from true to false. Disabled checkbox 5 is skipped, so two pairs of events are
        // sent.
        scope->click();
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change", "_update", "change"}));
        QCOMPARE(h.host.controls().get(3)->get("value"), Value(true));
        QCOMPARE(h.host.controls().get(4)->get("value"), Value(false));
        QCOMPARE(h.host.controls().get(5)->get("value"), Value());

        h.host.events.clear();
        // The update rebuilds the tile. build() then sets the scope inactive, so the next click
        // reaches no toggle.
        h.control->update({{"toggle_inputs", false}}, true);
        scope->click();
        QVERIFY(h.host.events.isEmpty());
    }

    // "width" and "height" stretch the toggle with its label; a radio keeps the wrapper's size.
    void sizeOverride()
    {
        UiHarness h;
        show(h, column({ctl("Checkbox", 2, {{"width", 80}, {"height", 20}}), ctl("Switch", 3, {{"height", 60}}),
                        ctl("CupertinoSwitch", 4, {{"width", 100}})}), 2);
        // The checkbox's wrapper takes the given 80 x 20.
        QCOMPARE(h.sceneRect(h.find(2)).size(), QSizeF(80, 20));
        QQuickItem *box = findLook(h.find(2));
        QCOMPARE(h.sceneRect(box).size(), QSizeF(80, 20)); // the 40 x 40 look, stretched
        // A switch given only a height of 60 comes out 60 by 60, and its look is stretched to that
        // height.
        QCOMPARE(h.sceneRect(h.find(3)).size(), QSizeF(60, 60));
        QCOMPARE(h.sceneRect(findLook(h.find(3))).height(), 60.0);
        QCOMPARE(h.sceneRect(h.find(4)).width(), 100.0); // the wrapper's fixed width
        QCOMPARE(h.sceneRect(findLook(h.find(4))).width(), 51.0); // not stretched
    }

    // What a screen reader sees and can do, through Qt's accessibility on the real items.
    void accessibility()
    {
        UiHarness h;
        QQuickItem *box = show(h, column({ctl("Checkbox", 2, {{"label", "Agree"}, {"tristate", true}, {"on_change", true}}),
                                          ctl("Slider", 3, {{"value", 0.5}, {"label", "Level"}}),
                                          ctl("Radio", 4, {{"value", "x"}})}), 2);
        // The interface is queried on the look item itself, the item the screen reader sees.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Agree"));
        QVERIFY(iface->state().checkable);
        // The box is tristate with no value, so it reports mixed.
        QVERIFY(iface->state().checkStateMixed);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The toggle action goes the same way as a click: write-back, then "change". From none,
        // the cycle gives false, so the box is neither mixed nor checked.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QVERIFY(!iface->state().checkStateMixed);
        QVERIFY(!iface->state().checked);
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(iface->state().checked);

        QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(findLook(h.find(3)));
        QCOMPARE(slider->role(), QAccessible::Slider);
        QVERIFY(slider->valueInterface());
        QCOMPARE(slider->valueInterface()->currentValue().toDouble(), 0.5);
        // Without divisions, one increase moves 0.5 to 0.55, a step of 0.05, and the new value is
        // written back to the control.
        slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(h.host.controls().get(3)->get("value"), Value(0.55));

        // A radio outside a group is the error view; inside one it reads as a radio.
        UiHarness g;
        // Inside a group whose value matches, the radio reads as a checked radio button named by
        // its label.
        QQuickItem *radio = show(g, ctl("RadioGroup", 1, {{"value", "x"}, {"content", ctl("Radio", 2, {{"value", "x"}, {"label", "X"}})}}), 2);
        QAccessibleInterface *r = QAccessible::queryAccessibleInterface(radio);
        QCOMPARE(r->role(), QAccessible::RadioButton);
        QCOMPARE(r->text(QAccessible::Name), QStringLiteral("X"));
        QVERIFY(r->state().checked);
    }

    // On an iOS or macOS page an adaptive toggle takes its iOS-style look, and switches back when
    // the platform changes.
    void adaptive()
    {
        VornBackendOptions options;
        VornBackend backend(std::move(options));
        // The page's platform is set to "ios" before rendering, so the adaptive switch is built
        // with the iOS-style look from the start.
        backend.page()->update({{"platform", "ios"}}, true);
        UiHarness h;
        h.context->backend = &backend;
        h.render(column({ctl("Switch", 2, {{"adaptive", true}}), ctl("Checkbox", 3, {})}));
        QVERIFY(findLook(h.find(2))->property("cupertino").toBool());
        // A checkbox without "adaptive" keeps its Material look on the same page.
        QVERIFY(!findLook(h.find(3))->property("cupertino").toBool());
        backend.page()->update({{"platform", "windows"}}, true);
        // A change of platform reaches the view later, hence the polling check.
        QTRY_VERIFY(!findLook(h.find(2))->property("cupertino").toBool());
        // The harness's pointer to the local session is cleared before the harness is destroyed.
        h.context->backend = nullptr;
    }
};

// QTEST_MAIN supplies the application and runs the slots in declaration order, initTestCase first.
QTEST_MAIN(TestUiToggles)
#include "test_ui_toggles.moc"
