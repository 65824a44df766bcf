/*
 * Tests the Value type and its ordered map. Each slot builds values directly and compares them.
 * Equality is checked together with hashing, and map order is checked through removals and
 * re-insertions. The later slots cover copy isolation, the text form, and controls stored inside
 * values.
 */
#include "models/control.h"
#include "models/value.h"

#include <QtTest>

class TestValue : public QObject {
    Q_OBJECT
private slots:
    void numbersCompareByValue()
    {
        // An int and a double that hold the same number are equal and hash alike, but a bool, a
        // string and a number with the same meaning are not.
        QCOMPARE(Value(2), Value(2.0));
        QCOMPARE(qHash(Value(2)), qHash(Value(2.0)));
        QVERIFY(Value(2) != Value(2.5));
        QVERIFY(Value(true) != Value(1));
        QVERIFY(Value("1") != Value(1));
        QVERIFY(Value() == Value(nullptr));
    }

    void mapKeepsInsertionOrderAndReplacesInPlace()
    {
        ValueMap m;
        m.insert("b", 1);
        m.insert("a", 2);
        m.insert(Value(7), "seven");
        // Inserting "b" again replaces its value but keeps its first place, so the size stays 3.
        m.insert("b", 3);
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.at(0).first, Value("b"));
        QCOMPARE(m.at(0).second, Value(3));
        QCOMPARE(m.value("a"), Value(2));
        QCOMPARE(m.value(Value(7)), Value("seven"));
        QVERIFY(m.value("missing").isNil());
        // Removing the first key moves "a" to index 0.
        QVERIFY(m.remove("b"));
        QCOMPARE(m.at(0).first, Value("a"));
        // Order matters for equality.
        ValueMap x{{"a", 1}, {"b", 2}}, y{{"b", 2}, {"a", 1}};
        QVERIFY(x != y);
    }

    void largeMapLookupsStayCorrectThroughEdits()
    {
        ValueMap m;
        for (int i = 0; i < 100; ++i)
            m.insert(QString("k%1").arg(i), i);
        QCOMPARE(m.value("k57"), Value(57));
        m.remove("k10");
        QCOMPARE(m.value("k57"), Value(57));
        QVERIFY(!m.contains("k10"));
        // A key that was removed and inserted again goes to the end, not back to its old place.
        m.insert("k10", -1);
        QCOMPARE(m.at(m.size() - 1).second, Value(-1));
        QCOMPARE(m.value("k99"), Value(99));
    }

    void copiesDoNotSeeLaterChanges()
    {
        Value a(ValueMap{{"list", ValueList{1, 2}}});
        Value b = a;
        // Changing a's nested list through references leaves b's list at two items.
        a.mapRef().find("list")->listRef().append(3);
        QCOMPARE(a["list"].list().size(), 3);
        QCOMPARE(b["list"].list().size(), 2);
        QVERIFY(a != b);
    }

    void textForm()
    {
        Value v(ValueMap{{"a", ValueList{1, 2.0, "x", nullptr}}, {"t", true}});
        // The double 2.0 keeps its ".0", which sets it apart from the int 1.
        QCOMPARE(v.toText(), QString(R"({"a": [1, 2.0, "x", null], "t": true})"));
        QCOMPARE(Value("plain").toText(), QString("plain"));
        QCOMPARE(Value(0.1).toText(), QString("0.1"));
    }

    void controlsCompareDeeply()
    {
        auto a = std::make_shared<Control>(5, "Text");
        auto b = std::make_shared<Control>(5, "Text");
        a->properties().insert("value", "hi");
        b->properties().insert("value", "hi");
        // Two separate controls with the same id, type and properties compare equal and hash
        // alike.
        QCOMPARE(Value(a), Value(b));
        QCOMPARE(qHash(Value(a)), qHash(Value(b)));
        b->properties().insert("value", "ho");
        QVERIFY(Value(a) != Value(b));
    }
};

QTEST_GUILESS_MAIN(TestValue)
#include "test_value.moc"
