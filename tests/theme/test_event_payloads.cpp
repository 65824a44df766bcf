/*
 * Tests the conversion of pointer and gesture detail structs into `ValueMap` payloads with short,
 * fixed keys. The data-driven `keyOrder` test pins the exact key sequence of every payload kind,
 * using `keysOf` to read keys in stored order. Other tests check the values: absent data keeps its
 * key with a null value, positions are made relative to a reference point, and time stamps are
 * kept in microseconds. The last test feeds real Qt mouse, wheel and drop events through the
 * adapter functions that fill these structs.
 */
#include "props/event_payloads.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

namespace {

// Iterates in the map's stored order, so joining the keys checks their order as well as their
// presence.
QStringList keysOf(const ValueMap &map)
{
    QStringList keys;
    for (const auto &[k, v] : map)
        keys << k.toString();
    return keys;
}

// Builds the {x, y} map form that positions and deltas take in the payloads.
Value point(double x, double y) { return Value(ValueMap{{"x", x}, {"y", y}}); }

} // namespace

class TestEventPayloads : public QObject {
    Q_OBJECT

private slots:
    void keyOrder_data()
    {
        QTest::addColumn<ValueMap>("map");
        QTest::addColumn<QString>("keys");
        QTest::newRow("pointer") << PointerEventDetails{}.toMap()
                                 << "k l g ts dev ps pMin pMax dist distMax size rMj rMn rMin rMax or tilt ld";
        QTest::newRow("scroll") << PointerScrollDetails{}.toMap() << "l g sd";
        QTest::newRow("tap down") << TapDownDetails{}.toMap() << "k l g";
        QTest::newRow("tap up") << TapUpDetails{}.toMap() << "k l g";
        QTest::newRow("long press down") << LongPressDownDetails{}.toMap() << "l g k";
        QTest::newRow("long press start") << LongPressStartDetails{}.toMap() << "l g";
        QTest::newRow("long press move") << LongPressMoveUpdateDetails{}.toMap() << "l g ofo lofo";
        QTest::newRow("long press end") << LongPressEndDetails{}.toMap() << "l g v";
        QTest::newRow("drag start") << DragStartDetails{}.toMap() << "k l g ts";
        // `DragUpdateDetails::toMap` needs two reference points, and default-constructed points
        // are used here.
        QTest::newRow("drag update") << DragUpdateDetails{}.toMap({}, {}) << "l g ld gd pd ts";
        QTest::newRow("drag end") << DragEndDetails{}.toMap() << "l g v pv";
        QTest::newRow("scale start") << ScaleStartDetails{}.toMap() << "gfp lfp pc ts";
        QTest::newRow("scale update") << ScaleUpdateDetails{}.toMap() << "gfp fpd lfp pc hs vs s rot ts";
        QTest::newRow("scale end") << ScaleEndDetails{}.toMap() << "pc v";
        QTest::newRow("force press") << ForcePressDetails{}.toMap() << "l g p";
        QTest::newRow("drag target") << DragTargetEvent{}.toMap() << "src_id x y";
        QTest::newRow("dismissible") << DismissibleUpdateEvent{}.toMap() << "direction progress reached previous_reached";
    }
    void keyOrder()
    {
        QFETCH(ValueMap, map);
        QFETCH(QString, keys);
        QCOMPARE(keysOf(map).join(' '), keys);
    }

    void pointerEventValues()
    {
        PointerEventDetails d;
        d.kind = PointerDeviceKind::InvertedStylus;
        d.local = {10.25, 3.5};
        d.global = {110.25, 53.5};
        d.timeStamp = Duration{1234567};
        d.device = 7;
        d.pressure = 0.5;
        // The reference point is subtracted from the local position to give "ld": 10.25 − 0.25 =
        // 10 and 3.5 − 0.5 = 3.
        const ValueMap withRef = d.toMap(QPointF(0.25, 0.5));
        QCOMPARE(withRef.value("k"), Value("invertedStylus"));
        QCOMPARE(withRef.value("l"), point(10.25, 3.5));
        QCOMPARE(withRef.value("g"), point(110.25, 53.5));
        QVERIFY(withRef.value("ts").isDuration());
        // The time stamp keeps its microsecond count without rounding.
        QCOMPARE(withRef.value("ts").duration().microseconds, 1234567);
        QCOMPARE(withRef.value("dev"), Value(7));
        QCOMPARE(withRef.value("ld"), point(10.0, 3.0));

        // Without a reference, and without kind or time stamp: keys stay, values are null.
        const ValueMap bare = PointerEventDetails{}.toMap();
        QVERIFY(bare.value("k").isNil() && bare.contains("k"));
        QVERIFY(bare.value("ts").isNil() && bare.contains("ts"));
        const Value ld = bare.value("ld");
        // Without a reference, "ld" is still a map whose x and y keys are both present but null.
        QVERIFY(ld["x"].isNil() && ld["y"].isNil() && ld.map().contains("x") && ld.map().contains("y"));
    }

    void dragUpdatePrimaryDelta()
    {
        // Fields are the first delta, the second delta, the primary delta and the time stamp. With
        // references (2, 5) and (100, 200), "ld" is (12 − 2, 20 − 5) = (10, 15) and "gd" is (112 −
        // 100, 220 − 200) = (12, 20).
        const DragUpdateDetails pan{{12, 20}, {112, 220}, std::nullopt, std::nullopt};
        const ValueMap panMap = pan.toMap({2, 5}, {100, 200});
        // A missing primary delta keeps its "pd" key with a null value.
        QVERIFY(panMap.contains("pd") && panMap.value("pd").isNil());
        QCOMPARE(panMap.value("ld"), point(10, 15));
        QCOMPARE(panMap.value("gd"), point(12, 20));
        const DragUpdateDetails horizontal{{12, 20}, {112, 220}, 4.5, Duration{99}};
        const ValueMap h = horizontal.toMap({2, 5}, {100, 200});
        QCOMPARE(h.value("pd"), Value(4.5));
        QCOMPARE(h.value("ts").duration().microseconds, 99);
    }

    void tapDownWithoutKind()
    {
        // A tap with no device kind still carries the "k" key, holding null.
        const ValueMap m = TapDownDetails{std::nullopt, {1, 2}, {3, 4}}.toMap();
        QVERIFY(m.contains("k") && m.value("k").isNil());
        const TapDownDetails touch{PointerDeviceKind::Touch, {}, {}};
        QCOMPARE(touch.toMap().value("k"), Value("touch"));
    }

    void dismissibleAndDragTarget()
    {
        // The direction enum is written as lower-camel text, and the two booleans map to "reached"
        // and "previous_reached" in that order.
        const ValueMap d = DismissibleUpdateEvent{DismissDirection::EndToStart, 0.25, false, true}.toMap();
        QCOMPARE(d.value("direction"), Value("endToStart"));
        QCOMPARE(d.value("progress"), Value(0.25));
        QCOMPARE(d.value("previous_reached"), Value(true));
        const DragTargetEvent target{42, 1.5, 2.5};
        QCOMPARE(target.toMap().value("src_id"), Value(42));
    }

    void qtAdapters()
    {
        // The positions are local, scene and global. The details take their "global" value from
        // the scene position, as the comment below notes.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.25, 4), QPointF(30.25, 24), QPointF(330, 424),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        // Qt time stamps are milliseconds, so 1500 becomes 1500000 microseconds.
        press.setTimestamp(1500);
        const PointerEventDetails d = pointerEventDetails(press);
        QCOMPARE(d.kind, std::optional(PointerDeviceKind::Mouse));
        QCOMPARE(d.local, QPointF(10.25, 4));
        QCOMPARE(d.global, QPointF(30.25, 24)); // the window position, not the screen's
        QCOMPARE(d.timeStamp->microseconds, 1500000);
        QCOMPARE(tapDownDetails(press).toMap().value("k"), Value("mouse"));

        // This event has no pixel delta and an angle delta of 120, one standard wheel notch. The
        // result is one notch's worth of pixels with the sign flipped.
        QWheelEvent wheel(QPointF(5, 6), QPointF(50, 60), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const ValueMap w = pointerScrollDetails(wheel).toMap();
        QCOMPARE(w.value("sd"), point(0, -kPixelsPerWheelNotch)); // rolled away from the user: up
        // When a pixel delta is present it is used instead of the angle delta, again with the sign
        // flipped: −7 becomes 7.
        QWheelEvent pixels(QPointF(5, 6), QPointF(50, 60), QPoint(0, -7), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QCOMPARE(pointerScrollDetails(pixels).toMap().value("sd"), point(0, 7));

        QMimeData mime;
        // A drag-move event's position becomes x and y, and the source id is passed in separately.
        QDropEvent move(QPointF(12.5, 30), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier, QEvent::DragMove);
        const ValueMap expected{{"src_id", 9}, {"x", 12.5}, {"y", 30.0}};
        QCOMPARE(dragTargetEvent(9, move).toMap(), expected);
    }
};

QTEST_MAIN(TestEventPayloads)
#include "test_event_payloads.moc"
