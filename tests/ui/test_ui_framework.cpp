// The control framework: the factory table, the wrapper (keys, errors, decorations, themes)
// and reconciliation of child items across patches.

#include "ui_harness.h"

#include "painting/box_decoration_item.h"
#include <QAccessible>

#include "framework/control_widget.h"
#include "layout/flex_layout.h"
#include "props/icons.h"
#include "props/launch_url.h"
#include "root/vorn_app.h"
#include "extensions/vorn_core_extension.h"
#include "root/debouncer.h"
#include "framework/error_control.h"
#include "models/control_build.h"

#include <QScopeGuard>
#include <QSet>
#include <QSGRendererInterface>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

// Registers Value and ValueMap with Qt's meta-type system, so the data-driven tests below can use
// them in QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(ValueMap)

namespace {

// An app extension that draws every "Text" as an empty box and knows nothing else.
class TextOverride : public VornExtension {
public:
    // A view whose build adds nothing, so a Text handed to it lays out as an empty LayoutItem with
    // no visual.
    struct View : ItemControlView<LayoutItem> {
        using ItemControlView::ItemControlView;
        // Left empty on purpose: the view has no children and no visual, and
        // appExtensionsComeFirst only checks that this view type was chosen.
        void build() override {}
    };
    // Called once for each widget the framework asks this extension about. Each call is counted in
    // asked, and only "Text" gets a view. Returning nullptr for any other type lets the Column in
    // appExtensionsComeFirst still build without an error.
    std::unique_ptr<ControlView> createWidget(const std::optional<ControlKey> &, ControlWidget *w) override
    {
        ++asked;
        return w->control()->type() == QLatin1String("Text") ? std::make_unique<View>(w) : nullptr;
    }
    // This extension supplies no services; only its widget and icon answers are used.
    std::unique_ptr<VornService> createService(const ControlPtr &) override { return nullptr; }
    // Redraws the first Material icon with a glyph of its own.
    std::optional<IconGlyph> createIconData(qint64 code) override
    {
        // Only index 0 of the Material set is answered. Every other code returns nullopt, so the
        // next resolver in the list gets it, as iconsResolveThroughExtensionsInOrder checks with
        // index 1.
        if (code == iconCode(kMaterialIconSet, 0))
            return IconGlyph{"own", U'\uE000', quint8(IconFont::Cupertino), false};
        return std::nullopt;
    }
    // How many times createWidget has run. It is public so the test can read it after rendering.
    int asked = 0;
};

// Returns the ids of a widget's laid-out children, in layout order. The static_cast assumes every
// layout child is a ControlWidget, which holds for the Column children used in reconciliation.
QList<qint64> childIds(ControlWidget *w)
{
    QList<qint64> ids;
    for (LayoutItem *item : w->contentItem()->layoutChildren())
        ids.append(static_cast<ControlWidget *>(item)->control()->id());
    return ids;
}

} // namespace

// Each private slot is run by QTest as one test case. A slot with a _data twin runs once per row
// that the twin adds.
class TestUiFramework : public QObject {
    Q_OBJECT
private slots:
    // Pins the shape of the control catalogue: how many names and implementations it has, its
    // first and last entries, some name-to-implementation mappings, the service count, and which
    // controls must have a factory.
    void factoryTable()
    {
        const auto &types = VornCoreExtension::controlTypes();
        // The counts are exact, so adding or removing a catalogue entry must update them here.
        QCOMPARE(types.size(), 122);
        QSet<QString> names, impls;
        for (const auto &t : types) {
            names.insert(t.name);
            impls.insert(t.implementation);
        }
        // The names set has as many entries as the list, which shows that no name appears twice.
        QCOMPARE(names.size(), 122);
        // 122 names over 106 distinct implementations means 16 names reuse an implementation
        // already counted, for example FilledTonalButton sharing Button's.
        QCOMPARE(impls.size(), 106);
        // The check relies on the order of controlTypes(): adding an entry before the first or
        // after the last changes these names.
        QCOMPARE(types.first().name, QLatin1String("AdaptiveAlertDialog"));
        QCOMPARE(types.last().name, QLatin1String("WindowDragArea"));
        // A linear search that returns the first matching implementation, or an empty string for
        // an unknown name. Two unknown names would therefore compare equal, which is why the
        // checks below also pin concrete implementation names.
        auto implOf = [&](QLatin1StringView n) {
            for (const auto &t : types)
                if (t.name == n)
                    return QString(t.implementation);
            return QString();
        };
        QCOMPARE(implOf("FilledTonalButton"_L1), implOf("Button"_L1));
        // Pinning Button's implementation by name keeps the FilledTonalButton comparison above
        // from passing on two empty strings.
        QCOMPARE(implOf("Button"_L1), QStringLiteral("AdaptiveButtonControl"));
        QCOMPARE(implOf("VornApp"_L1), QStringLiteral("VornAppControl"));
        QCOMPARE(implOf("Slider"_L1), QStringLiteral("AdaptiveSliderControl"));
        QCOMPARE(VornCoreExtension::serviceTypes().size(), 21);

        // The families' registration units fill in the catalogue's factories and name nothing
        // outside it.
        QVERIFY2(VornCoreExtension::strayRegistrations().isEmpty(),
                 qPrintable(VornCoreExtension::strayRegistrations().join(u", ")));
        // Each of these names must have at least one catalogue entry with a non-null factory. The
        // inner loop ORs over all entries, so a single matching entry is enough.
        for (QLatin1StringView drawn : {"Page"_L1, "View"_L1, "VornApp"_L1, "Column"_L1, "Row"_L1, "Stack"_L1,
                                        "Container"_L1, "Text"_L1, "Button"_L1, "TextButton"_L1}) {
            bool found = false;
            for (const auto &t : types)
                found = found || (t.name == drawn && t.factory);
            // On failure the control's name is the failure message.
            QVERIFY2(found, drawn.data());
        }
    }

    // Three kinds of rejected type: a name that is not in the table, a name whose case differs
    // from a real one, and a catalogued name with no factory.
    void unknownTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("not in the table") << "Foo";
        QTest::newRow("case matters") << "text";
        // A catalogued name whose family has not registered a view yet, while there is one.
        for (const auto &t : VornCoreExtension::controlTypes()) {
            // Only the first entry without a factory is added, because of the break, and the row
            // is skipped entirely once every entry has one.
            if (!t.factory) {
                QTest::newRow("listed, not built yet") << QString(t.name);
                break;
            }
        }
    }
    // Each rejected type must show the error view, with its message built from the exact requested
    // type string.
    void unknownTypes()
    {
        QFETCH(QString, type);
        UiHarness h;
        // The QByteArray from toUtf8 lives until the end of the full expression, so constData
        // stays valid while ctl reads it.
        ControlWidget *w = h.render(ctl(type.toUtf8().constData(), 5));
        QCOMPARE(w->errorText(), QStringLiteral("Unknown control: ") + type);
        QVERIFY(qobject_cast<ErrorControl *>(w->contentItem()));
    }

    // A page that would show more controls than the limit shows the error view on the container
    // at once instead of building them; one within the limit builds.
    void tooManyShownControlsShowTheErrorView()
    {
        // Builds a Column of count Text children with ids 100, 101, and so on.
        auto column = [](int count) {
            ValueList texts;
            for (int i = 0; i < count; ++i)
                texts.append(ctl("Text", 100 + i, {{"value", "x"}}));
            return ctl("Column", 1, {{"controls", texts}});
        };
        {
            UiHarness h;
            const qsizetype before = ControlWidget::liveCount();
            // One child over the limit, which is the smallest count that must be refused.
            ControlWidget *w = h.render(column(int(ControlWidget::shownLimit()) + 1));
            // The error replaces the column's own content item, not just the children.
            QVERIFY(qobject_cast<ErrorControl *>(w->contentItem()));
            QVERIFY2(w->errorText().startsWith(QStringLiteral("Too many controls to show at once")),
                     qPrintable(w->errorText()));
            // Fewer than ten new widgets show that the children were refused before their widgets
            // were made, not built and then thrown away.
            QVERIFY(ControlWidget::liveCount() - before < 10);
        }
        UiHarness h;
        // Fifty children get ids 100 to 149, so finding 149 shows the last one was built.
        ControlWidget *w = h.render(column(50));
        QVERIFY(w->errorText().isEmpty());
        QVERIFY(h.find(149));
    }

    // A page of thousands of controls built as the session applies a message: the first part
    // shows at once, then the window draws and takes input between the steps that build the rest,
    // and in the end every control has its view, in order.
    void bigPagesAreBuiltInSteps()
    {
        // Ids run from 100 to 5099, and each row's text carries its index.
        constexpr int count = 5000;
        ValueList texts;
        for (int i = 0; i < count; ++i)
            texts.append(ctl("Text", 100 + i, {{"value", QStringLiteral("Row %1").arg(i)}}));
        UiHarness h;
        // Lets pending work finish first, so the counters below see only this build.
        h.settle();
        {
            // The IncrementalBuild object exists only while Control::fromMap runs. The widget is
            // created after the scope closes.
            const IncrementalBuild steps;
            h.control = Control::fromMap(ctl("Column", 1, {{"controls", texts}}), &h.host);
        }
        // Wires the widget up by hand instead of through render, so the state right after
        // attaching can be checked before any later step runs.
        h.widget = new ControlWidget(h.control, h.context);
        h.root->setChild(h.widget);
        // A non-zero count shows that some of the build is still waiting for later steps.
        QVERIFY(deferredBuildCount() > 0);
        const qsizetype firstViews = h.widget->findChildren<ControlWidget *>().size();
        // Strictly between 0 and count: some rows got views at once, but not all of them.
        QVERIFY2(firstViews > 0 && firstViews < count, qPrintable(QString::number(firstViews)));

        int framesWhileBuilding = 0;
        // Counts only the frames swapped while deferred work remains, which proves the window drew
        // during the build.
        QObject::connect(&h.window, &QQuickWindow::frameSwapped, &h.window, [&] {
            if (deferredBuildCount() > 0)
                ++framesWhileBuilding;
        });
        // A key press posted now is handled before the build is over.
        struct KeyWatch : QObject {
            bool seenWhileBuilding = false;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress)
                    seenWhileBuilding = deferredBuildCount() > 0;
                // Returning false lets the key press go on to the window as normal.
                return false;
            }
        } keys;
        h.window.installEventFilter(&keys);
        // Posted, not sent: the event is delivered when the event loop next runs, which can only
        // be between build steps.
        QCoreApplication::postEvent(&h.window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        // The whole 5000-row build has up to 120 seconds to finish.
        QTRY_COMPARE_WITH_TIMEOUT(deferredBuildCount(), qsizetype(0), 120000);
        h.settle();
        QVERIFY(keys.seenWhileBuilding);
        QVERIFY(framesWhileBuilding > 0);
        QVERIFY(h.widget->errorText().isEmpty());
        const QList<ControlPtr> shown = h.control->children("controls");
        // All 5000 children are still in the control's list after the stepwise build.
        QCOMPARE(shown.size(), count);
        QVERIFY(h.find(100 + count - 1));
        // Laid out in order, each below the one before.
        qreal lastY = -1;
        // Steps of 499 sample rows 0, 499, 998, up to 4990, which is 11 rows. lastY starts at -1,
        // so row 0 at y 0 passes the first check.
        for (int i = 0; i < count; i += 499) {
            ControlWidget *w = h.find(100 + i);
            QVERIFY(w);
            const qreal y = h.sceneRect(w).y();
            QVERIFY2(y > lastY, qPrintable(QStringLiteral("row %1 at %2").arg(i).arg(y)));
            lastY = y;
        }
    }

    // An extension put in front of the context's list is asked first for every control it is
    // shown.
    void appExtensionsComeFirst()
    {
        UiHarness h;
        auto ext = std::make_shared<TextOverride>();
        // prepend places the override before any extension the harness already holds.
        h.context->extensions.prepend(ext);
        ControlWidget *w = h.render(ctl("Column", 1, {{"controls", ValueList{ctl("Text", 2, {{"value", "a"}})}}}));
        QVERIFY(w->errorText().isEmpty());
        // The two calls are for the Column (id 1) and the Text (id 2).
        QCOMPARE(ext->asked, 2); // asked for both; answered only for the text
        ControlWidget *text = h.find(2);
        // dynamic_cast confirms that the Text's view is the override's empty View, not a core text
        // view.
        QVERIFY(dynamic_cast<TextOverride::View *>(text->view()));
    }

    void iconsResolveThroughExtensionsInOrder()
    {
        // The list order is the resolver order: the override is consulted first, then the core
        // extension.
        const QList<std::shared_ptr<VornExtension>> extensions{std::make_shared<TextOverride>(),
                                                               std::make_shared<VornCoreExtension>()};
        // Resolvers are derived from the extensions in list order, so each code is offered to the
        // override before the core set.
        const std::vector<IconResolver> resolvers = iconResolvers(extensions);
        const auto own = parseIconData(Value(iconCode(kMaterialIconSet, 0)), resolvers);
        QVERIFY(own);
        // Index 0 is answered by the override, so its glyph carries the override's name "own".
        QCOMPARE(QLatin1String(own->name), QLatin1String("own"));
        const auto builtin = parseIconData(Value(iconCode(kMaterialIconSet, 1)), resolvers);
        QVERIFY(builtin);
        // Index 1 passes through the override and is answered by the core table with its built-in
        // entry.
        QCOMPARE(*builtin, materialIcons()[1]);
        // A code in set 3 is answered by neither resolver, so parsing yields no glyph.
        QVERIFY(!parseIconData(Value(iconCode(3, 0)), resolvers));
    }

    // Each row gives a key value, the expected error text, and the global key it should register.
    // An empty string in the last two columns means no error and no global key.
    void keys_data()
    {
        QTest::addColumn<Value>("key");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("globalKey");
        QTest::newRow("plain text") << Value("k1") << "" << "";
        QTest::newRow("value map") << Value(ValueMap{{"_type", "value"}, {"value", 7}}) << "" << "";
        // Only a key of kind "scroll" adds an entry to the context's global keys, under its value.
        QTest::newRow("scroll map") << Value(ValueMap{{"_type", "scroll"}, {"value", "list1"}}) << "" << "list1";
        // An unknown _type value is reported through the widget's error text.
        QTest::newRow("unknown kind") << Value(ValueMap{{"_type", "page"}, {"value", 1}}) << "Unknown key type: page"
                                      << "";
    }
    void keys()
    {
        QFETCH(Value, key);
        QFETCH(QString, error);
        QFETCH(QString, globalKey);
        UiHarness h;
        ControlWidget *w = h.render(ctl("Text", 3, {{"value", "x"}, {"key", key}}));
        QCOMPARE(w->errorText(), error);
        // For a scroll key, the global-keys map must point at this very widget.
        if (!globalKey.isEmpty())
            QCOMPARE(h.context->globalKeys.value(globalKey).data(), w);
        else
            QVERIFY(h.context->globalKeys.isEmpty());
    }

    // "rtl" mirrors a row and reaches the controls below it; false inside it turns it back.
    void rightToLeft()
    {
        // The row is 400 wide. With rtl, children are placed from the right edge.
        UiHarness h(QSize(400, 100));
        // A nested row that turns rtl off again for its own child.
        const ValueMap inner = ctl("Row", 5, {{"rtl", false}, {"controls", ValueList{ctl("Container", 6, {{"width", 30}, {"height", 10}})}}});
        h.render(ctl("Row", 1,
                     {{"rtl", true},
                      {"controls", ValueList{ctl("Container", 2, {{"width", 50}, {"height", 10}}),
                                             ctl("Container", 3, {{"width", 60}, {"height", 10}}), inner}}}));
        // The 50-wide first child ends at the right edge: 400 - 50 = 350. The 60-wide second child
        // sits to its left: 350 - 60 = 280.
        QCOMPARE(h.find(2)->x(), 350.0);
        QCOMPARE(h.find(3)->x(), 280.0);
        QVERIFY(h.find(2)->isRtl());
        // The inner row's false overrides the true it would otherwise get from its parent.
        QVERIFY(!h.find(5)->isRtl());
        // In the inner row's own left-to-right layout, its only child starts at x 0.
        QCOMPARE(h.find(6)->x(), 0.0);
        // Sets "rtl" to false on the root row. The first entry is the index list and the second
        // changes one property.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "rtl", false}}, &h.host);
        h.settle();
        // After a settle the first child moves to the left edge and no longer reports rtl.
        QCOMPARE(h.find(2)->x(), 0.0);
        QVERIFY(!h.find(2)->isRtl());
    }

    // A plain text tooltip waits 800 ms. A map with no wait_duration uses 0, which is the
    // toolkit's default. A map's wait_duration is used as given.
    void tooltipWaits_data()
    {
        QTest::addColumn<Value>("tooltip");
        QTest::addColumn<int>("delay");
        QTest::newRow("text: 800 ms") << Value("tip") << 800;
        QTest::newRow("map without wait: toolkit default") << Value(ValueMap{{"message", "tip"}}) << 0;
        QTest::newRow("map with wait") << Value(ValueMap{{"message", "tip"}, {"wait_duration", 300}}) << 300;
    }
    void tooltipWaits()
    {
        QFETCH(Value, tooltip);
        QFETCH(int, delay);
        UiHarness h;
        ControlWidget *w = h.render(ctl("Column", 1, {{"controls", ValueList{ctl("Text", 2, {{"value", "x"}, {"tooltip", tooltip}})}}}));
        Q_UNUSED(w);
        QQuickItem *area = nullptr;
        // The tooltip area has no type to search for, so it is the last child item that exposes a
        // "delay" property.
        for (QQuickItem *kid : h.find(2)->childItems())
            if (kid->property("delay").isValid())
                area = kid;
        QVERIFY(area);
        QCOMPARE(area->property("delay").toInt(), delay);
        QCOMPARE(area->property("text").toString(), QStringLiteral("tip"));
    }

    // The settings of a tooltip map reach its look: size limits, margin, trigger, exit delay,
    // cursor, and the bubble drawn by the box painter from the decoration's parts.
    void tooltipSettings()
    {
        UiHarness h;
        // Every tooltip setting is given a value that differs from its default, so each one can be
        // traced to a property on the area.
        const ValueMap tip{{"message", "tip"},
                           {"size_constraints", ValueMap{{"min_width", 120}, {"max_height", 40}}},
                           {"margin", ValueMap{{"left", 3}, {"top", 4}, {"right", 5}, {"bottom", 6}}},
                           {"trigger_mode", "tap"},
                           {"exit_duration", 450},
                           {"mouse_cursor", "click"},
                           {"decoration", ValueMap{{"bgcolor", "#00ff00"}, {"border_radius", 9}}}};
        h.render(ctl("Column", 1, {{"controls", ValueList{ctl("Text", 2, {{"value", "x"}, {"tooltip", tip}})}}}));
        QQuickItem *area = nullptr;
        // The area is recognised by its "exitDelay" property.
        for (QQuickItem *kid : h.find(2)->childItems())
            if (kid->property("exitDelay").isValid())
                area = kid;
        QVERIFY(area);
        QCOMPARE(area->property("minWidth").toReal(), 120.0);
        QCOMPARE(area->property("maxHeight").toReal(), 40.0);
        // No max_width was given, so that side of the size limits stays unbounded.
        QVERIFY(qIsInf(area->property("maxWidth").toReal()));
        QCOMPARE(area->property("leftMargin").toReal(), 3.0);
        QCOMPARE(area->property("bottomMargin").toReal(), 6.0);
        // trigger_mode, exit_duration and margin are each copied to the area under their own
        // names.
        QCOMPARE(area->property("triggerMode").toString(), QStringLiteral("tap"));
        QCOMPARE(area->property("exitDelay").toInt(), 450);
        // The "click" cursor name maps to Qt's pointing hand.
        QCOMPARE(area->property("cursorShape").toInt(), int(Qt::PointingHandCursor));
        const BoxPaint bubble = area->property("paint").value<BoxPaint>();
        QCOMPARE(bubble.decoration.color, QColor(0, 255, 0));
        // A single number for border_radius becomes the same circular radius on all four corners.
        QCOMPARE(bubble.decoration.borderRadius, BorderRadius::circular(9));

        // A tap shows it at once; the pointer leaving hides it after the exit delay.
        QVERIFY(!area->property("shown").toBool());
        // The center of the Text widget, in window coordinates.
        const QPoint at = h.sceneRect(h.find(2)).center().toPoint();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, at);
        // With trigger_mode "tap" a click alone shows the bubble. QTRY allows for it to appear
        // after the event loop runs.
        QTRY_VERIFY(area->property("shown").toBool());
    }

    // A change of "key" discards the view and its item and builds new ones. Any other property
    // change updates the existing item.
    void keyChangeMakesANewView()
    {
        UiHarness h;
        ControlWidget *w =
            h.render(ctl("Text", 3, {{"value", "x"}, {"key", ValueMap{{"_type", "scroll"}, {"value", "a"}}}}));
        // A QPointer becomes null when its object is deleted, so it can show that the old item is
        // gone without touching a dangling pointer.
        QPointer<LayoutItem> first = w->contentItem();
        // Patches only "value", so the content item must survive.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "y"}}, &h.host);
        QCOMPARE(w->contentItem(), first.data());
        // The new key is the plain string "b". It replaces the scroll key, so nothing registers in
        // the global keys.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "key", "b"}}, &h.host);
        QVERIFY(first.isNull()); // the old view and its item are gone
        QVERIFY(w->contentItem());
        QVERIFY(w->errorText().isEmpty());
        // The old scroll key no longer finds the view.
        QVERIFY(h.context->globalKeys.isEmpty());
    }

    // An embedded app is a second session with its own page; without an address it stays in
    // its loading state and reports nothing to the enclosing tree.
    void embeddedAppHasItsOwnSession()
    {
        UiHarness h;
        // An empty url, with an on_error handler that must stay silent.
        ControlWidget *w = h.render(ctl("VornApp", 4, {{"url", ""}, {"on_error", true}}));
        QVERIFY(w->errorText().isEmpty());
        // The embedded app is the visual inside a VisualLeaf content item.
        auto *leaf = qobject_cast<VisualLeaf *>(w->contentItem());
        QVERIFY(leaf);
        // The leaf's visual is a VornApp that owns its own page widget.
        auto *app = qobject_cast<VornApp *>(leaf->visual());
        QVERIFY(app);
        QVERIFY(app->pageWidget());
        // The inner session builds its page from a "Page" control of its own.
        QCOMPARE(app->pageWidget()->control()->type(), QStringLiteral("Page"));
        // The test window is the whole room given here, so the app takes the window's size.
        QCOMPARE(app->size(), QSizeF(h.window.size())); // fills the room it is given
        QVERIFY(h.host.events.isEmpty());
    }

    // Opacity and tooltip sit on the sized content; the margin lies outside both.
    void decorationOrder()
    {
        // The Row is flagged host_expanded so it acts as a flex host. The Container sets opacity,
        // size, tooltip, margin, rotation and color at once, so their layering can be checked.
        UiHarness h;
        h.render(ctl("Row", 1,
                     {{"_internals", ValueMap{{"host_expanded", true}}},
                      {"controls", ValueList{ctl("Container", 2,
                                                 {{"opacity", 0.5},
                                                  {"width", 100},
                                                  {"height", 40},
                                                  {"tooltip", "tip"},
                                                  {"margin", 10},
                                                  {"rotate", 0.0},
                                                  {"bgcolor", "red"}})}}}));
        ControlWidget *w = h.find(2);
        LayoutItem *content = w->contentItem();
        QCOMPARE(content->opacity(), 0.5);
        // The 10 margin on every side grows the 100x40 box to a 120x60 widget: 100 + 2*10 and 40 +
        // 2*10.
        QCOMPARE(w->size(), QSizeF(120, 60));
        // The content sits inside the margin, offset by 10 on each axis.
        QCOMPARE(content->position(), QPointF(10, 10));
        QCOMPARE(content->size(), QSizeF(100, 40));
        QQuickItem *tooltip = nullptr;
        // The content item is skipped, so only a separate tooltip child can match.
        for (QQuickItem *kid : w->childItems())
            if (kid != content && kid->property("delay").isValid())
                tooltip = kid;
        QVERIFY(tooltip);
        // The tooltip area covers exactly the content rectangle, not the margin around it.
        QCOMPARE(QRectF(tooltip->position(), tooltip->size()), QRectF(10, 10, 100, 40));
        // A plain text tooltip gets the 800 ms text default, the same as in tooltipWaits.
        QCOMPARE(tooltip->property("delay").toInt(), 800);
    }

    // With "animate_opacity" and no "opacity" the view is opaque; a later opacity animates and
    // reports its end.
    void animatedOpacity()
    {
        UiHarness h;
        // animate_opacity is 60 ms and on_animation_end asks for the end event.
        ControlWidget *w = h.render(ctl("Container", 1,
                                        {{"width", 10}, {"height", 10}, {"animate_opacity", 60}, {"on_animation_end", true}}));
        // With no opacity given, the view starts fully opaque even though animation is on.
        QCOMPARE(w->contentItem()->opacity(), 1.0);
        // Sets opacity to 0.2 on the root container. With animation on, the value is reached over
        // time.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "opacity", 0.2}}, &h.host);
        QVERIFY(w->contentItem()->opacity() > 0.2); // not there yet
        // Waits until the one end event has been reported.
        QTRY_COMPARE(h.host.events.size(), 1);
        QCOMPARE(h.host.events[0].name, QStringLiteral("animation_end"));
        // The event's payload names which animation ended.
        QCOMPARE(h.host.events[0].data, Value("opacity"));
        // Once the end is reported, the target opacity has been reached exactly.
        QCOMPARE(w->contentItem()->opacity(), 0.2);
    }

    // "animate" on a container: a new size is reached over time and reported once as
    // "container".
    void containerAnimate()
    {
        UiHarness h;
        // An 80 ms animate on a 20x20 container, with an end event requested.
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("Container", 2, {{"width", 20}, {"height", 20}, {"bgcolor", "red"},
                                                                  {"animate", 80}, {"on_animation_end", true}})}}}));
        ControlWidget *w = h.find(2);
        QCOMPARE(w->width(), 20.0);
        // The patch goes to the container's own control, found by id in the host's control map.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "width", 100}}, &h.host);
        h.settle();
        // One settle after the patch leaves the width still on its way to 100.
        QVERIFY(w->width() < 100);
        QTRY_COMPARE(h.host.events.size(), 1);
        // The end event's payload is "container", and only one is sent for the size change.
        QCOMPARE(h.host.events[0].data, Value("container"));
        h.settle();
        // After the end event and a settle, the width has reached its target exactly.
        QCOMPARE(w->width(), 100.0);
    }

    void badgeOfAPlainValue()
    {
        UiHarness h;
        // A badge given as a bare number, not a map.
        ControlWidget *w = h.render(ctl("Container", 1, {{"width", 40}, {"height", 40}, {"badge", 5}}));
        QQuickItem *badge = nullptr;
        for (QQuickItem *kid : w->childItems())
            if (kid->property("largeSize").isValid())
                badge = kid;
        QVERIFY(badge);
        QCOMPARE(badge->property("text").toString(), QStringLiteral("5"));
        // In the 40x40 box, x above 20 is the right half and y below 10 is the top band.
        QVERIFY(badge->x() > 20 && badge->y() < 10); // at the top end corner
    }

    // host_positioned is false for the Column and true for the Stack, so only the Stack accepts
    // "left".
    void positioned_data()
    {
        QTest::addColumn<QByteArray>("parentType");
        QTest::addColumn<bool>("hosts");
        QTest::newRow("inside a column") << QByteArray("Column") << false;
        QTest::newRow("inside a stack") << QByteArray("Stack") << true;
    }
    void positioned()
    {
        QFETCH(QByteArray, parentType);
        QFETCH(bool, hosts);
        UiHarness h;
        // The "left" of 10 asks for absolute placement.
        const ValueMap child = ctl("Container", 2, {{"left", 10}, {"width", 20}, {"height", 20}});
        h.render(ctl(parentType.constData(), 1,
                     {{"_internals", ValueMap{{"host_positioned", hosts}}},
                      {"controls", ValueList{child}}}));
        ControlWidget *w = h.find(2);
        if (hosts) {
            QVERIFY(w->errorText().isEmpty());
            // Inside a host, "left" sets the widget's x directly.
            QCOMPARE(w->position().x(), 10.0);
        } else {
            // Outside a host, the child shows the error view with this exact two-line message.
            QCOMPARE(w->errorText(),
                     QStringLiteral("Error displaying Container\nControl can be positioned absolutely with \"left\", "
                                    "\"top\", \"right\" and \"bottom\" properties inside Stack control only and "
                                    "page.overlay."));
        }
    }

    void expansion_data()
    {
        QTest::addColumn<bool>("hostExpanded"); // Row marked as host, or a Stack (not a flex host)
        QTest::addColumn<Value>("expand");
        QTest::addColumn<bool>("loose");
        QTest::addColumn<qreal>("width");
        // 340 = 400 - 50 - 10: the expanding child takes what the 400-wide row leaves after its
        // 50-wide sibling and a further 10.
        QTest::newRow("expand under a host") << true << Value(true) << false << 340.0;
        // A numeric factor of 2 gives the same width, because there is no other expanding child to
        // share the room with.
        QTest::newRow("factor 2 under a host") << true << Value(2) << false << 340.0;
        // expand_loose lets the child stay at its content's natural 50.
        QTest::newRow("loose keeps natural width") << true << Value(true) << true << 50.0;
        // The Stack is not a flex host, so expand has no effect and the child keeps its content's
        // 50.
        QTest::newRow("no host: no effect") << false << Value(true) << false << 50.0;
        // An expand of false does not flex even under a host.
        QTest::newRow("false: no flex") << true << Value(false) << false << 50.0;
    }
    void expansion()
    {
        QFETCH(bool, hostExpanded);
        QFETCH(Value, expand);
        QFETCH(bool, loose);
        QFETCH(qreal, width);
        UiHarness h(QSize(400, 100));
        // The Row or Stack holds a fixed 50-wide child and a child with no width of its own, which
        // wraps a 50-wide container.
        h.render(ctl(hostExpanded ? "Row" : "Stack", 1,
                     {{"_internals", ValueMap{{"host_expanded", hostExpanded}}},
                      {"controls", ValueList{ctl("Container", 2, {{"width", 50}, {"height", 10}}),
                                             ctl("Container", 3,
                                                 {{"expand", expand},
                                                  {"expand_loose", loose},
                                                  {"content", ctl("Container", 4, {{"width", 50}, {"height", 10}})}})}}}));
        QCOMPARE(h.find(3)->width(), width);
    }

    // A patch keeps the items of the children that stay and re-runs only what it touched.
    void reconciliation()
    {
        UiHarness h;
        ControlWidget *col = h.render(ctl("Column", 1,
                                          {{"controls", ValueList{ctl("Text", 10, {{"value", "a"}}),
                                                                  ctl("Text", 11, {{"value", "b"}}),
                                                                  ctl("Text", 12, {{"value", "c"}})}}}));
        // Raw pointers kept so later checks can show the same widgets survive each patch.
        ControlWidget *a = h.find(10), *b = h.find(11), *c = h.find(12);
        QCOMPARE(childIds(col), (QList<qint64>{10, 11, 12}));

        // One property of one child: only that child builds.
        quint64 before = ControlWidget::buildCount();
        // The patch is applied to control 11 itself, so the index entry {0} refers to that Text.
        h.host.controls().get(11)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "B"}}, &h.host);
        // Exactly one build, for the patched text alone. Its siblings and the column do not run
        // again.
        QCOMPARE(ControlWidget::buildCount() - before, quint64(1));
        // Same widget, so the patched child was updated in place.
        QCOMPARE(h.find(11), b);
        QCOMPARE(b->contentItem()->property("visual").isValid(), false);

        // Move the first child to the end: same items, new order, children not rebuilt.
        const Value index = ValueList{0, ValueMap{{"controls", ValueList{1}}}};
        before = ControlWidget::buildCount();
        // Reorders node 1's children so that the first child ends up last.
        h.control->applyPatch(ValueList{index, ValueList{3, 1, 0, 1, 2}}, &h.host);
        QCOMPARE(childIds(col), (QList<qint64>{11, 12, 10}));
        QCOMPARE(ControlWidget::buildCount() - before, quint64(1)); // the column only
        QCOMPARE(h.find(10), a);
        h.settle();
        // After a settle the y positions follow the new order: b (11), then c (12), then a (10).
        QVERIFY(a->y() > c->y() && c->y() > b->y());

        // Insert and remove: only the new child is created, the removed one goes away.
        h.control->applyPatch(ValueList{index, ValueList{1, 1, 1, ctl("Text", 13, {{"value", "d"}})},
                                        ValueList{2, 1, 0}},
                              &h.host);
        QCOMPARE(childIds(col), (QList<qint64>{13, 12, 10}));
        QCOMPARE(h.find(12), c);
        QCOMPARE(h.find(10), a);
        // The removed child's widget is detached from the item tree.
        QVERIFY(!b->parentItem());
    }

    // A patch of a text's value alone updates the shown text in place; with other properties, or
    // for a widget bound to another control (a list recycling it), everything that changed shows.
    void textPatchesShowEverythingThatChanged_data()
    {
        // Each row gives a change, whether it is applied by rebinding the widget to another
        // control or by patching, and the text and color expected afterwards.
        QTest::addColumn<ValueMap>("change");
        QTest::addColumn<bool>("rebind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("value") << ValueMap{{"value", "a much longer text than before"}} << false
                               << "a much longer text than before" << QColor("#123456");
        QTest::newRow("value and color") << ValueMap{{"value", "a much longer text than before"}, {"color", "#ff0000"}}
                                         << false << "a much longer text than before" << QColor("#ff0000");
        QTest::newRow("style only") << ValueMap{{"color", "#00ff00"}} << false << "short" << QColor("#00ff00");
        QTest::newRow("other control, value") << ValueMap{{"value", "a much longer text than before"}} << true
                                              << "a much longer text than before" << QColor("#123456");
        QTest::newRow("other control, color") << ValueMap{{"color", "#0000ff"}} << true << "short" << QColor("#0000ff");
    }
    void textPatchesShowEverythingThatChanged()
    {
        QFETCH(ValueMap, change);
        QFETCH(bool, rebind);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        UiHarness h;
        // The starting text is "short" in #123456, the color that rows which leave color alone
        // expect to see.
        h.render(ctl("Column", 1, {{"controls", ValueList{ctl("Text", 10, {{"value", "short"}, {"color", "#123456"}})}}}));
        ControlWidget *w = h.find(10);
        auto *leaf = qobject_cast<VisualLeaf *>(w->contentItem());
        QVERIFY(leaf && leaf->visual());
        // The width before the change. A longer text must widen the leaf, and a color change must
        // not.
        const qreal width = leaf->width();
        // Rebinding builds a fresh control, id 20, from the original props plus the change, and
        // binds the existing widget to it.
        if (rebind) {
            ValueMap map = ctl("Text", 20, {{"value", "short"}, {"color", "#123456"}});
            for (const auto &[k, v] : change)
                map.insert(k, v);
            const ControlPtr other = Control::fromMap(map, &h.host);
            w->setControl(other);
        } else {
            // The patch path sends the index entry {0}, then one set-property op per changed key,
            // all on node 0, which is the Text's own control.
            ValueList patch;
            patch.append(Value(ValueList{0}));
            for (const auto &[k, v] : change)
                patch.append(Value(ValueList{0, 0, k, v}));
            h.host.controls().get(10)->applyPatch(patch, &h.host);
        }
        h.settle();
        QCOMPARE(leaf->visual()->property("text").toString(), text);
        QCOMPARE(leaf->visual()->property("color").value<QColor>(), color);
        // The leaf grows exactly when the text changed away from "short", so a color-only change
        // must leave the width alone.
        QCOMPARE(leaf->width() > width, text != QLatin1String("short"));
    }

    // Removing a child moves the ones below it up at the next frame; nothing else needs to
    // change first.
    void removalLaysOutAgain()
    {
        UiHarness h;
        ValueList boxes;
        // Four 30-high boxes, ids 10 to 13, stacked in a column.
        for (qint64 id = 10; id < 14; ++id)
            boxes.append(ctl("Container", id, {{"height", 30}, {"bgcolor", "red"}}));
        h.render(ctl("Column", 1, {{"controls", boxes}}));
        const qreal second = h.find(11)->y();
        const qreal fourth = h.find(13)->y();
        const Value index = ValueList{0, ValueMap{{"controls", ValueList{1}}}};
        // Removes index 1 of the column's children, which is id 11.
        h.control->applyPatch(ValueList{index, ValueList{2, 1, 1}}, &h.host);
        h.settle();
        // The removed child can no longer be found.
        QVERIFY(!h.find(11));
        // Id 12 moves up into the slot the removed id 11 had.
        QCOMPARE(h.find(12)->y(), second);
        // Id 13 also moves up, by the removed box's height.
        QVERIFY(h.find(13)->y() < fourth);
    }

    // A control that paints a background, or takes clicks itself, over a button in a stack takes
    // the pointer: a hand-made modal blocks the page below it. A box that paints nothing lets it
    // through, and what lies on the surface still gets its own clicks.
    void surfacesAbsorbThePointer_data()
    {
        // Each row gives a cover laid over the button and the ids that must report "click" after
        // one click at the middle of the window.
        QTest::addColumn<ValueMap>("cover");
        QTest::addColumn<QList<qint64>>("clicked");
        auto cover = [](std::initializer_list<ValueMap::Entry> props) {
            // Anchored at 0 on all four sides, so in the Stack the cover spans the whole 300x200
            // area over the button.
            ValueMap m = ctl("Container", 3, {{"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}});
            for (const auto &[k, v] : props)
                m.insert(k, v);
            return m;
        };
        // A translucent fill alone is enough to take the pointer, so nobody receives the click.
        QTest::newRow("colored box") << cover({{"bgcolor", "#80000000"}}) << QList<qint64>{};
        // A one-pixel top border counts as painting, so it too takes the click.
        QTest::newRow("bordered box") << cover({{"border", ValueMap{{"top", ValueMap{{"width", 1}}}}}}) << QList<qint64>{};
        // The clickable cover gets the click itself, and the button below gets nothing.
        QTest::newRow("clickable box") << cover({{"on_click", true}}) << QList<qint64>{3};
        // A cover that paints nothing lets the click through to the button, id 2.
        QTest::newRow("empty box: transparent") << cover({}) << QList<qint64>{2};
        QTest::newRow("button on the colored box")
            << cover({{"bgcolor", "white"}, {"alignment", ValueMap{{"x", 0}, {"y", 0}}},
                      {"content", ctl("TextButton", 4, {{"content", "Inner"}, {"on_click", true}})}})
            << QList<qint64>{4};
    }
    void surfacesAbsorbThePointer()
    {
        QFETCH(ValueMap, cover);
        QFETCH(QList<qint64>, clicked);
        UiHarness h(QSize(300, 200));
        // The button fills the whole 300x200 window, so the click at its center hits it unless
        // something above takes the pointer.
        const ValueMap under = ctl("FilledButton", 2, {{"content", "Under"}, {"on_click", true}, {"width", 300}, {"height", 200}});
        h.render(ctl("Stack", 1, {{"controls", ValueList{under, cover}}}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(150, 100));
        QList<qint64> got;
        // Only "click" events are kept, in the order they arrived, so other reports do not affect
        // the comparison.
        for (const RecordedEvent &e : h.host.events) {
            if (e.name == QLatin1String("click"))
                got.append(e.id);
        }
        QCOMPARE(got, clicked);
    }

    // Without the subscription a control changes only when its parent re-runs.
    void skipInheritedNotifier()
    {
        UiHarness h;
        // skip_inherited_notifier is set through _internals on the Text.
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("Text", 2, {{"value", "a"}, {"_internals", ValueMap{{"skip_inherited_notifier", true}}}})}}}));
        ControlPtr text = h.host.controls().get(2);
        // With the flag set, the control has no listeners.
        QCOMPARE(text->listenerCount(), 0);
        const quint64 before = ControlWidget::buildCount();
        // The Text's own patch changes its value, but no widget build follows it.
        text->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "b"}}, &h.host);
        QCOMPARE(ControlWidget::buildCount(), before);
    }

    // An unknown method name produces an error naming the method. Each of the two known methods
    // replies with no error.
    void pageMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << "fly" << "Unknown Page method: fly";
        QTest::newRow("push_route") << "push_route" << "";
        QTest::newRow("orientations") << "set_allowed_device_orientations" << "";
    }
    void pageMethods()
    {
        QFETCH(QString, method);
        QFETCH(QString, error);
        UiHarness h;
        // A Page with a single View is enough to receive the method calls.
        h.render(ctl("Page", 1, {{"views", ValueList{ctl("View", 2)}}}));
        std::optional<QString> got;
        bool replied = false;
        // The reply callback records that it ran and keeps any error text it was given.
        h.control->invokeMethod(method, ValueMap{{"route", "/a"}}, [&](Value, std::optional<QString> e) {
            replied = true;
            got = e;
        });
        // Checked with no wait, so the reply has to arrive before invokeMethod returns.
        QVERIFY(replied);
        // value_or turns a missing error into an empty string, which matches the empty expected
        // text.
        QCOMPARE(got.value_or(QString()), error);
    }

    void pageKeyboardEvents()
    {
        UiHarness h;
        // on_keyboard_event is on from the start.
        h.render(ctl("Page", 1, {{"on_keyboard_event", true}, {"views", ValueList{ctl("View", 2)}}}));
        h.window.requestActivate();
        // Shift alone is one of three key clicks but is not among the two reported events.
        QTest::keyClick(&h.window, Qt::Key_Shift);
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ShiftModifier);
        QTest::keyClick(&h.window, Qt::Key_Left);
        // (The page also reports lifecycle changes, always.)
        auto keys = [&h] {
            QList<RecordedEvent> out;
            for (const RecordedEvent &e : h.host.events)
                if (e.name == QLatin1String("keyboard_event"))
                    out.append(e);
            return out;
        };
        QCOMPARE(keys().size(), 2);
        // Shift+A is reported as the key "A" with shift set.
        QCOMPARE(keys()[0].data["key"], Value("A"));
        QCOMPARE(keys()[0].data["shift"], Value(true));
        // The left arrow is named "Arrow Left", and ctrl is reported as false.
        QCOMPARE(keys()[1].data["key"], Value("Arrow Left"));
        QCOMPARE(keys()[1].data["ctrl"], Value(false));
        // Switched off: nothing more is reported.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "on_keyboard_event", false}}, &h.host);
        QTest::keyClick(&h.window, Qt::Key_B);
        QCOMPARE(keys().size(), 2);
    }

    // A control that cannot be built shows the error view; its siblings are unharmed.
    void catchAll()
    {
        UiHarness h;
        // Column 2's "controls" holds plain numbers, not control maps, so the column cannot be
        // built.
        ControlWidget *row = h.render(ctl("Row", 1,
                                          {{"controls", ValueList{ctl("Column", 2, {{"controls", ValueList{1, 2}}}),
                                                                  ctl("Text", 3, {{"value", "ok"}})}}}));
        // The failure stays with the column. Its parent row builds without an error.
        QVERIFY(row->errorText().isEmpty());
        QVERIFY(!h.find(2)->errorText().isEmpty());
        QVERIFY(qobject_cast<ErrorControl *>(h.find(2)->contentItem()));
        // The sibling Text next to the broken column is unaffected.
        QVERIFY(h.find(3)->errorText().isEmpty());
        // Mending the property brings the real view back.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "controls", ValueList{}}}, &h.host);
        QVERIFY(h.find(2)->errorText().isEmpty());
        // The real view is back: the content item is a FlexLayout again, not the error view.
        QVERIFY(qobject_cast<FlexLayout *>(h.find(2)->contentItem()));
    }

    // theme_mode set to dark or to light, or left absent so the surrounding theme applies, which
    // is light in this harness.
    void perControlTheme_data()
    {
        QTest::addColumn<Value>("mode");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark mode") << Value("dark") << true;
        QTest::newRow("light mode") << Value("light") << false;
        QTest::newRow("no mode: surrounding") << Value() << false;
    }
    void perControlTheme()
    {
        QFETCH(Value, mode);
        QFETCH(bool, dark);
        UiHarness h;
        // The Container carries both a theme mode and a theme whose color scheme sets a primary
        // color, and the Text below it should pick them up.
        h.render(ctl("Container", 1,
                     {{"theme_mode", mode},
                      {"theme", ValueMap{{"color_scheme", ValueMap{{"primary", "#123456"}}}}},
                      {"content", ctl("Text", 2, {{"value", "t"}})}}));
        ControlWidget *text = h.find(2);
        // The Text inherits the brightness of its ancestor's theme.
        QCOMPARE(text->theme().brightness == Brightness::Dark, dark);
        const auto baseline = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light);
        // The Text's visual, the first child of its content item, is drawn in the baseline
        // on-surface color for that brightness.
        QCOMPARE(text->contentItem()->childItems().first()->property("color").value<QColor>(),
                 baseline->scheme.onSurface);
        // The container's primary color reaches the Text's theme in the light rows. The dark row
        // does not check it.
        if (!dark)
            QCOMPARE(text->theme().scheme.primary, QColor("#123456"));
    }

    void textStyleComposition_data()
    {
        QTest::addColumn<Value>("style");
        QTest::addColumn<Value>("themeStyle");
        QTest::addColumn<Value>("size");
        QTest::addColumn<int>("pixelSize");
        // Nothing given: the body style's size of 14.
        QTest::newRow("nothing: the body style") << Value() << Value() << Value() << 14;
        // theme_style "titleLarge" alone gives 22.
        QTest::newRow("theme style") << Value() << Value("titleLarge") << Value() << 22;
        // The size in "style" overrides the theme style's size.
        QTest::newRow("style over theme style") << Value(ValueMap{{"size", 20}}) << Value("titleLarge") << Value() << 20;
        // The top-level "size" property beats both "style" and the theme style.
        QTest::newRow("size property wins") << Value(ValueMap{{"size", 20}}) << Value("titleLarge") << Value(12) << 12;
    }
    void textStyleComposition()
    {
        QFETCH(Value, style);
        QFETCH(Value, themeStyle);
        QFETCH(Value, size);
        QFETCH(int, pixelSize);
        UiHarness h;
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("Text", 2, {{"value", "t"}, {"style", style}, {"theme_style", themeStyle}, {"size", size}})}}}));
        auto *leaf = qobject_cast<VisualLeaf *>(h.find(2)->contentItem());
        // The pixel size is read from the font on the Text's visual.
        QCOMPARE(leaf->visual()->property("font").value<QFont>().pixelSize(), pixelSize);
    }

    void containerEvents_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::newRow("enabled") << false;
        QTest::newRow("disabled") << true;
    }
    void containerEvents()
    {
        QFETCH(bool, disabled);
        UiHarness h;
        // "disabled" is set on the Column, not on the clickable container inside it.
        h.render(ctl("Column", 1,
                     {{"disabled", disabled},
                      {"controls", ValueList{ctl("Container", 2,
                                                 {{"width", 100},
                                                  {"height", 50},
                                                  {"on_click", true},
                                                  {"bgcolor", "blue"},
                                                  {"content", ctl("Text", 3, {{"value", "hit"}})}})}}}));
        // (20,20) falls inside the 100x50 container when the column starts at the window's corner.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(20, 20));
        // The column's disabled flag reaches the child container, which then reports no click.
        QCOMPARE(h.host.events.size(), disabled ? 0 : 1);
        if (!disabled) {
            QCOMPARE(h.host.events[0].id, 2);
            QCOMPARE(h.host.events[0].name, QStringLiteral("click"));
        }
    }

    // A descendant reads "disabled" from its ancestors: a patch on the container alone
    // re-enables the button below it (its look and its clicks), and disables it again.
    void disabledInheritedAfterPatch()
    {
        UiHarness h;
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("Container", 2,
                                                 {{"disabled", true},
                                                  {"content", ctl("FilledButton", 3, {{"content", "Go"}, {"on_click", true}})}})}}}));
        ControlWidget *button = h.find(3);
        // Counts the descendants of the button that are Qt Quick buttons and report themselves as
        // enabled.
        auto enabledLooks = [&] {
            int n = 0;
            for (QQuickItem *i : button->findChildren<QQuickItem *>())
                n += i->property("enabled").toBool() && i->inherits("QQuickAbstractButton");
            return n;
        };
        // Only the container is disabled, yet the button below it starts out looking disabled.
        QCOMPARE(enabledLooks(), 0);
        const QPoint center = h.sceneRect(button).center().toPoint();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, center);
        // The click at the button's center is also swallowed.
        QCOMPARE(h.host.events.size(), 0);

        // Patching only the container is enough for the button to change.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "disabled", false}}, &h.host);
        h.settle();
        QCOMPARE(enabledLooks(), 1);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, center);
        // Re-enabled, the button reports exactly one click, from id 3.
        QCOMPARE(h.host.events.size(), 1);
        QCOMPARE(h.host.events[0].id, 3);

        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "disabled", true}}, &h.host);
        h.settle();
        QCOMPARE(enabledLooks(), 0);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, center);
        // Disabled again: the count stays at the single earlier click.
        QCOMPARE(h.host.events.size(), 1);
    }

    // The software renderer runs no shaders: a container's "blur" shows as a translucent fill of
    // the surface color over what lies behind, cut to the box's corners.
    void containerBlurWithoutShaders()
    {
        UiHarness h(QSize(200, 120));
        const ValueMap red = ctl("Container", 4, {{"width", 200}, {"height", 120}, {"bgcolor", "#ff0000"}});
        // A 100x60 box at (20,20) with blur and a corner radius of 20, over a red container that
        // fills the window.
        const ValueMap glass = ctl("Container", 5, {{"left", 20}, {"top", 20}, {"width", 100}, {"height", 60},
                                                   {"blur", 10}, {"border_radius", 20}});
        const ValueMap view = ctl("View", 2, {{"padding", 0}, {"controls", ValueList{ctl("Stack", 3, {{"controls", ValueList{red, glass}}})}}});
        h.render(ctl("Page", 1, {{"enable_screenshots", true}, {"views", ValueList{view}}}));
        // Asserts that the scene graph is using the software backend, so the fallback path below
        // is the one being checked.
        QCOMPARE(h.window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        // The expected veil is based on the light baseline's surface color.
        QColor surface = UiTheme::baseline(Brightness::Light)->scheme.surface;
        // A straight alpha blend per channel: top*alpha + under*(1-alpha). At alpha 0.72 over red
        // (1,0,0), the red channel is 0.72*top + 0.28.
        const auto over = [](QColor top, double alpha, QColor under) {
            return QColor::fromRgbF(top.redF() * alpha + under.redF() * (1 - alpha), top.greenF() * alpha + under.greenF() * (1 - alpha),
                                    top.blueF() * alpha + under.blueF() * (1 - alpha));
        };
        const QColor veiled = over(surface, 0.72, QColor(255, 0, 0));
        // Allows up to 4 levels of difference on each channel, for rounding in the software
        // renderer.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 && std::abs(a.blue() - b.blue()) <= 4;
        };
        // (70,50) lies inside the box (x 20 to 120, y 20 to 80) and away from its corners.
        QVERIFY2(near(shot.pixelColor(70, 50), veiled), qPrintable(shot.pixelColor(70, 50).name()));
        // The box's corner is at (20,20) with radius 20, so (21,21) is inside the bounding
        // rectangle but beyond the rounded arc.
        QVERIFY(near(shot.pixelColor(21, 21), QColor(255, 0, 0))); // outside the rounded corner
        QVERIFY(near(shot.pixelColor(10, 50), QColor(255, 0, 0)));  // outside the box
    }

    // "tap_down" carries the tap-down map: kind, local and global points.
    void containerTapDown()
    {
        UiHarness h;
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("Container", 2, {{"width", 100}, {"height", 50}, {"margin", 7},
                                                                  {"on_tap_down", true}})}}}));
        // The content item's rectangle leaves out the 7 margin, so the offsets below are local to
        // the tapped box.
        const QRectF box = h.sceneRect(h.find(2)->contentItem());
        // Taps 30 right of and 20 down from the box's top-left corner.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, (box.topLeft() + QPointF(30, 20)).toPoint());
        QCOMPARE(h.host.events.size(), 1);
        QCOMPARE(h.host.events[0].name, QStringLiteral("tap_down"));
        // "k" is the pointer kind, "l" the point relative to the box (30,20), and "g" the same
        // point in scene coordinates.
        const ValueMap expected{{"k", "mouse"},
                                {"l", ValueMap{{"x", 30.0}, {"y", 20.0}}},
                                {"g", ValueMap{{"x", box.x() + 30}, {"y", box.y() + 20}}}};
        QCOMPARE(h.host.events[0].data, Value(expected));
    }

    // A tap on a control with a "url" hands the address to the shared opener first, then
    // reports "click"; a bad address is not opened but the click still counts, and a "url"
    // that is not an address value opens nothing.
    void tapOpensUrl_data()
    {
        // Each row gives the control type, the "url" value, the address expected at the opener
        // (empty for none), whether it opens externally, and how many events follow the click.
        QTest::addColumn<QString>("type");
        QTest::addColumn<Value>("url");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("external");
        QTest::addColumn<int>("clicks");
        const Value blank = ValueMap{{"url", "https://example.org/b"}, {"target", "_blank"}};
        // Every case runs for both a Container and a FilledButton.
        for (const char *type : {"Container", "FilledButton"}) {
            QTest::addRow("%s text", type) << type << Value("https://example.org/a") << u"https://example.org/a"_s
                                           << false << 1;
            // A map whose target is "_blank" asks for an external application.
            QTest::addRow("%s blank target", type) << type << blank << u"https://example.org/b"_s << true << 1;
            // A number is not an address: nothing is opened, but the click is still reported.
            QTest::addRow("%s number", type) << type << Value(42) << QString() << false << 1;
            QTest::addRow("%s unparsable", type) << type << Value("http://[::1") << QString() << false << 1;
            // A map whose url entry is not text gives neither an open nor a click event.
            QTest::addRow("%s map without text", type) << type << Value(ValueMap{{"url", 5}}) << QString() << false
                                                       << 0;
        }
    }
    void tapOpensUrl()
    {
        QFETCH(QString, type);
        QFETCH(Value, url);
        QFETCH(QString, opened);
        QFETCH(bool, external);
        QFETCH(int, clicks);
        QList<UrlLaunchRequest> requests;
        // Replaces the shared opener with one that records each request and reports success.
        setUrlOpener([&](const UrlLaunchRequest &r) {
            requests.append(r);
            return true;
        });
        // The guard restores the default opener on every exit, including the early return after a
        // failed QCOMPARE.
        const auto restore = qScopeGuard([] { setUrlOpener(nullptr); });
        UiHarness h;
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl(type.toUtf8().constData(), 2,
                                                 {{"width", 100},
                                                  {"height", 50},
                                                  {"content", "go"},
                                                  {"on_click", true},
                                                  {"url", url}})}}}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(2)).center().toPoint());
        // At most one request, and none when no address is expected.
        QCOMPARE(requests.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            QCOMPARE(requests[0].url.toString(), opened);
            // A "_blank" target maps to the external application mode. Anything else uses the
            // platform default.
            QCOMPARE(requests[0].mode, external ? LaunchMode::ExternalApplication : LaunchMode::PlatformDefault);
        }
        // The event count covers both the click and its absence.
        QCOMPARE(h.host.events.size(), clicks);
    }

    void buttonClickAndMethods()
    {
        UiHarness h;
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("FilledButton", 2, {{"content", "Press"}, {"on_click", true}})}}}));
        ControlWidget *button = h.find(2);
        // A short label still gets at least 64x40.
        QVERIFY(button->width() >= 64 && button->height() >= 40);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(button).center().toPoint());
        QCOMPARE(h.host.events.size(), 1);
        QCOMPARE(h.host.events[0].name, QStringLiteral("click"));

        std::optional<QString> error;
        bool replied = false;
        // "blink" is not a Button method. The reply carries an error naming the Button kind and
        // the method.
        h.host.controls().get(2)->invokeMethod("blink", {}, [&](Value, std::optional<QString> e) {
            replied = true;
            error = e;
        });
        // The reply arrived before invokeMethod returned.
        QVERIFY(replied);
        QCOMPARE(error.value_or(QString()), QStringLiteral("Unknown Button method: blink"));
        // With an icon but no content the icon shows and the label place shows the error view;
        // content given again replaces the error view.
        const qint64 icon = iconCode(kMaterialIconSet, 0);
        // One patch clears "content" and sets "icon", so the button has an icon but no label.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "content", Value()},
                                                       ValueList{0, 0, "icon", icon}},
                                             &h.host);
        const auto errors = button->findChildren<ErrorControl *>();
        QCOMPARE(errors.size(), 1);
        // The error view is titled for the Button kind, not for the FilledButton type name.
        QCOMPARE(errors[0]->title(), QStringLiteral("Error displaying Button"));
        const auto rows = button->findChildren<FlexLayout *>();
        QCOMPARE(rows.size(), 1);
        // The single row holds the icon glyph first and the error view second.
        QCOMPARE(rows[0]->layoutChildren().size(), 2);
        // The glyph's text is the one the built-in table gives for this icon code.
        QCOMPARE(qobject_cast<VisualLeaf *>(rows[0]->layoutChildren()[0])->visual()->property("text").toString(),
                 builtinIconGlyph(icon)->text());
        QCOMPARE(rows[0]->layoutChildren()[1], errors[0]);
        // Content given again, on the same button.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "content", "Back"}}, &h.host);
        QVERIFY(button->findChildren<ErrorControl *>().isEmpty());
        // The same row object now holds the label text in the place the error view had.
        QCOMPARE(qobject_cast<VisualLeaf *>(rows[0]->layoutChildren()[1])->visual()->property("text").toString(),
                 QStringLiteral("Back"));
        // What a screen reader reads: a button named by its label.
        QQuickItem *look = nullptr;
        // The visual button is recognised by its "containerColor" property. The last one found
        // wins.
        for (QQuickItem *kid : button->findChildren<QQuickItem *>())
            if (kid->property("containerColor").isValid())
                look = kid;
        // What assistive technology sees: a Button whose name is the current label.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(look);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Back"));
    }

    // A per-state style: the plain entry draws the button, the hovered one waits for the pointer.
    void buttonStyleStates()
    {
        UiHarness h;
        // bgcolor is a map from state to color with a hovered entry and a plain entry, and color
        // is a single value for every state.
        ControlWidget *w = h.render(ctl("Column", 1,
                                        {{"controls", ValueList{ctl("FilledButton", 2,
                                                                    {{"content", "Go"},
                                                                     {"style", ValueMap{{"bgcolor", ValueMap{{"hovered", "red"}, {"", "blue"}}},
                                                                                        {"color", "white"}}}})}}}));
        Q_UNUSED(w);
        // Starts from the content item's first descendant, then the loop below replaces it with
        // any descendant that exposes "containerColor".
        QQuickItem *look = h.find(2)->contentItem()->findChildren<QQuickItem *>().value(0);
        for (QQuickItem *kid : h.find(2)->findChildren<QQuickItem *>())
            if (kid->property("containerColor").isValid())
                look = kid;
        // The plain entry's "blue" sets the resting container color, and the hovered entry's "red"
        // sets only the hovered color.
        QCOMPARE(look->property("containerColor").value<QColor>(), QColor(0x21, 0x96, 0xf3));
        QCOMPARE(look->property("hoveredContainerColor").value<QColor>(), QColor(0xf4, 0x43, 0x36));
        QCOMPARE(look->property("contentColor").value<QColor>(), QColor(Qt::white));
        // Without the style the states go back to the kind's colors.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "style", Value()}}, &h.host);
        // With no per-state style, the hovered color equals the resting one.
        QCOMPARE(look->property("hoveredContainerColor"), look->property("containerColor"));
        // The resting color is no longer the style's blue.
        QVERIFY(look->property("containerColor").value<QColor>() != QColor(0x21, 0x96, 0xf3));
    }

    // With an icon code the label place holds the glyph, in its icon font, and the text.
    void buttonIconAndLabel()
    {
        UiHarness h;
        const qint64 code = iconCode(kMaterialIconSet, 0);
        // An OutlinedButton with both a text label and an icon code.
        ControlWidget *w = h.render(ctl("OutlinedButton", 1, {{"content", "Add"}, {"icon", code}}));
        QVERIFY(w->errorText().isEmpty());
        // A single row holds the glyph, then the label.
        const auto rows = w->findChildren<FlexLayout *>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->layoutChildren().size(), 2);
        auto *glyph = qobject_cast<VisualLeaf *>(rows[0]->layoutChildren()[0]);
        const auto expected = builtinIconGlyph(code);
        QVERIFY(expected);
        QCOMPARE(glyph->visual()->property("text").toString(), expected->text());
        // The glyph is drawn in its icon font's family, not the label's.
        QCOMPARE(glyph->visual()->property("font").value<QFont>().family(), expected->fontFamily());
        // The glyph is 18 wide.
        QCOMPARE(qRound(glyph->width()), 18); // an icon font glyph is as wide as its size
    }

    // Material 3 metrics: 40 high, label 14 px medium in Roboto (the theme names no face),
    // padding 24 at both sides (16 before an icon, 12 for text buttons), an 18-pixel icon 8 from
    // the label.
    void buttonMetrics_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<qreal>("lead");
        QTest::addColumn<qreal>("trail");
        // A label-only filled button has 24 of padding at each side.
        QTest::newRow("filled") << u"FilledButton"_s << false << 24.0 << 24.0;
        // An icon shrinks the leading padding to 16 but keeps 24 at the trailing side.
        QTest::newRow("elevated with icon") << u"Button"_s << true << 16.0 << 24.0;
        QTest::newRow("outlined with icon") << u"OutlinedButton"_s << true << 16.0 << 24.0;
        // Text buttons use 12 at each side.
        QTest::newRow("text") << u"TextButton"_s << false << 12.0 << 12.0;
        // With an icon, a text button has 12 before the icon and 16 after the label.
        QTest::newRow("text with icon") << u"TextButton"_s << true << 12.0 << 16.0;
    }
    void buttonMetrics()
    {
        QFETCH(QString, type);
        QFETCH(bool, withIcon);
        QFETCH(qreal, lead);
        QFETCH(qreal, trail);
        UiHarness h;
        // The QByteArray from toLatin1 lives until the end of this full expression.
        ValueMap button = ctl(type.toLatin1().constData(), 2, {{"content", "Save changes"}});
        if (withIcon)
            button.insert("icon", iconCode(kMaterialIconSet, 0));
        h.render(ctl("Column", 1, {{"controls", ValueList{button}}}));
        ControlWidget *w = h.find(2);
        // Every kind is exactly 40 high.
        QCOMPARE(w->height(), 40.0);
        VisualLeaf *label = nullptr;
        // The label is the leaf whose visual shows "Save changes".
        for (VisualLeaf *leaf : w->findChildren<VisualLeaf *>()) {
            if (leaf->visual() && leaf->visual()->property("text").toString() == QLatin1String("Save changes"))
                label = leaf;
        }
        QVERIFY(label);
        const QFont font = label->visual()->property("font").value<QFont>();
        QCOMPARE(font.pixelSize(), 14);
        QCOMPARE(font.weight(), QFont::Medium);
        // "Roboto" is the family when the theme names none.
        QCOMPARE(font.family(), u"Roboto"_s);
        qreal content = label->width();
        if (withIcon) {
            const auto rows = w->findChildren<FlexLayout *>();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0]->layoutChildren()[0]->width(), 18.0);
            // The icon adds its 18 width plus an 8 gap before the label.
            content += 18 + 8;
        }
        // Width is the larger of 64 and content plus both paddings. A label 90 wide in a filled
        // button gives 90 + 24 + 24 = 138. With an icon in an outlined button it gives 90 + 26 +
        // 16 + 24 = 156.
        QCOMPARE(w->width(), std::max<qreal>(64, content + lead + trail));
        // The label's box in the button's own coordinates, so its right edge can be measured
        // against the button's width.
        const QRectF labelBox = label->mapRectToItem(w, QRectF(0, 0, label->width(), label->height()));
        // What lies right of the label is exactly the trailing padding.
        QCOMPARE(w->width() - labelBox.right(), trail);
    }

    // A Text as the label takes the button's content color, and follows it when the button
    // changes (disabled); a Text elsewhere keeps on-surface.
    void buttonContentColor()
    {
        UiHarness h;
        h.render(ctl("Column", 1,
                     {{"controls", ValueList{ctl("FilledButton", 2, {{"content", ctl("Text", 3, {{"value", "Go"}})}}),
                                             ctl("Text", 4, {{"value", "Plain"}})}}}));
        // Reads the color of a Text's visual, through its VisualLeaf content item.
        auto textColor = [&](qint64 id) {
            return qobject_cast<VisualLeaf *>(h.find(id)->contentItem())->visual()->property("color").value<QColor>();
        };
        // The button's theme supplies the expected colors.
        const ColorScheme &s = h.find(2)->theme().scheme;
        // A Text used as a button's label takes on-primary.
        QCOMPARE(textColor(3), s.onPrimary);
        // A Text outside any button keeps on-surface.
        QCOMPARE(textColor(4), s.onSurface);
        // Only the button is patched to disabled, yet the Text inside it must follow.
        h.host.controls().get(2)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "disabled", true}}, &h.host);
        QColor disabled = s.onSurface;
        // The expected disabled label color is on-surface at 38% alpha.
        disabled.setAlphaF(0.38f);
        // rgba() compares the packed color values, so the alpha is part of the comparison.
        QCOMPARE(textColor(3).rgba(), disabled.rgba());
    }

    // The child-building helpers other views use: text or control, icon or control.
    void textOrIconOrWidget()
    {
        // A test view that builds its title and icon through the two shared helpers and lays both
        // out.
        struct Probe : ItemControlView<LayoutItem> {
            using ItemControlView::ItemControlView;
            void build() override
            {
                // The title is required: a missing value gives an error view with the given title
                // instead of no item.
                title = buildTextOrWidget("title", nullptr, true, QStringLiteral("title is required"));
                // The icon accepts a code or a control, and is null when absent.
                icon = buildIconOrWidget("icon");
                m_item->setLayoutChildren({title, icon});
            }
            LayoutItem *title = nullptr, *icon = nullptr;
        };
        // An extension that builds the Probe view for controls of type "Probe" and passes on every
        // other type.
        struct ProbeExtension : VornExtension {
            std::unique_ptr<ControlView> createWidget(const std::optional<ControlKey> &, ControlWidget *w) override
            {
                return w->control()->type() == QLatin1String("Probe") ? std::make_unique<Probe>(w) : nullptr;
            }
            std::unique_ptr<VornService> createService(const ControlPtr &) override { return nullptr; }
        };
        UiHarness h;
        // Prepended, so it is asked before the extensions already in the context.
        h.context->extensions.prepend(std::make_shared<ProbeExtension>());
        // A plain string title and a Material icon code.
        ControlWidget *w = h.render(ctl("Probe", 1, {{"title", "Hello"}, {"icon", iconCode(kMaterialIconSet, 1)}}));
        // The static_cast is valid because ProbeExtension builds a Probe for every "Probe"
        // control.
        auto *probe = static_cast<Probe *>(w->view());
        auto *title = qobject_cast<VisualLeaf *>(probe->title);
        QVERIFY(title && !qobject_cast<ErrorControl *>(title));
        // A string title becomes a text leaf that shows the string.
        QCOMPARE(title->visual()->property("text").toString(), QStringLiteral("Hello"));
        QVERIFY(qobject_cast<VisualLeaf *>(probe->icon));

        // One patch turns the title into a control and clears the icon.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "title", ctl("Text", 2, {{"value", "x"}})},
                                        ValueList{0, 0, "icon", Value()}},
                              &h.host);
        // A control given as the title is built as a nested ControlWidget.
        QVERIFY(qobject_cast<ControlWidget *>(probe->title));
        // A cleared icon leaves the icon slot null, with no error view.
        QVERIFY(!probe->icon);

        // Clearing the required title.
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "title", Value()}}, &h.host);
        auto *error = qobject_cast<ErrorControl *>(probe->title);
        QVERIFY(error);
        // The error view's title is the message passed to buildTextOrWidget.
        QCOMPARE(error->title(), QStringLiteral("title is required"));
    }

    void debouncerRunsTheLastActionOnce()
    {
        // The debouncer waits 100 ms after the last run call before acting.
        Debouncer debouncer(100);
        QList<int> ran;
        // Ten calls in a row, each capturing its own index.
        for (int i = 0; i < 10; ++i)
            debouncer.run([&ran, i] { ran.append(i); });
        // Nothing has run yet: an action is still waiting.
        QVERIFY(debouncer.isPending());
        // Only the last action, index 9, runs, and only once.
        QTRY_COMPARE(ran, QList<int>{9});
        debouncer.run([&ran] { ran.append(-1); });
        // dispose drops the action that is still waiting.
        debouncer.dispose();
        // 150 ms is longer than the 100 ms delay, so a dropped action would have run by now.
        QTest::qWait(150);
        QCOMPARE(ran, QList<int>{9});
    }
};

// Generates main(), which creates the application object and runs every private slot of
// TestUiFramework.
QTEST_MAIN(TestUiFramework)
#include "test_ui_framework.moc"
