// Icon buttons, floating action buttons, iOS-style buttons, chips and segmented buttons driven
// with real input: events, write-backs, error views, methods and the adaptive choice.

#include "ui_harness.h"

#include "framework/adaptive.h"
#include "props/icons.h"
#include "props/launch_url.h"
#include "session/vorn_backend.h"

#include <QAccessible>

namespace {

// The pressable surfaces below a widget, in paint order.
QList<QQuickItem *> surfaces(QQuickItem *root)
{
    QList<QQuickItem *> out;
    // isValid holds only when the item has a property with this name. Its value is never looked
    // at; having the property is what marks a surface.
    if (root->property("squareCorners").isValid())
        out.append(root);
    for (QQuickItem *kid : root->childItems())
        out += surfaces(kid);
    return out;
}

// Reduces recorded events to their names so tests can compare the order of events in one line.
QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

// Looks up a name by linear search in the Material icon list and returns the code built from the
// set and the index. It returns -1 when the name is not there.
qint64 materialIcon(const char *name)
{
    const auto icons = materialIcons();
    for (int i = 0; i < int(icons.size()); ++i)
        if (qstrcmp(icons[i].name, name) == 0)
            return iconCode(kMaterialIconSet, i);
    return -1;
}

// The column always takes id 1, so the tests give their own controls ids from 2 up.
ValueMap column(const ValueList &controls) { return ctl("Column", 1, {{"controls", controls}}); }

// Calls a method with no arguments and waits for the answer callback. It returns the error text,
// or an empty string on success.
QString invoke(const ControlPtr &control, const QString &method)
{
    std::optional<QString> error;
    bool done = false;
    control->invokeMethod(method, {}, [&](Value, std::optional<QString> e) {
        error = e;
        done = true;
    });
    // QTRY_VERIFY returns from the function on failure, so it is wrapped in a void lambda because
    // invoke itself returns a QString.
    [&] { QTRY_VERIFY(done); }();
    return error.value_or(QString());
}

} // namespace

class TestUiButtons : public QObject {
    Q_OBJECT

    QPoint centre(UiHarness &h, QQuickItem *item) { return h.sceneRect(item).center().toPoint(); }

private slots:
    // Pointer and keys press an icon button; the url opens before "click"; a disabled one sends
    // nothing; "focus" focuses it and other methods fail with the type's text.
    void iconButton()
    {
        QList<QUrl> opened;
        setUrlOpener([&](const UrlLaunchRequest &r) {
            opened.append(r.url);
            return true;
        });
        UiHarness h;
        const qint64 add = materialIcon("add");
        h.render(column({ctl("IconButton", 2, {{"icon", add}, {"on_click", true}, {"on_focus", true}, {"url", "https://example.org/"}}),
                         ctl("FilledIconButton", 3, {{"icon", add}, {"disabled", true}, {"on_click", true}, {"on_hover", true}}),
                         ctl("OutlinedIconButton", 4, {})}));
        // The first surface is the pressable part of control 2.
        QQuickItem *button = surfaces(h.find(2)).value(0);
        QVERIFY(button);
        QCOMPARE(h.sceneRect(h.find(2)).size(), QSizeF(40, 40));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, button));
        // One click on an unfocused button sends "focus" before "click", and the url has already
        // been opened by the time "click" is checked.
        QCOMPARE(names(h.host.events), (QStringList{"focus", "click"}));
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://example.org/")}));
        // The button keeps focus after the click, so Return and Space each send one more "click"
        // with no further "focus".
        QTest::keyClick(&h.window, Qt::Key_Return);
        QTest::keyClick(&h.window, Qt::Key_Space);
        QCOMPARE(names(h.host.events), (QStringList{"focus", "click", "click", "click"}));

        h.host.events.clear();
        QQuickItem *disabled = surfaces(h.find(3)).value(0);
        // The mouse is moved first so that hover would have fired; the disabled button still sends
        // nothing, despite on_hover and on_click.
        QTest::mouseMove(&h.window, centre(h, disabled));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, disabled));
        QVERIFY(h.host.events.isEmpty());

        // With neither icon nor content, the view shows this error text in place of the button.
        QCOMPARE(h.find(4)->errorText(), QStringLiteral("IconButton must have either icon or a visible content specified."));
        QCOMPARE(invoke(h.host.controls().get(2), "blink"), QStringLiteral("Unknown IconButton method: blink"));
        // Focus is cleared first, so the check below shows the effect of the "focus" method
        // itself.
        button->setFocus(false);
        QCOMPARE(invoke(h.host.controls().get(2), "focus"), QString());
        QVERIFY(button->hasActiveFocus());
        setUrlOpener({});
    }

    // A toggle icon button shows "selected_icon" while selected and reads as checked.
    void toggleIconButton()
    {
        UiHarness h;
        h.render(column({ctl("IconButton", 2, {{"icon", materialIcon("favorite_border")},
                                               {"selected_icon", materialIcon("favorite")},
                                               {"selected", true}})}));
        QQuickItem *button = surfaces(h.find(2)).value(0);
        // "selected" switches the surface on.
        QVERIFY(button->property("on").toBool());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface->state().checkable);
        QVERIFY(iface->state().checked);
        // The accessible name is the "icon" name with the underscore turned into a space, even
        // though "selected_icon" is what shows.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("favorite border"));
    }

    // Regular, small and extended floating action buttons; nothing to show is an error.
    void floatingActionButton_data()
    {
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<QSizeF>("size");
        const qint64 add = materialIcon("add");
        // A width of -1 in the size column means only the height is checked and the width must
        // exceed 100, as for an extended button.
        QTest::newRow("regular") << ValueMap{{"icon", add}} << QSizeF(56, 56);
        QTest::newRow("mini") << ValueMap{{"icon", add}, {"mini", true}} << QSizeF(40, 40);
        // mini is overridden by content: the button becomes extended at full height.
        QTest::newRow("mini with a label is extended") << ValueMap{{"icon", add}, {"content", "Compose"}, {"mini", true}}
                                                        << QSizeF(-1, 56);
    }
    void floatingActionButton()
    {
        QFETCH(ValueMap, props);
        QFETCH(QSizeF, size);
        UiHarness h;
        ValueMap fab = ctl("FloatingActionButton", 2, {{"on_click", true}, {"on_focus", true}});
        // The row's props are laid over the base map, which supplies on_click and on_focus.
        for (const auto &[k, v] : props)
            fab.insert(k, v);
        h.render(column({fab}));
        const QRectF r = h.sceneRect(h.find(2));
        if (size.width() > 0)
            QCOMPARE(r.size(), size);
        else
            QVERIFY(r.width() > 100 && r.height() == size.height());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, r.center().toPoint());
        QCOMPARE(names(h.host.events), (QStringList{"click"})); // no focus events

        // A separate harness with no icon and no content, for the error text.
        UiHarness empty;
        empty.render(column({ctl("FloatingActionButton", 2, {})}));
        QCOMPARE(empty.find(2)->errorText(),
                 QStringLiteral("FloatingActionButton has nothing to display. Provide at minimum one of these: icon, content"));
    }

    // The iOS-style button: sizes, press, method texts.
    void cupertinoButton()
    {
        UiHarness h;
        h.render(column({ctl("CupertinoFilledButton", 2, {{"content", "Go"}, {"on_click", true}}),
                         ctl("CupertinoButton", 3, {{"content", "Small"}, {"size", "small"}})}));
        // The filled button uses the default height, 44. The "small" size gives 28.
        QCOMPARE(h.sceneRect(h.find(2)).height(), 44.0);
        QCOMPARE(h.sceneRect(h.find(3)).height(), 28.0);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(2)));
        QCOMPARE(names(h.host.events), (QStringList{"click"}));
        // Method errors name CupertinoButton even for the filled variant.
        QCOMPARE(invoke(h.host.controls().get(2), "blink"), QStringLiteral("Unknown CupertinoButton method: blink"));
    }

    // A filter chip writes "selected" back and sends "select"; an assist chip sends "click"; the
    // delete icon sends "delete"; bad combinations are error views.
    void chips()
    {
        UiHarness h;
        // Records property write-backs as "_update" events, so their order against "select" can be
        // checked.
        h.host.recordUpdates = true;
        h.render(column({ctl("Chip", 2, {{"label", "Filter"}, {"on_select", true}}),
                         ctl("Chip", 3, {{"label", "Assist"}, {"on_click", true}}),
                         ctl("Chip", 4, {{"label", "Input"}, {"on_delete", true}}),
                         ctl("Chip", 5, {{"label", "Both"}, {"on_click", true}, {"on_select", true}}),
                         ctl("Chip", 6, {{"on_click", true}})}));
        QQuickItem *filter = surfaces(h.find(2)).value(0);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, filter));
        // The write-back of "selected" arrives before the "select" event, and "select" carries the
        // new value.
        QCOMPARE(names(h.host.events), (QStringList{"_update", "select"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"selected", true}}));
        QCOMPARE(h.host.events[1].data, Value(true));
        QVERIFY(filter->property("on").toBool());

        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(3)));
        const QList<QQuickItem *> input = surfaces(h.find(4));
        // The input chip has two surfaces: the chip and its delete icon. Clicking the icon sends
        // only "delete".
        QCOMPARE(input.size(), 2);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, input[1]));
        QCOMPARE(names(h.host.events), (QStringList{"click", "delete"}));

        // on_select and on_click together are rejected.
        QCOMPARE(h.find(5)->errorText(), QStringLiteral("Chip cannot have both on_select and on_click events specified"));
        // A chip without a label is rejected.
        QCOMPARE(h.find(6)->errorText(), QStringLiteral("Chip.label must be provided and visible"));
    }

    // Choosing segments writes the selected list back and sends it with "change".
    void segmentedButton_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<ValueList>("expected");
        // In single mode only "c" remains. In multi mode "c" is added to the first segment.
        QTest::newRow("single") << false << ValueList{"c"};
        QTest::newRow("multi") << true << ValueList{"1", "c"};
    }
    void segmentedButton()
    {
        QFETCH(bool, multi);
        QFETCH(ValueList, expected);
        UiHarness h;
        h.host.recordUpdates = true;
        // "selected" starts as the integer 1 while the segment's value is the string "1". The
        // first segment still reads as selected, and the write-back carries the string.
        h.render(column({ctl("SegmentedButton", 2, {{"selected", ValueList{1}}, {"allow_multiple_selection", multi},
                                                    {"on_change", true},
                                                    {"segments", ValueList{ctl("Segment", 3, {{"value", "1"}, {"label", "One"}}),
                                                                           ctl("Segment", 4, {{"value", "b"}, {"label", "Two"}, {"disabled", true}}),
                                                                           ctl("Segment", 5, {{"value", "c"}, {"label", "Three"}})}}})}));
        const QList<QQuickItem *> segs = surfaces(h.find(2));
        QCOMPARE(segs.size(), 3);
        QVERIFY(segs[0]->property("on").toBool());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, segs[1])); // disabled: nothing
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, segs[2]));
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"selected", expected}}));
        QCOMPARE(h.host.events[1].data, Value(expected));
        // Surfaces are looked up again after the click, and the third segment is now on.
        QCOMPARE(surfaces(h.find(2))[2]->property("on").toBool(), true);
        // The first segment stays on only when several selections are allowed.
        QCOMPARE(surfaces(h.find(2))[0]->property("on").toBool(), multi);
    }

    void segmentedButtonChecks_data()
    {
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<QString>("error");
        const ValueList two{ctl("Segment", 3, {{"value", "a"}}), ctl("Segment", 4, {{"value", "b"}})};
        QTest::newRow("no segments") << ValueMap{{"segments", ValueList{}}}
                                     << "SegmentedButton.segments must be contain at least one visible segment";
        QTest::newRow("empty") << ValueMap{{"segments", two}, {"selected", ValueList{}}}
                               << "SegmentedButton.selected must contain at least one value because allow_empty_selection=False";
        QTest::newRow("two in single") << ValueMap{{"segments", two}, {"selected", ValueList{"a", "b"}}}
                                       << "SegmentedButton.selected must contain exactly one value because allow_multiple_selection=False";
        QTest::newRow("too many") << ValueMap{{"segments", two}, {"selected", ValueList{"a", "b", "c"}},
                                              {"allow_multiple_selection", true}}
                                  << "The length of SegmentedButton.selected must be less than or equal to the number of visible segments";
        // With empty selection allowed and no "selected" given, the view shows no error, which
        // reads as an empty string.
        QTest::newRow("empty allowed") << ValueMap{{"segments", two}, {"allow_empty_selection", true}} << "";
    }
    void segmentedButtonChecks()
    {
        QFETCH(ValueMap, props);
        QFETCH(QString, error);
        UiHarness h;
        // Control id 2 with no props; the row's props are then laid over it.
        ValueMap seg = ctl("SegmentedButton", 2);
        for (const auto &[k, v] : props)
            seg.insert(k, v);
        h.render(column({seg}));
        QCOMPARE(h.find(2)->errorText(), error);
    }

    // On an iOS page with "adaptive", buttons and icon buttons are iOS-style buttons.
    void adaptive()
    {
        VornBackendOptions options;
        VornBackend backend(std::move(options));
        // Sets the page platform to "macos" so that adaptive controls pick the iOS-style view.
        backend.page()->update({{"platform", "macos"}}, true);
        UiHarness h;
        h.context->backend = &backend;
        // IconButton takes "adaptive" from the column, while the OutlinedButton opts out with its
        // own false.
        h.render(ctl("Column", 1, {{"adaptive", true}, {"controls", ValueList{
            ctl("FilledButton", 2, {{"content", "OK"}, {"on_click", true}}),
            ctl("IconButton", 3, {{"icon", materialIcon("add")}}),
            ctl("OutlinedButton", 4, {{"content", "Plain"}, {"adaptive", false}})}}}));
        for (auto [id, cupertino] : {std::pair{2, true}, {3, true}, {4, false}}) {
            // Each view must be an adaptive view, and isCupertino reports which style it chose.
            auto *view = dynamic_cast<AdaptiveControlView *>(h.find(id)->view());
            QVERIFY(view);
            QCOMPARE(view->isCupertino(), cupertino);
        }
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre(h, h.find(2)));
        QCOMPARE(names(h.host.events), (QStringList{"click"}));
        // The adaptive FilledButton answers method calls as a CupertinoButton.
        QCOMPARE(invoke(h.host.controls().get(2), "blink"), QStringLiteral("Unknown CupertinoButton method: blink"));
        h.context->backend = nullptr;
    }
};

// Creates the application object that the harness windows need.
QTEST_MAIN(TestUiButtons)
#include "test_ui_buttons.moc"
