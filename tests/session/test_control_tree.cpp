// The control tree: typed reads, inherited flags, merges, notification, the weak id index,
// patches and method calls.

#include "models/control.h"
#include "models/control_build.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "models/weak_value_map.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList g_lines;
void captureLine(const QString &line) { g_lines.append(line); }

// Counts notifications per control id.
struct NotifyLog {
    QHash<qint64, int> counts;
    void watch(const ControlPtr &c)
    {
        c->addListener([this, id = c->id()] { counts[id]++; });
    }
};

ValueMap ctl(const QString &type, qint64 id, ValueMap props = {})
{
    ValueMap m{{"_c", type}, {"_i", id}};
    for (const auto &[k, v] : props)
        m.append(k, v);
    return m;
}

} // namespace

class TestControlTree : public QObject {
    Q_OBJECT

private slots:
    void init() { g_lines.clear(); }

    void construction()
    {
        ControlHost host;
        const ControlPtr col = Control::fromMap(
            ctl("Column", 5,
                {{"controls", ValueList{ctl("Text", 6, {{"value", "a"}}), 7}},
                 {"style", ValueMap{{"inner", ctl("Text", 8)}}},
                 {"data", Value::fromBytes("xy")}}),
            &host);
        QCOMPARE(col->type(), QStringLiteral("Column"));
        QVERIFY(!col->properties().contains("_c") && !col->properties().contains("_i"));
        const ControlPtr text = col->properties().value("controls").list().at(0).control();
        QVERIFY(text);
        QCOMPARE(text->rawParent(), col);
        QCOMPARE(col->properties().value("controls").list().at(1), Value(7));
        // A control nested in a plain map is still built and parented to the nearest control.
        const ControlPtr inner = col->get("style")["inner"].control();
        QVERIFY(inner && inner->rawParent() == col);
        QCOMPARE(host.controls().get(8), inner);
        QVERIFY(col->get("data").isBytes());
        QCOMPARE(col->toMap(),
                 (ValueMap{{"controls", ValueList{ValueMap{{"value", "a"}}, 7}},
                           {"style", ValueMap{{"inner", Value(inner)}}}, // maps are kept as they are
                           {"data", Value::fromBytes("xy")}}));

        QVERIFY_THROWS_EXCEPTION(TypeError, Control::fromMap(ValueMap{{"_i", 1}}, &host));
        QVERIFY_THROWS_EXCEPTION(TypeError, Control::fromMap(ValueMap{{"_c", "X"}, {"_i", "1"}}, &host));
        try {
            Control::fromMap(ValueMap{{"a", 1}}, &host);
            QFAIL("no error");
        } catch (const VornError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Missing _c field in data: ")));
        }
    }

    void typedReads_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<Value>("asDouble"); // nil: type error
        QTest::addColumn<Value>("asInt");
        QTest::addColumn<Value>("asBool");
        QTest::newRow("int") << Value(3) << "3" << Value(3.0) << Value(3) << Value();
        QTest::newRow("double") << Value(2.5) << "2.5" << Value(2.5) << Value() << Value();
        QTest::newRow("bool") << Value(true) << "true" << Value() << Value() << Value(true);
        QTest::newRow("text") << Value("hi") << "hi" << Value() << Value() << Value();
    }

    void typedReads()
    {
        QFETCH(Value, value);
        QFETCH(QString, asString);
        QFETCH(Value, asDouble);
        QFETCH(Value, asInt);
        QFETCH(Value, asBool);
        ControlHost host;
        const ControlPtr c = Control::fromMap(ctl("Text", 1, {{"p", value}, {"n", Value()}}), &host);
        QCOMPARE(c->getString("p"), asString);
        if (asDouble.isNil())
            QVERIFY_THROWS_EXCEPTION(TypeError, c->getDouble("p"));
        else
            QCOMPARE(c->getDouble("p"), asDouble.toDouble());
        if (asInt.isNil())
            QVERIFY_THROWS_EXCEPTION(TypeError, c->getInt("p"));
        else
            QCOMPARE(c->getInt("p"), asInt.toInt());
        if (asBool.isNil())
            QVERIFY_THROWS_EXCEPTION(TypeError, c->getBool("p"));
        else
            QCOMPARE(c->getBool("p"), asBool.toBool());
        // Absent and nil both give the default.
        QCOMPARE(c->getDouble("n", 7.5), 7.5);
        QCOMPARE(c->getString("missing", QStringLiteral("d")), QStringLiteral("d"));
    }

    void componentsAndChildren()
    {
        ControlHost host;
        const ControlPtr row = Control::fromMap(
            ctl("Row", 1,
                {{"controls",
                  ValueList{ctl("Text", 2), ctl("Text", 3, {{"visible", false}}),
                            ctl("C", 4, {{"_b", ctl("C", 5, {{"_b", ctl("Text", 6)}})}}),
                            ctl("C", 7, {{"_b", ctl("Text", 8, {{"visible", false}})}})}},
                 {"single", ctl("Text", 9)},
                 {"wrapped", ctl("C", 10, {{"_b", "deep"}})},
                 {"bad", ValueList{ctl("Text", 11), 5}}}),
            &host);
        QList<qint64> ids;
        for (const ControlPtr &c : row->children("controls"))
            ids.append(c->id());
        QCOMPARE(ids, (QList<qint64>{2, 6}));
        QCOMPARE(row->children("single").size(), 1);
        QVERIFY(row->children("absent").isEmpty());
        QVERIFY_THROWS_EXCEPTION(TypeError, row->children("bad"));
        // get() reads through component wrappers.
        QCOMPARE(row->get("wrapped"), Value("deep"));
        // parent() skips wrappers, rawParent() does not; wrappers forward notifications.
        const ControlPtr six = host.controls().get(6);
        QCOMPARE(six->parent()->id(), 1);
        QCOMPARE(six->rawParent()->id(), 5);
        QVERIFY(host.controls().get(4)->notifyParent());
        NotifyLog log;
        log.watch(row);
        six->setNotifyParent(true);
        six->notify();
        QCOMPARE(log.counts.value(1), 1);
    }

    void inheritedFlags()
    {
        ControlHost host;
        const ControlPtr root = Control::fromMap(
            ctl("Column", 1,
                {{"disabled", true},
                 {"adaptive", true},
                 {"controls",
                  ValueList{ctl("Row", 2,
                                {{"disabled", false},
                                 {"adaptive", false},
                                 {"controls", ValueList{ctl("Text", 3)}}})}}}),
            &host);
        const ControlPtr leaf = host.controls().get(3);
        QVERIFY(leaf->disabled());
        QCOMPARE(leaf->adaptive(), std::optional<bool>(false));
        ControlHost other;
        const ControlPtr lone = Control::fromMap(ctl("Text", 1), &other);
        QVERIFY(!lone->disabled());
        QVERIFY(!lone->adaptive().has_value());
    }

    void updateMerges()
    {
        ControlHost host;
        const ControlPtr page = Control::fromMap(
            ctl("Page", 1,
                {{"theme", ValueMap{{"color", "red"}, {"font", "a"}}},
                 {"child", ctl("Text", 2, {{"value", "x"}})},
                 {"other", ctl("Text", 3, {{"value", "y"}})}}),
            &host);
        const ControlPtr child = host.controls().get(2);
        const ControlPtr oldOther = host.controls().get(3);
        NotifyLog log;
        log.watch(page);
        log.watch(child);

        // Nested map merges; same-id child merges in place; other id replaces with a new control.
        QVERIFY(page->update(ValueMap{{"theme", ValueMap{{"color", "blue"}}},
                                      {"child", ValueMap{{"_i", 2}, {"_c", "Text"}, {"value", "z"}}},
                                      {"other", ctl("Text", 4, {{"value", "w"}})}},
                             true));
        QCOMPARE(page->get("theme"), Value(ValueMap{{"color", "blue"}, {"font", "a"}}));
        QCOMPARE(page->get("child").control(), child);
        QCOMPARE(child->getString("value"), QStringLiteral("z"));
        QCOMPARE(page->get("other").control()->id(), 4);
        QCOMPARE(page->get("other").control()->rawParent(), page);
        QCOMPARE(log.counts.value(1), 1);
        QCOMPARE(log.counts.value(2), 1);
        QVERIFY(oldOther.use_count() == 1); // the page let go of the replaced control

        // The same values again: no change, nobody notified.
        log.counts.clear();
        QVERIFY(!page->update(ValueMap{{"theme", ValueMap{{"color", "blue"}}}}, true));
        QVERIFY(log.counts.isEmpty());

        // "visible" reaches the parent even without shouldNotify.
        QVERIFY(child->update(ValueMap{{"visible", false}}, false));
        QCOMPARE(log.counts.value(1), 1);
        QCOMPARE(log.counts.value(2), 0);
        // Other properties do not, unless listed.
        child->update(ValueMap{{"value", "q"}}, false);
        QCOMPARE(log.counts.value(1), 1);
        child->setParentNotifyProperties({"value"});
        child->update(ValueMap{{"value", "r"}}, false);
        QCOMPARE(log.counts.value(1), 2);
    }

    void listenersMayUnsubscribeWhileNotified()
    {
        ControlHost host;
        const ControlPtr c = Control::fromMap(ctl("Text", 1), &host);
        int a = 0, b = 0;
        int idB = 0;
        c->addListener([&] {
            ++a;
            c->removeListener(idB);
        });
        idB = c->addListener([&] { ++b; });
        c->notify();
        c->notify();
        QCOMPARE(a, 2);
        QCOMPARE(b, 0);
    }

    // Held notifications: each changed node is told once when the outermost hold ends, in the
    // order of the first change; a node dropped meanwhile is skipped; what listeners change while
    // being told is told at once.
    void heldNotificationsComeOncePerNode()
    {
        ControlHost host;
        const ControlPtr a = Control::fromMap(ctl("Text", 2), &host), b = Control::fromMap(ctl("Text", 3), &host);
        ControlPtr gone = Control::fromMap(ctl("Text", 4), &host);
        QStringList told;
        a->addListener([&] {
            told << QStringLiteral("a");
            b->notify();
        });
        b->addListener([&] { told << QStringLiteral("b"); });
        gone->addListener([&] { told << QStringLiteral("gone"); });

        Control::holdNotifications();
        Control::holdNotifications();
        b->notify();
        a->notify();
        b->notify();
        gone->notify();
        gone.reset();
        Control::releaseNotifications();
        QVERIFY(told.isEmpty());
        Control::releaseNotifications();
        QCOMPARE(told, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
        a->notify();
        QCOMPARE(told.size(), 5);
    }

    void weakIndex()
    {
        diagnostics::setSink(&captureLine);
        ControlHost host;
        ControlPtr col = Control::fromMap(ctl("Column", 1, {{"controls", ValueList{ctl("Text", 2)}}}), &host);
        QCOMPARE(host.controls().size(), 2);
        col->update(ValueMap{{"controls", ValueList{}}}, false);
        QVERIFY(!host.controls().get(2));
        QVERIFY(g_lines.contains(QStringLiteral("WeakValueMap.finalizer: 2")));

        // A replaced entry is not removed by the old control's end.
        ControlPtr first = Control::fromMap(ctl("Text", 9), nullptr);
        host.controls().set(9, first);
        ControlPtr second = Control::fromMap(ctl("Text", 9), nullptr);
        host.controls().set(9, second);
        first.reset();
        QCOMPARE(host.controls().get(9), second);
        host.controls().remove(9);
        QVERIFY(!host.controls().get(9));
        QVERIFY(g_lines.contains(QStringLiteral("WeakValueMap.remove: 9")));
        second.reset(); // no entry left to finalise
        QVERIFY(!g_lines.contains(QStringLiteral("WeakValueMap.finalizer: 9")));
        diagnostics::setSink(nullptr);
    }

    void controlsOutliveTheirHost()
    {
        ControlPtr kept;
        {
            ControlHost host;
            kept = Control::fromMap(ctl("Text", 1), &host);
            QVERIFY(kept->host() == &host);
        }
        QVERIFY(!kept->host());
        QVERIFY(!kept->backend());
        kept->triggerEvent(QStringLiteral("click")); // no host: dropped, no crash
        kept->updateProperties(ValueMap{{"value", 1}}); // local merge only
        QCOMPARE(kept->getInt("value"), 1);
    }

    void patchOperations()
    {
        ControlHost host;
        const ControlPtr col = Control::fromMap(
            ctl("Column", 1,
                {{"controls", ValueList{ctl("Text", 2, {{"value", "a"}}), ctl("Text", 3, {{"value", "b"}})}},
                 {"other", ValueList{}},
                 {"box", ctl("Container", 4, {{"content", ctl("Text", 5, {{"value", "c"}})}, {"items", ValueList{}}})}}),
            &host);
        NotifyLog log;
        for (qint64 id : {1, 2, 3, 4, 5})
            log.watch(host.controls().get(id));

        // Replace on the control itself.
        col->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "new"}}, &host);
        QCOMPARE(col->getString("value"), QStringLiteral("new"));
        QCOMPARE(log.counts.value(1), 1);

        // Replace inside a nested control: only that control is notified.
        log.counts.clear();
        col->applyPatch(ValueList{ValueList{0, ValueMap{{"box", ValueList{1, ValueMap{{"content", ValueList{2}}}}}}},
                                  ValueList{0, 2, "value", "d"}},
                        &host);
        QCOMPARE(host.controls().get(5)->getString("value"), QStringLiteral("d"));
        QCOMPARE(log.counts, (QHash<qint64, int>{{5, 1}}));

        // Add a control into a list: built, indexed, parented, the list's control notified.
        log.counts.clear();
        col->applyPatch(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}}}},
                                  ValueList{1, 1, 1, ctl("Text", 6, {{"value", "n"}})}},
                        &host);
        QCOMPARE(col->children("controls").size(), 3);
        QCOMPARE(col->children("controls").at(1)->id(), 6);
        QCOMPARE(host.controls().get(6)->rawParent(), col);
        QCOMPARE(log.counts, (QHash<qint64, int>{{1, 1}}));

        // Move within one list notifies once; between two controls' lists notifies both.
        log.counts.clear();
        col->applyPatch(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}}}}, ValueList{3, 1, 0, 1, 2}}, &host);
        QList<qint64> order;
        for (const ControlPtr &c : col->children("controls"))
            order.append(c->id());
        QCOMPARE(order, (QList<qint64>{6, 3, 2}));
        QCOMPARE(log.counts, (QHash<qint64, int>{{1, 1}}));
        log.counts.clear();
        col->applyPatch(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}},
                                                        {"box", ValueList{2, ValueMap{{"items", ValueList{3}}}}}}},
                                  ValueList{3, 1, 0, 3, 0}},
                        &host);
        QCOMPARE(host.controls().get(4)->get("items").list().at(0).control()->id(), 6);
        QCOMPARE(log.counts, (QHash<qint64, int>{{1, 1}, {4, 1}}));

        // Remove from a list and from a map.
        col->applyPatch(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}}}}, ValueList{2, 1, 0},
                                  ValueList{2, 0, "other"}},
                        &host);
        QCOMPARE(col->children("controls").size(), 1);
        QVERIFY(!col->properties().contains("other"));
    }

    void patchErrors_data()
    {
        QTest::addColumn<Value>("patch");
        QTest::addColumn<QString>("error");
        const Value idx = ValueList{0, ValueMap{{"controls", ValueList{1}}}};
        QTest::newRow("short") << Value(ValueList{idx}) << "Patch must be a list with at least 2 elements: tree_index, operation";
        QTest::newRow("unknown op") << Value(ValueList{idx, ValueList{7, 0}}) << "Unknown patch operation: 7";
        QTest::newRow("add to scalar") << Value(ValueList{ValueList{0, ValueMap{{"value", ValueList{1}}}}, ValueList{1, 1, 0, 1}})
                                       << "Add operation can be applied to lists or maps: [1, 1, 0, 1]";
        QTest::newRow("remove from scalar") << Value(ValueList{ValueList{0, ValueMap{{"value", ValueList{1}}}}, ValueList{2, 1, 0}})
                                            << "Remove operation can be applied to lists or maps: [2, 1, 0]";
        QTest::newRow("move into itself")
            << Value(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1, ValueMap{{0, ValueList{2, ValueMap{{"items", ValueList{3}}}}}}}}}},
                               ValueList{3, 1, 0, 3, 0}})
            << "Move operation cannot move a value into itself: [3, 1, 0, 3, 0]";
        // A float position beyond any integer is refused like any other bad position.
        QTest::newRow("huge float index") << Value(ValueList{idx, ValueList{2, 1, 1e300}})
                                          << "List index 1e+300 out of range 0..0 in operation: [2, 1, 1e+300]";
        QTest::newRow("index text with a placeholder") << Value(ValueList{idx, ValueList{2, 1, "%2"}})
                                                       << "List index %2 out of range 0..0 in operation: [2, 1, \"%2\"]";
        QTest::newRow("move list to map") << Value(ValueList{idx, ValueList{3, 1, 0, 0, "x"}})
                                          << "Move operation can only be applied to lists or maps: [3, 1, 0, 0, \"x\"]";
    }

    void patchErrors()
    {
        QFETCH(Value, patch);
        QFETCH(QString, error);
        ControlHost host;
        const ControlPtr col = Control::fromMap(
            ctl("Column", 1, {{"value", "v"}, {"controls", ValueList{ctl("Row", 2, {{"items", ValueList{}}})}}}), &host);
        try {
            col->applyPatch(patch.list(), &host);
            QFAIL("no error");
        } catch (const VornError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    // A control whose id is still in the tree took over that id: after a Text with id 1, every
    // patch for the page went to the Text.
    void takenIdsAreRefused()
    {
        ControlHost host;
        const ControlPtr page = Control::fromMap(
            ctl("Page", 1, {{"window", ctl("Window", 2)}, {"controls", ValueList{ctl("Text", 3)}}}), &host);
        const ValueList controlsNode{0, ValueMap{{"controls", ValueList{1}}}};
        const QList<ValueMap> claims{
            ctl("Text", 1),
            ctl("Text", 2),
            ctl("Text", 3),
            ctl("Container", 10, {{"content", ctl("Text", 3)}}),      // deep inside a new subtree
            ctl("Row", 11, {{"controls", ValueList{ctl("Text", 12), ctl("Text", 12)}}}), // siblings
        };
        for (const ValueMap &claim : claims) {
            try {
                page->applyPatch(ValueList{controlsNode, ValueList{1, 1, 1, claim}}, &host);
                QFAIL(qPrintable(Value(claim).toText()));
            } catch (const StateError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("is already taken by")), qPrintable(e.message()));
            }
            QCOMPARE(host.controls().get(1), page);
            QCOMPARE(host.controls().get(2), page->child("window"));
            QCOMPARE(page->children("controls").size(), 1);
            QCOMPARE(host.controls().get(3), page->children("controls").first());
            for (qint64 id : {10, 11, 12})
                QVERIFY(!host.controls().get(id));
        }
        // An id that left the tree may come back, even while a view still holds the old control.
        const ControlPtr old = host.controls().get(3);
        page->applyPatch(ValueList{controlsNode, ValueList{2, 1, 0}, ValueList{1, 1, 0, ctl("Text", 3, {{"value", "new"}})}},
                         &host);
        QCOMPARE(host.controls().get(3)->getString("value"), QStringLiteral("new"));
        QVERIFY(host.controls().get(3) != old);
        // What a value replaces is out of the tree while the value is built: a backend that sends
        // the same page again (a reconnect) or replaces a control by its namesake is no intruder.
        page->update(ValueMap{{"controls", ValueList{ctl("Text", 3, {{"value", "again"}})}}}, true);
        QCOMPARE(host.controls().get(3)->getString("value"), QStringLiteral("again"));
        page->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "window", ctl("Window", 2, {{"title", "t"}})}}, &host);
        QCOMPARE(host.controls().get(2)->getString("title"), QStringLiteral("t"));
        QCOMPARE(host.controls().get(2), page->child("window"));
        // A refused replacement leaves the old value in place.
        QVERIFY_THROWS_EXCEPTION(StateError, page->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "window", ctl("Window", 3)}}, &host));
        QCOMPARE(page->child("window"), host.controls().get(2));
    }

    // Every distinct type name was kept for the life of the process.
    // A big tree built under IncrementalBuild: the first part at once, the rest in later steps in
    // the page's order (a nested list that waits goes before the outer list's next items), each
    // step notifying the control whose list grew; an id that waits is found all the same, and a
    // waiting control with a taken id is dropped alone.
    void bigTreesAreBuiltInSteps()
    {
        ControlHost host;
        // A column of 30 rows of 100 texts, ids in page order from 1000.
        qint64 next = 1000;
        ValueList rows;
        for (int r = 0; r < 30; ++r) {
            ValueList texts;
            const qint64 rowId = next++;
            for (int t = 0; t < 100; ++t)
                texts.append(ctl("Text", next++, {{"value", QStringLiteral("t%1").arg(t)}}));
            rows.append(ctl("Row", rowId, {{"controls", texts}}));
        }
        rows.append(ctl("Text", 1000, {{"value", "a second control under a taken id"}}));
        ControlPtr column;
        {
            const IncrementalBuild steps(150);
            column = Control::fromMap(ctl("Column", 1, {{"controls", rows}}), &host);
        }
        QVERIFY(deferredBuildCount() > 0);
        // What is built is a prefix of the page, in order.
        auto builtIds = [&] {
            QList<qint64> ids;
            for (const ControlPtr &row : column->children("controls")) {
                ids.append(row->id());
                for (const ControlPtr &text : row->children("controls"))
                    ids.append(text->id());
            }
            return ids;
        };
        auto isPagePrefix = [](const QList<qint64> &ids) {
            for (qsizetype i = 0; i < ids.size(); ++i)
                if (ids[i] != 1000 + i)
                    return false;
            return true;
        };
        const QList<qint64> first = builtIds();
        QVERIFY2(first.size() < 3030 && first.size() >= 100, qPrintable(QString::number(first.size())));
        QVERIFY(isPagePrefix(first));

        NotifyLog log;
        log.watch(column);
        QList<ControlPtr> rowsSeen = column->children("controls");
        for (const ControlPtr &row : rowsSeen)
            log.watch(row);
        bool prefixAlways = true;
        const auto listener = column->addListener([&] { prefixAlways = prefixAlways && isPagePrefix(builtIds()); });
        QTRY_COMPARE_WITH_TIMEOUT(deferredBuildCount(), qsizetype(0), 60000);
        column->removeListener(listener);
        QVERIFY(prefixAlways);
        QVERIFY(log.counts.value(1) > 0);
        QVERIFY(log.counts.value(rowsSeen.last()->id()) > 0); // the row cut short grew later

        const QList<qint64> all = builtIds();
        QCOMPARE(all.size(), 3030); // the duplicate was dropped, nothing else
        QVERIFY(isPagePrefix(all));
        QCOMPARE(host.controls().get(1000)->type(), QStringLiteral("Row"));

        // Looking up an id that still waits builds everything first.
        ControlPtr again;
        {
            const IncrementalBuild steps(10);
            ValueList texts;
            for (int i = 0; i < 500; ++i)
                texts.append(ctl("Text", 5000 + i));
            again = Control::fromMap(ctl("Column", 2, {{"controls", texts}}), &host);
        }
        QVERIFY(deferredBuildCount() > 0);
        const ControlPtr last = host.controls().get(5499);
        QVERIFY(last);
        QCOMPARE(last->parent(), again);
        QCOMPARE(deferredBuildCount(), qsizetype(0));
        QCOMPARE(again->children("controls").size(), 500);
    }

    // A list that builds views only for what is in view builds its first screenful or so at once,
    // however big the budget: the controls after it come first, its tail in the later steps. One
    // that builds everything up front takes what the budget gives.
    void virtualListsBuildTheirFirstScreenfulFirst()
    {
        struct Case {
            const char *type;
            Value onDemand;
            bool capped;
        };
        const Case cases[] = {
            {"ListView", Value(), true},
            {"GridView", Value(true), true},
            {"ReorderableListView", Value(), true},
            {"ListView", Value(false), false},
            {"Column", Value(), false},
        };
        for (const Case &k : cases) {
            ControlHost host;
            ValueList items;
            for (int i = 0; i < 2000; ++i)
                items.append(ctl("Text", 100 + i));
            ValueMap list = ctl(k.type, 2, {{"controls", items}});
            if (!k.onDemand.isNil())
                list.append("build_controls_on_demand", k.onDemand);
            ControlPtr column;
            {
                const IncrementalBuild steps(1000);
                column = Control::fromMap(ctl("Column", 1, {{"controls", ValueList{list, ctl("Text", 3)}}}), &host);
            }
            const ControlPtr built = column->children("controls").first();
            const qsizetype first = built->children("controls").size();
            QVERIFY2(k.capped ? first >= 40 && first <= 200 : first >= 900 && first < 2000, k.type);
            // The control after a capped list is there; after the others it waits with their tail.
            QCOMPARE(column->children("controls").size(), k.capped ? 2 : 1);
            QTRY_COMPARE_WITH_TIMEOUT(deferredBuildCount(), qsizetype(0), 60000);
            const QList<ControlPtr> all = built->children("controls");
            QCOMPARE(all.size(), 2000);
            QCOMPARE(all.last()->id(), 2099);
        }
    }

    void typeNamesOutsideTheVocabularyAreNotKept()
    {
        ControlHost host;
        for (int i = 0; i < 3000; ++i) {
            const QString type = QStringLiteral("Made-up type %1").arg(i);
            const ControlPtr c = Control::fromMap(ctl(type, 100 + i), &host);
            QCOMPARE(c->type(), type);
        }
        QVERIFY(Control::internedTypeNameCount() <= 1024);
        const ControlPtr text = Control::fromMap(ctl("Text", 5), &host);
        QCOMPARE(text->type(), QStringLiteral("Text"));
    }

    void patchStopsAtTheFailingOperation()
    {
        ControlHost host;
        const ControlPtr c = Control::fromMap(ctl("Text", 1), &host);
        NotifyLog log;
        log.watch(c);
        QVERIFY_THROWS_EXCEPTION(VornError, c->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "a", 1},
                                                                    ValueList{9}, ValueList{0, 0, "b", 2}},
                                                          &host));
        QCOMPARE(c->getInt("a"), 1);
        QVERIFY(!c->has("b"));
        QCOMPARE(log.counts.value(1), 1);
        // Out-of-range list positions fail before anything is moved.
        const ControlPtr col = Control::fromMap(ctl("Column", 2, {{"controls", ValueList{ctl("Text", 3)}}}), &host);
        QVERIFY_THROWS_EXCEPTION(VornError, col->applyPatch(ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}}}},
                                                                      ValueList{3, 1, 0, 1, 5}},
                                                            &host));
        QCOMPARE(col->children("controls").size(), 1);
    }

    void methodCalls()
    {
        ControlHost host;
        const ControlPtr c = Control::fromMap(ctl("TextField", 1), &host);
        QList<std::pair<Value, std::optional<QString>>> replies;
        auto record = [&](Value r, std::optional<QString> e) { replies.append({r, e}); };

        // Two calls before any handler share one wait and resume once one is registered.
        c->invokeMethod("focus", Value(), record);
        c->invokeMethod("blur", Value(1), record);
        QVERIFY(replies.isEmpty());
        QStringList seen;
        const int h1 = c->addInvokeMethodListener([&](const QString &name, const Value &, MethodReply reply) {
            seen.append(name);
            reply(Value(name), std::nullopt);
        });
        QVERIFY(replies.isEmpty()); // resumes from the event loop
        QTRY_COMPARE(replies.size(), 2);
        QCOMPARE(seen, (QStringList{"focus", "blur"}));
        QCOMPARE(replies.at(0).first, Value("focus"));

        // Two handlers: a list of results, in order; a later asynchronous answer is awaited.
        replies.clear();
        MethodReply later;
        const int h2 = c->addInvokeMethodListener([&](const QString &, const Value &, MethodReply reply) {
            later = reply;
        });
        c->invokeMethod("x", Value(), record);
        QVERIFY(replies.isEmpty());
        later(Value(2), std::nullopt);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.at(0).first, Value(ValueList{"x", 2}));

        // A failure of any handler fails the call.
        replies.clear();
        c->removeInvokeMethodListener(h2);
        c->addInvokeMethodListener([](const QString &, const Value &, MethodReply reply) {
            reply({}, QStringLiteral("boom"));
        });
        c->invokeMethod("y", Value(), record);
        QCOMPARE(replies.at(0).second, std::optional<QString>(QStringLiteral("boom")));
        c->removeInvokeMethodListener(h1);
        replies.clear();

        // The handler that ended the wait is gone again: the call fails.
        const ControlPtr d = Control::fromMap(ctl("TextField", 2), &host);
        d->invokeMethod("focus", Value(), record);
        const int h = d->addInvokeMethodListener([](const QString &, const Value &, MethodReply r) { r(1, {}); });
        d->removeInvokeMethodListener(h);
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies.at(0).second, std::optional<QString>(QStringLiteral("No invoke method listeners registered.")));

        // No handler comes (a service this client lacks): the call is answered at once with
        // the type and the method, not left to the backend's timeout.
        replies.clear();
        const ControlPtr clip = Control::fromMap(ctl("Clipboard", 3), &host);
        clip->invokeMethod("set", Value("text"), record);
        QVERIFY(replies.isEmpty());
        QTRY_COMPARE(replies.size(), 1);
        QVERIFY(replies.at(0).second);
        QVERIFY2(replies.at(0).second->startsWith(QStringLiteral("Clipboard.set has no handler")),
                 qPrintable(*replies.at(0).second));
    }
};

QTEST_MAIN(TestControlTree)
#include "test_control_tree.moc"
