/*
 * Tests how protocol messages map to and from MessagePack values. A Message becomes a two-element
 * list of action number and body map, and fromList reverses that. Unknown action numbers raise
 * StateError and wrong shapes raise TypeError. Each body record's fromJson checks its field types
 * and quotes the offending key, and its toMap writes a fixed set of keys in a fixed order. Each
 * data-driven slot pairs a _data function that fills QTest rows with a slot of the same name that
 * QFETCHes them.
 */
#include "protocol/message.h"
#include "transport/msgpack_codec.h"

#include <QTest>

#include <limits>

// Needed so ValueMap can be a QTest column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(ValueMap)

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void messageListRoundTrip();
    void unknownWireNumber_data();
    void unknownWireNumber();
    void badMessageShapes_data();
    void badMessageShapes();
    void controlEventKeepsNilData();
    void invokeRequestTimeout_data();
    void invokeRequestTimeout();
    void invokeResponseResultAndError();
    void registrationAnswer();
    void patchRequest();
    void typeErrors_data();
    void typeErrors();
    void bodiesWrittenInKeyOrder();
    void pageMedia();
};

// The list form puts the action number first (updateControl is 4 here) and the body map second.
void TestMessages::messageListRoundTrip()
{
    const Message m{MessageAction::updateControl, ValueMap{{"id", 3}, {"props", ValueMap{{"value", "x"}}}}};
    const Value list = m.toList();
    QCOMPARE(list, Value(ValueList{4, ValueMap{{"id", 3}, {"props", ValueMap{{"value", "x"}}}}}));
    // Encoding and decoding before fromList shows that the list form survives the wire unchanged.
    QCOMPARE(Message::fromList(decodeMsgpack(encodeMsgpack(list))), m);
    // Every wire number from 1 through 6 must give an action whose integer value is that same
    // number.
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(int(Message::fromList(Value(ValueList{n, ValueMap{}})).action), n);
}

// 0 and 7 sit just outside the 1..6 range accepted above, and -1 checks that a negative number is
// refused the same way.
void TestMessages::unknownWireNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
}

void TestMessages::unknownWireNumber()
{
    QFETCH(int, number);
    try {
        Message::fromList(Value(ValueList{number, ValueMap{}}));
        QFAIL("accepted");
    } catch (const StateError &e) {
        // The text must also contain the rejected number, so a log shows which value came in.
        QVERIFY2(e.message().startsWith("No element"), qPrintable(e.message()));
        QVERIFY(e.message().contains(QString::number(number)));
    }
}

// Each row breaks exactly one rule of the shape: a list, exactly two elements, an integer first, a
// map second. The "action as text" row shows that a numeric string is not turned into a number.
void TestMessages::badMessageShapes_data()
{
    QTest::addColumn<Value>("value");
    QTest::newRow("not a list") << Value(ValueMap{{"action", 1}});
    QTest::newRow("one element") << Value(ValueList{1});
    QTest::newRow("three elements") << Value(ValueList{1, ValueMap{}, 3});
    QTest::newRow("action as text") << Value(ValueList{"1", ValueMap{}});
    QTest::newRow("body as list") << Value(ValueList{1, ValueList{}});
}

void TestMessages::badMessageShapes()
{
    QFETCH(Value, value);
    // QVERIFY_THROWS_EXCEPTION fails the row when nothing is thrown or when another exception type
    // escapes.
    QVERIFY_THROWS_EXCEPTION(TypeError, Message::fromList(value));
}

void TestMessages::controlEventKeepsNilData()
{
    const ControlEventBody event{12, QStringLiteral("click"), Value()};
    // The whole encoding is compared, so both the key order and the presence of the nil data entry
    // are fixed. The spaces in the literal only split it for reading and are removed before the
    // comparison.
    const QByteArray bytes = encodeMsgpack(Message{MessageAction::controlEvent, event.toMap()}.toList());
    // [3, {"target": 12, "name": "click", "data": nil}]
    QCOMPARE(bytes.toHex(),
             QByteArray("920383a6746172676574 0ca46e616d65a5636c69636ba464617461c0").replace(' ', ""));
}

// The timeout arrives in seconds and is held as a Duration in microseconds. When it is absent or
// nil it defaults to 10 seconds, that is 10'000'000.
void TestMessages::invokeRequestTimeout_data()
{
    QTest::addColumn<ValueMap>("extra");
    QTest::addColumn<qint64>("microseconds");
    QTest::newRow("absent") << ValueMap{} << qint64(10'000'000);
    QTest::newRow("nil") << ValueMap{{"timeout", Value()}} << qint64(10'000'000);
    QTest::newRow("3") << ValueMap{{"timeout", 3}} << qint64(3'000'000);
    // Seconds that do not fit in microseconds hold the largest whole-second duration.
    constexpr qint64 maxSeconds = std::numeric_limits<qint64>::max() / 1'000'000;
    // For example, the qint64 maximum 9223372036854775807 divided by 1'000'000 gives 9223372036854
    // seconds, so the expected value is 9223372036854000000 rather than an overflowed product. The
    // minimum row mirrors this with the same magnitude.
    QTest::newRow("huge") << ValueMap{{"timeout", std::numeric_limits<qint64>::max()}}
                          << maxSeconds * 1'000'000;
    QTest::newRow("huge negative") << ValueMap{{"timeout", std::numeric_limits<qint64>::min()}}
                                   << -maxSeconds * 1'000'000;
}

void TestMessages::invokeRequestTimeout()
{
    QFETCH(ValueMap, extra);
    QFETCH(qint64, microseconds);
    // The three required keys are present in every row, and each row's extra entries are added on
    // top of them.
    ValueMap body{{"control_id", 9}, {"call_id", "c1"}, {"name", "focus"}};
    for (const auto &[k, v] : extra)
        body.insert(k, v);
    const auto request = InvokeMethodRequestBody::fromJson(body);
    QCOMPARE(request.controlId, 9);
    QCOMPARE(request.callId, QStringLiteral("c1"));
    QCOMPARE(request.name, QStringLiteral("focus"));
    // A request without args reads them as nil.
    QVERIFY(request.args.isNil());
    QCOMPARE(request.timeout, Duration{microseconds});
}

void TestMessages::invokeResponseResultAndError()
{
    const auto ok = InvokeMethodResponseBody::success(9, "c1", Value()).toMap();
    // A success writes every key, with error present as nil, so the receiver always finds both
    // result and error.
    QCOMPARE(ok, (ValueMap{{"control_id", 9}, {"call_id", "c1"}, {"result", Value()}, {"error", Value()}}));
    QVERIFY(ok.contains("error"));

    // A failure carries the message as the error text and still writes a result key holding nil.
    const auto failed = InvokeMethodResponseBody::failure(9, "c1", "Unknown Text method: x").toMap();
    QCOMPARE(failed.value("error"), Value("Unknown Text method: x"));
    QVERIFY(failed.contains("result") && failed.value("result").isNil());

    // A record with both set still sends no result for a failed call.
    const InvokeMethodResponseBody both{9, "c1", Value(5), Value("boom")};
    QVERIFY(both.toMap().value("result").isNil());
}

// session_id and error are optional and read as nil when absent. succeeded() is true for a nil or
// empty error and false for any other text.
void TestMessages::registrationAnswer()
{
    auto answer = RegisterClientResponseBody::fromJson(
        {{"page_patch", ValueMap{{"route", "/"}, {"controls", ValueList{}}}}});
    QVERIFY(answer.sessionId.isNil());
    QVERIFY(answer.error.isNil());
    QVERIFY(answer.succeeded());
    QCOMPARE(answer.pagePatch, (ValueMap{{"route", "/"}, {"controls", ValueList{}}}));

    answer = RegisterClientResponseBody::fromJson(
        {{"session_id", "s1"}, {"page_patch", ValueMap{}}, {"error", ""}});
    QCOMPARE(answer.sessionId, Value("s1"));
    QVERIFY(answer.succeeded());

    answer = RegisterClientResponseBody::fromJson({{"page_patch", ValueMap{}}, {"error", "no such page"}});
    QVERIFY(!answer.succeeded());
}

void TestMessages::patchRequest()
{
    // The patch content is passed through as given; only its list type is checked, and typeErrors
    // rejects a map in its place.
    const ValueList patch{ValueList{0}, ValueList{0, 0, "value", "x"}};
    Value wire(ValueMap{{"id", 5}, {"patch", patch}});
    auto request = PatchControlRequestBody::fromJson(wire.map());
    QCOMPARE(request.id, 5);
    QCOMPARE(request.patch, patch);
    // The record's list is its own: changing it leaves the received message alone.
    request.patch[1].listRef()[3] = "y";
    QCOMPARE(wire.map().value("patch"), Value(patch));
}

// The record column picks the fromJson that the switch in typeErrors calls. The key column is the
// field that the error message must quote.
void TestMessages::typeErrors_data()
{
    QTest::addColumn<int>("record"); // 0 registration answer, 1 patch, 2 invoke, 3 crash
    QTest::addColumn<ValueMap>("body");
    QTest::addColumn<QString>("key");

    QTest::newRow("answer without page_patch") << 0 << ValueMap{{"session_id", "s"}} << "page_patch";
    QTest::newRow("answer page_patch a list") << 0 << ValueMap{{"page_patch", ValueList{}}} << "page_patch";
    // A non-text key inside page_patch is rejected too, and the error names page_patch, not the
    // inner key.
    QTest::newRow("answer page_patch key not text")
        << 0 << ValueMap{{"page_patch", ValueMap{{1, 2}}}} << "page_patch";
    QTest::newRow("answer session_id a number")
        << 0 << ValueMap{{"session_id", 4}, {"page_patch", ValueMap{}}} << "session_id";
    QTest::newRow("answer error a map")
        << 0 << ValueMap{{"page_patch", ValueMap{}}, {"error", ValueMap{}}} << "error";
    QTest::newRow("patch without id") << 1 << ValueMap{{"patch", ValueList{}}} << "id";
    // Integer fields refuse a whole-valued float such as 1.0.
    QTest::newRow("patch id a float") << 1 << ValueMap{{"id", 1.0}, {"patch", ValueList{}}} << "id";
    QTest::newRow("patch without patch") << 1 << ValueMap{{"id", 1}} << "patch";
    QTest::newRow("patch as map") << 1 << ValueMap{{"id", 1}, {"patch", ValueMap{}}} << "patch";
    const ValueMap invoke{{"control_id", 1}, {"call_id", "c"}, {"name", "focus"}};
    // Each of the three required invoke keys is removed in one row and replaced by a list in
    // another, giving six rows.
    for (const char *key : {"control_id", "call_id", "name"}) {
        ValueMap missing = invoke;
        missing.remove(key);
        QTest::addRow("invoke without %s", key) << 2 << missing << key;
        ValueMap mistyped = invoke;
        mistyped.insert(key, ValueList{});
        QTest::addRow("invoke %s a list", key) << 2 << mistyped << key;
    }
    ValueMap textTimeout = invoke;
    textTimeout.insert("timeout", "3");
    // The text "3" is refused even though the number 3 is accepted in invokeRequestTimeout.
    QTest::newRow("invoke timeout a text") << 2 << textTimeout << "timeout";
    QTest::newRow("crash without message") << 3 << ValueMap{} << "message";
    // A nil message counts as wrong, like a missing one.
    QTest::newRow("crash message nil") << 3 << ValueMap{{"message", Value()}} << "message";
}

void TestMessages::typeErrors()
{
    QFETCH(int, record);
    QFETCH(ValueMap, body);
    QFETCH(QString, key);
    try {
        switch (record) {
        case 0: RegisterClientResponseBody::fromJson(body); break;
        case 1: PatchControlRequestBody::fromJson(body); break;
        case 2: InvokeMethodRequestBody::fromJson(body); break;
        default: SessionCrashedBody::fromJson(body); break;
        }
        QFAIL("accepted");
    } catch (const TypeError &e) {
        // The key must appear inside double quotes, so a key that is only part of another word
        // does not match.
        QVERIFY2(e.message().contains('"' + key + '"'), qPrintable(e.message()));
    }
}

void TestMessages::bodiesWrittenInKeyOrder()
{
    // Iterating a ValueMap follows insertion order, so the joined string shows the order in which
    // toMap wrote its keys.
    auto keys = [](const ValueMap &m) {
        QStringList out;
        for (const auto &[k, v] : m)
            out << k.toString();
        return out.join(',');
    };
    const RegisterClientRequestBody registration{Value(), "", ValueMap{{"route", "/"}}};
    QCOMPARE(keys(registration.toMap()), QStringLiteral("session_id,page_name,page"));
    // A nil session_id is still written as a key rather than left out.
    QVERIFY(registration.toMap().value("session_id").isNil());
    QCOMPARE(keys(UpdateControlBody{3, {{"value", 1}}}.toMap()), QStringLiteral("id,props"));
    QCOMPARE(keys(InvokeMethodResponseBody{}.toMap()), QStringLiteral("control_id,call_id,result,error"));
    // This is the accepted counterpart of the crash rows in typeErrors.
    QCOMPARE(SessionCrashedBody::fromJson({{"message", "boom"}}).message, QStringLiteral("boom"));
}

void TestMessages::pageMedia()
{
    PageMediaData media;
    media.padding = {1, 2, 3, 4};
    media.devicePixelRatio = 1.25;
    // toMap writes every field, defaults included: empty PaddingData maps, "portrait" orientation
    // and a false 24-hour flag. The integer padding values come back as the doubles 1.0 to 4.0.
    const ValueMap m = media.toMap();
    QCOMPARE(m, (ValueMap{{"padding", ValueMap{{"top", 1.0}, {"right", 2.0}, {"bottom", 3.0}, {"left", 4.0}}},
                          {"view_padding", PaddingData{}.toMap()},
                          {"view_insets", PaddingData{}.toMap()},
                          {"device_pixel_ratio", 1.25},
                          {"orientation", "portrait"},
                          {"always_use_24_hour_format", false}}));
    // Floats stay floats on the wire, even when whole.
    QCOMPARE(encodeMsgpack(m.value("padding")).mid(1, 5).toHex(), QByteArray("a3746f70cb"));

    // Changing one nested inset makes the copies unequal, so == also compares the nested padding
    // records.
    PageMediaData other = media;
    QVERIFY(other == media);
    other.viewInsets.bottom = 300;
    QVERIFY(other != media);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication without a GUI. The .moc include
// supplies the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
