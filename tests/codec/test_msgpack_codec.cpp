/*
 * Tests the MessagePack codec. encodeMsgpack must pick the smallest form for each value, and
 * decodeMsgpack must read every format back. Extension types 1, 2 and 3 carry date-times, times of
 * day and durations as text payloads. Errors split into IncompleteDataError for input that is cut
 * short and MsgpackFormatError for bad bytes. Further checks cover the nesting depth limit,
 * decoded texts sharing the input's storage, reading one value at an offset, a seeded random round
 * trip, and the wide UTF-8 check agreeing with the scalar one.
 */
#include "models/control.h"
#include "models/diagnostics.h"
#include "transport/msgpack_codec.h"
#include "transport/msgpack_detail.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <limits>

// Needed so Value can be a QTest column type.
Q_DECLARE_METATYPE(Value)

namespace {

// Turns the hex strings of the data rows into raw bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Collects the lines sent to the diagnostics sink while captureDiagnostic is installed; the test
// that uses it clears it first.
QStringList g_diagnostics;
void captureDiagnostic(const QString &line) { g_diagnostics << line; }

// Nested arrays: `levels` containers, the innermost empty.
QByteArray nestedArrays(int levels)
{
    // Each header except the last announces one element, and that element is the next header. The
    // result is therefore levels bytes long and decodes to lists nested levels deep.
    QByteArray bytes(levels - 1, char(0x91));
    bytes.append(char(0x90));
    return bytes;
}

Value randomValue(QRandomGenerator &rng, int depth)
{
    // Once depth passes 3, kinds 9 and 10 (list and map) are no longer drawn. Containers thus
    // appear only at depths 0 through 3, and the tree is at most five values deep.
    const int kind = int(rng.bounded(depth > 3 ? 9 : 11));
    switch (kind) {
    case 0: return Value();
    case 1: return Value(rng.bounded(2) == 1);
    case 2: {
        // Integers of every width, both signs.
        const int bits = int(rng.bounded(64));
        // Shifting right by 63 - bits leaves a value below 2^(bits+1). For example, bits 7 shifts
        // by 56 and leaves at most 255, so small and large magnitudes are drawn equally often.
        const qint64 magnitude = qint64(rng.generate64() >> (63 - bits));
        return Value(rng.bounded(2) ? magnitude : -magnitude);
    }
    case 3: return Value(rng.generateDouble() * 1e6 - 5e5);
    case 4: {
        // The words mix empty, ASCII, two-, three- and four-byte UTF-8 text. With up to 39 of
        // them, text lengths cross the boundary between the short and the length-prefixed forms.
        static const char *const words[] = {"", "a", "Grüße", "日本", "🙂", "_c", "on_click"};
        QByteArray text;
        const int n = int(rng.bounded(40));
        for (int i = 0; i < n; ++i)
            text += words[rng.bounded(7)];
        return Value::fromUtf8(text);
    }
    case 5: {
        // Up to 299 bytes, so both bin8 and bin16 appear.
        QByteArray bytes(int(rng.bounded(300)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        return Value::fromBytes(bytes);
    }
    // Any 64-bit pattern, negative counts included.
    case 6: return Value(Duration{qint64(rng.generate64())});
    case 7: return Value(TimeOfDay{int(rng.bounded(24)), int(rng.bounded(60))});
    case 8:
        // Whole seconds plus 0..999 milliseconds in UTC, which is the millisecond precision the
        // writer keeps (see extensionsWritten).
        return Value(QDateTime::fromMSecsSinceEpoch(qint64(rng.bounded(4000000000.0)) * 1000 +
                                                        rng.bounded(1000),
                                                    QTimeZone::utc()));
    case 9: {
        ValueList list;
        const int n = int(rng.bounded(20));
        for (int i = 0; i < n; ++i)
            list.append(randomValue(rng, depth + 1));
        return Value(list);
    }
    default: {
        ValueMap map;
        const int n = int(rng.bounded(20));
        for (int i = 0; i < n; ++i)
            map.insert(rng.bounded(4) ? Value(QStringLiteral("k%1").arg(i)) : Value(i),
                       randomValue(rng, depth + 1));
        return Value(map);
    }
    }
}

} // namespace

class TestMsgpackCodec : public QObject {
    Q_OBJECT

private slots:
    void writerForms_data();
    void writerForms();
    void extHeaders_data();
    void extHeaders();
    void extRefusals();
    void readerFormats_data();
    void readerFormats();
    void readerErrors_data();
    void readerErrors();
    void depthLimit();
    void extensionsWritten();
    void dateTimesRead_data();
    void dateTimesRead();
    void badExtensionPayloads_data();
    void badExtensionPayloads();
    void unrepresentableValueWrittenAsExtZero();
    void textsAndBytesShareTheInput();
    void failedDecodeLeavesInputIntact();
    void offsetAdvancesPastOneValue();
    void randomValuesRoundTrip();
    void wideUtf8CheckAgreesWithScalar();
};

void TestMsgpackCodec::writerForms_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("prefix"); // expected first bytes
    QTest::addColumn<int>("size");          // expected total size

    // The size column defaults to the prefix length. It is given explicitly only for long values,
    // where the prefix covers just the header and first element.
    auto row = [](const char *name, const Value &v, const char *prefixHex, int size = -1) {
        const QByteArray prefix = hex(prefixHex);
        QTest::newRow(name) << v << prefix << (size < 0 ? int(prefix.size()) : size);
    };
    row("nil", Value(), "c0");
    row("false", Value(false), "c2");
    row("true", Value(true), "c3");
    // From here to the negative rows, each pair of rows sits on either side of a boundary where
    // the chosen integer form changes.
    row("0", Value(0), "00");
    row("127", Value(127), "7f");
    row("128", Value(128), "cc80");
    row("255", Value(255), "ccff");
    row("256", Value(256), "cd0100");
    row("65535", Value(65535), "cdffff");
    row("65536", Value(65536), "ce00010000");
    row("uint32 max", Value(qint64(4294967295LL)), "ceffffffff");
    row("2^32", Value(qint64(4294967296LL)), "cf0000000100000000");
    row("int64 max", Value(std::numeric_limits<qint64>::max()), "cf7fffffffffffffff");
    row("-1", Value(-1), "ff");
    row("-32", Value(-32), "e0");
    row("-33", Value(-33), "d0df");
    row("-128", Value(-128), "d080");
    row("-129", Value(-129), "d1ff7f");
    row("-32768", Value(-32768), "d18000");
    row("-32769", Value(-32769), "d2ffff7fff");
    row("int32 min", Value(qint64(-2147483648LL)), "d280000000");
    row("int32 min - 1", Value(qint64(-2147483649LL)), "d3ffffffff7fffffff");
    row("int64 min", Value(std::numeric_limits<qint64>::min()), "d38000000000000000");
    // Both doubles take nine bytes, so a double that is whole, or that would fit a smaller form,
    // is still written at full width.
    row("whole float", Value(2.0), "cb4000000000000000");
    row("float", Value(1.5), "cb3ff8000000000000");
    row("empty text", Value(""), "a0");
    // Text lengths count UTF-8 bytes, not characters: é counts as two.
    row("utf-8 text", Value(QStringLiteral("é")), "a2c3a9");
    // Worked sizes: a 1-byte header plus 31 bytes gives 32, a 2-byte header plus 32 gives 34, a
    // 3-byte header plus 256 gives 259, and a 5-byte header plus 65536 gives 65541.
    row("fixstr 31", Value(QString(31, u'x')), "bf78", 32);
    row("str8 32", Value(QString(32, u'x')), "d92078", 34);
    row("str16 256", Value(QString(256, u'x')), "da010078", 259);
    row("str32 65536", Value(QString(65536, u'x')), "db0001000078", 65541);
    row("empty bytes", Value::fromBytes({}), "c400");
    row("bin8", Value::fromBytes("\x01\x02"), "c4020102");
    row("bin16", Value::fromBytes(QByteArray(256, 'b')), "c5010062", 259);
    row("bin32", Value::fromBytes(QByteArray(65536, 'b')), "c60001000062", 65541);
    row("empty list", Value(ValueList{}), "90");
    row("list", Value(ValueList{1, "a", Value()}), "9301a161c0");
    row("fixarray 15", Value(ValueList(15, Value(1))), "9f01", 16);
    row("array16 16", Value(ValueList(16, Value(1))), "dc001001", 19);
    row("array32 65536", Value(ValueList(65536, Value())), "dd00010000c0", 65541);
    row("empty map", Value(ValueMap{}), "80");
    // Keys are written in insertion order, not sorted, and text and integer keys may be mixed.
    row("map keeps insertion order", Value(ValueMap{{"b", 1}, {"a", 2}, {3, true}}),
        "83a16201a1610203c3");
    ValueMap big;
    for (int i = 0; i < 16; ++i)
        big.append(i, Value());
    // Sixteen entries pass the short map limit of 15. The size is a 3-byte header plus 16 one-byte
    // keys and 16 one-byte nils: 3 + 32 = 35.
    row("map16 16", Value(big), "de001000c0", 35);
    row("duration ext", Value(Duration{1500000}), "c7070331353030303030");
}

void TestMsgpackCodec::writerForms()
{
    QFETCH(Value, value);
    QFETCH(QByteArray, prefix);
    QFETCH(int, size);
    const QByteArray bytes = encodeMsgpack(value);
    QCOMPARE(bytes.left(prefix.size()).toHex(), prefix.toHex());
    QCOMPARE(bytes.size(), size);
    // The decoded value must also equal the original, so every writer row is a round trip as well.
    QCOMPARE(decodeMsgpack(bytes), value);
}

void TestMsgpackCodec::extHeaders_data()
{
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<QByteArray>("header");
    // Payload sizes 1, 2, 4, 8 and 16 use the fixext headers; any other size up to 255, including
    // 0, 3 and 17, uses ext 8 with a length byte. Each header ends with the type, here 5.
    QTest::newRow("empty") << 0 << hex("c70005");
    QTest::newRow("fixext 1") << 1 << hex("d405");
    QTest::newRow("fixext 2") << 2 << hex("d505");
    QTest::newRow("3 is ext 8") << 3 << hex("c70305");
    QTest::newRow("fixext 4") << 4 << hex("d605");
    QTest::newRow("fixext 8") << 8 << hex("d705");
    QTest::newRow("fixext 16") << 16 << hex("d805");
    QTest::newRow("17 is ext 8") << 17 << hex("c71105");
    QTest::newRow("ext 8 max") << 255 << hex("c7ff05");
    QTest::newRow("ext 16") << 256 << hex("c8010005");
    QTest::newRow("ext 16 max") << 65535 << hex("c8ffff05");
    QTest::newRow("ext 32") << 65536 << hex("c90001000005");
}

void TestMsgpackCodec::extHeaders()
{
    QFETCH(int, payloadSize);
    QFETCH(QByteArray, header);
    const QByteArray payload(payloadSize, 'p');
    const QByteArray bytes = encodeMsgpackExt(5, payload);
    QCOMPARE(bytes.left(header.size()).toHex(), header.toHex());
    // The payload must follow the header unchanged.
    QCOMPARE(bytes.mid(header.size()), payload);
}

void TestMsgpackCodec::extRefusals()
{
    try {
        // encodeMsgpackExt refuses negative types with this exact message, even though the reader
        // accepts ext -1 and yields nil.
        encodeMsgpackExt(-1, "x");
        QFAIL("a negative ext type was written");
    } catch (const MsgpackFormatError &e) {
        QCOMPARE(e.message(), QStringLiteral("Negative ext type is reserved"));
    }
}

void TestMsgpackCodec::readerFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Value>("expected");

    QTest::newRow("positive fixint") << hex("05") << Value(5);
    QTest::newRow("negative fixint") << hex("fb") << Value(-5);
    QTest::newRow("uint8") << hex("ccff") << Value(255);
    QTest::newRow("uint16") << hex("cd1234") << Value(0x1234);
    QTest::newRow("uint16 max") << hex("cdffff") << Value(65535);
    QTest::newRow("uint32 max") << hex("ceffffffff") << Value(qint64(4294967295LL));
    QTest::newRow("uint64") << hex("cf0000000100000000") << Value(qint64(4294967296LL));
    // A value in a wider form than needed, such as 1 in uint64 or a 3-byte text in str32, is still
    // read.
    QTest::newRow("uint64 in int8 range") << hex("cf0000000000000001") << Value(1);
    QTest::newRow("int8") << hex("d080") << Value(-128);
    QTest::newRow("int16") << hex("d18000") << Value(-32768);
    QTest::newRow("int32") << hex("d280000000") << Value(qint64(-2147483648LL));
    QTest::newRow("int64") << hex("d3fffffffffffffffe") << Value(-2);
    // A float32 is read into the same double as Value(1.5).
    QTest::newRow("float32") << hex("ca3fc00000") << Value(1.5);
    QTest::newRow("float64") << hex("cb400921fb54442d18") << Value(3.141592653589793);
    QTest::newRow("nil") << hex("c0") << Value();
    QTest::newRow("false") << hex("c2") << Value(false);
    QTest::newRow("true") << hex("c3") << Value(true);
    QTest::newRow("fixstr") << hex("a3616263") << Value("abc");
    QTest::newRow("str8") << hex("d903616263") << Value("abc");
    QTest::newRow("str16") << hex("da0003616263") << Value("abc");
    QTest::newRow("str32") << hex("db00000003616263") << Value("abc");
    QTest::newRow("utf-8") << hex("a4f09f9982") << Value(QStringLiteral("🙂"));
    QTest::newRow("bin8") << hex("c4020102") << Value::fromBytes("\x01\x02");
    QTest::newRow("bin16") << hex("c500020102") << Value::fromBytes("\x01\x02");
    QTest::newRow("bin32") << hex("c6000000020102") << Value::fromBytes("\x01\x02");
    QTest::newRow("fixarray") << hex("920102") << Value(ValueList{1, 2});
    QTest::newRow("array16") << hex("dc00020102") << Value(ValueList{1, 2});
    QTest::newRow("array32") << hex("dd000000020102") << Value(ValueList{1, 2});
    QTest::newRow("fixmap") << hex("82a1620101a161") << Value(ValueMap{{"b", 1}, {1, "a"}});
    QTest::newRow("map16") << hex("de0001a16101") << Value(ValueMap{{"a", 1}});
    QTest::newRow("map32") << hex("df00000001a16101") << Value(ValueMap{{"a", 1}});
    // A repeated key keeps the position of its first occurrence but takes the value of its last.
    QTest::newRow("repeated key keeps its place, last value wins")
        << hex("83a16101a16202a16103") << Value(ValueMap{{"a", 3}, {"b", 2}});
    // Map keys may be any value, here a list.
    QTest::newRow("map key that is a list")
        << hex("81920102c3") << Value(ValueMap{{Value(ValueList{1, 2}), true}});
    // Unknown extension types read as nil, and reading carries on after their payload, so the
    // list's later elements survive.
    QTest::newRow("unknown ext type 7 reads nil, the rest intact")
        << hex("93d40778c70207616201") << Value(ValueList{Value(), Value(), 1});
    QTest::newRow("ext -1 reads nil") << hex("d6ff00000000") << Value();
    QTest::newRow("time of day ext") << hex("c70302393a35") << Value(TimeOfDay{9, 5});
    QTest::newRow("duration ext") << hex("c7070331353030303030") << Value(Duration{1500000});
    QTest::newRow("date-time ext") << hex("c71401323032342d30332d30315430393a30303a30305a")
                                   << Value(QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc()));
}

void TestMsgpackCodec::readerFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Value, expected);
    const Value got = decodeMsgpack(bytes);
    // The type is compared on its own, so a row also fails when the decoded kind differs from the
    // expected one, whatever == makes of them.
    QCOMPARE(got.type(), expected.type());
    QCOMPARE(got, expected);
}

void TestMsgpackCodec::readerErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // When true, the row expects IncompleteDataError, raised for input that ends too soon.
    // Otherwise it expects MsgpackFormatError.
    QTest::addColumn<bool>("incomplete");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing") << QByteArray() << true
                             << "Not enough data: require 1 more bytes, available 0";
    QTest::newRow("uint16 cut") << hex("cd01") << true
                                << "Not enough data: require 2 more bytes, available 1";
    QTest::newRow("text cut") << hex("a56162") << true
                              << "Not enough data: require 5 more bytes, available 2";
    // Declared lengths are checked against the bytes left: here 4294967295 are wanted and 1 is
    // present.
    QTest::newRow("huge text length") << hex("dbffffffff61") << true
                                      << "Not enough data: require 4294967295 more bytes, available 1";
    QTest::newRow("huge bin length") << hex("c6fffffff0") << true
                                     << "Not enough data: require 4294967280 more bytes, available 0";
    // The huge counts fail at the first missing element, after the elements present have been
    // read, so only 1 more byte is reported.
    QTest::newRow("huge array count") << hex("ddffffffff01") << true
                                      << "Not enough data: require 1 more bytes, available 0";
    QTest::newRow("huge map count") << hex("dfffffffffa16101") << true
                                    << "Not enough data: require 1 more bytes, available 0";
    QTest::newRow("ext type missing") << hex("c705") << true
                                      << "Not enough data: require 1 more bytes, available 0";
    // This byte is never valid in MessagePack and is refused even when a list still expects
    // elements.
    QTest::newRow("0xc1") << hex("c1") << false << "Invalid MessagePack format";
    QTest::newRow("0xc1 before the end of its list") << hex("92c1") << false
                                                     << "Invalid MessagePack format";
    QTest::newRow("bad utf-8 continuation") << hex("a2c328") << false
                                            << "Malformed UTF-8 in the MessagePack text at offset 1";
    // Offsets count from the start of the input: the list header, the 1 and the text header come
    // first, so the text begins at offset 3.
    QTest::newRow("utf-8 surrogate") << hex("9201a3eda080") << false
                                     << "Malformed UTF-8 in the MessagePack text at offset 3";
    QTest::newRow("overlong utf-8") << hex("a2c0af") << false
                                    << "Malformed UTF-8 in the MessagePack text at offset 1";
    QTest::newRow("utf-8 beyond U+10FFFF") << hex("a4f4908080") << false
                                           << "Malformed UTF-8 in the MessagePack text at offset 1";
    // Without an offset argument, the whole input must be a single value.
    QTest::newRow("bytes after the value") << hex("c000") << false
                                           << "1 bytes left after the MessagePack value";
}

void TestMsgpackCodec::readerErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, incomplete);
    QFETCH(QString, message);
    try {
        decodeMsgpack(bytes);
        QFAIL("decoded");
    } catch (const IncompleteDataError &e) {
        QVERIFY(incomplete);
        QCOMPARE(e.message(), message);
    } catch (const MsgpackFormatError &e) {
        QVERIFY(!incomplete);
        QCOMPARE(e.message(), message);
    }
}

void TestMsgpackCodec::depthLimit()
{
    // Exactly kMsgpackMaxDepth levels still decode.
    Value v = decodeMsgpack(nestedArrays(kMsgpackMaxDepth));
    int levels = 0;
    while (v.isList()) {
        ++levels;
        // The empty innermost list yields the default Value(0), which ends the loop after that
        // list has been counted.
        v = v.list().value(0, Value(0));
    }
    QCOMPARE(levels, kMsgpackMaxDepth);

    // One level more is a format error, not a crash.
    QVERIFY_THROWS_EXCEPTION(MsgpackFormatError, decodeMsgpack(nestedArrays(kMsgpackMaxDepth + 1)));
    // Maps count as levels too, and the limit holds for an input far deeper than the stack allows.
    QVERIFY_THROWS_EXCEPTION(MsgpackFormatError, decodeMsgpack(QByteArray(1000000, char(0x81))));
}

void TestMsgpackCodec::extensionsWritten()
{
    // Local date-times are written in UTC; the expected 09:00 for a 10:00 local time holds where
    // local time runs one hour ahead of UTC on that date.
    const QDateTime local(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
    QCOMPARE(VornMsgpackEncoder::extTypeForObject(Value(local)), 1);
    QCOMPARE(VornMsgpackEncoder::encodeObject(Value(local)), "2024-03-01T09:00:00.000+00:00");
    const QDateTime withMs = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 5), QTimeZone::utc());
    // A time before 1970 keeps its 5 milliseconds as the three digits .005.
    QCOMPARE(VornMsgpackEncoder::encodeObject(Value(withMs)), "1969-12-31T23:59:59.005+00:00");

    QCOMPARE(VornMsgpackEncoder::extTypeForObject(Value(TimeOfDay{9, 5})), 2);
    // Hour and minute are written without zero padding. Durations are written as a decimal count
    // of microseconds, 1500 ms giving 1500000, and a negative count keeps its sign.
    QCOMPARE(VornMsgpackEncoder::encodeObject(Value(TimeOfDay{9, 5})), "9:5");
    QCOMPARE(VornMsgpackEncoder::extTypeForObject(Value(Duration::fromMilliseconds(1500))), 3);
    QCOMPARE(VornMsgpackEncoder::encodeObject(Value(Duration::fromMilliseconds(1500))), "1500000");
    QCOMPARE(VornMsgpackEncoder::encodeObject(Value(Duration{-42})), "-42");

    // Through the writer and back: the date-time keeps its instant.
    const Value list(ValueList{local, TimeOfDay{9, 5}, Duration{-42}});
    const QByteArray bytes = encodeMsgpack(list);
    // mid(1, 3) skips the one-byte list header to reach the first element's ext header.
    QCOMPARE(bytes.mid(1, 3).toHex(), QByteArray("c71d01")); // 29-byte payload in ext 8
    const Value back = decodeMsgpack(bytes);
    QCOMPARE(back, list);
    // Comparing epoch milliseconds confirms the instant, independent of the zone the decoded value
    // carries.
    QCOMPARE(back.list().at(0).dateTime().toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
}

void TestMsgpackCodec::dateTimesRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    // Every row but the two zone-less ones names 09:00 UTC on that day through a different ISO
    // 8601 spelling.
    const QDateTime nineUtc(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc());
    QTest::newRow("wire form") << QByteArray("2024-03-01T09:00:00.000+00:00") << nineUtc;
    QTest::newRow("Z") << QByteArray("2024-03-01T09:00:00Z") << nineUtc;
    QTest::newRow("offset") << QByteArray("2024-03-01T10:30:00+01:30") << nineUtc;
    QTest::newRow("negative offset, no colon") << QByteArray("2024-03-01T08:00-0100") << nineUtc;
    QTest::newRow("basic form") << QByteArray("20240301T090000z") << nineUtc;
    // The comma fraction ,25 is 250 ms, and the six-digit fraction 123456 µs is cut to 123 ms.
    QTest::newRow("space and comma fraction")
        << QByteArray("2024-03-01 09:00:00,25Z") << nineUtc.addMSecs(250);
    QTest::newRow("microseconds") << QByteArray("2024-03-01T09:00:00.123456+00:00")
                                  << nineUtc.addMSecs(123);
    QTest::newRow("no zone is local time")
        << QByteArray("2024-03-01T10:00:00") << QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
    QTest::newRow("date alone is local midnight")
        << QByteArray("2024-03-01") << QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime);
    // A signed expanded year reaches past 9999.
    QTest::newRow("expanded year") << QByteArray("+010000-01-01T00:00:00Z")
                                   << QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc());
}

void TestMsgpackCodec::dateTimesRead()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    const Value v = VornMsgpackDecoder::decodeObject(1, text);
    QVERIFY(v.isDateTime());
    QCOMPARE(v.dateTime().toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    // What the writer makes of it reads back as the same instant.
    QCOMPARE(parseIsoDateTime(formatWireDateTime(v.dateTime())).toMSecsSinceEpoch(),
             expected.toMSecsSinceEpoch());
}

void TestMsgpackCodec::badExtensionPayloads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    // Every row must raise FormatError. Type 1 is a date-time, 2 a time of day, 3 a duration.
    QTest::newRow("date words") << 1 << QByteArray("yesterday");
    QTest::newRow("date empty") << 1 << QByteArray();
    QTest::newRow("30 February") << 1 << QByteArray("2024-02-30T00:00:00Z");
    QTest::newRow("hour 25") << 1 << QByteArray("2024-03-01T25:00:00Z");
    QTest::newRow("cut offset") << 1 << QByteArray("2024-03-01T09:00:00+0");
    QTest::newRow("trailing text") << 1 << QByteArray("2024-03-01T09:00:00Zx");
    QTest::newRow("time without colon") << 2 << QByteArray("905");
    QTest::newRow("time not numeric") << 2 << QByteArray("a:b");
    QTest::newRow("time out of range") << 2 << QByteArray("25:00");
    QTest::newRow("duration with a fraction") << 3 << QByteArray("1.5");
    QTest::newRow("duration empty") << 3 << QByteArray();
    // Twenty digits exceed the 19 digits of qint64, so the value is refused rather than wrapped.
    QTest::newRow("duration too large") << 3 << QByteArray("99999999999999999999");
}

void TestMsgpackCodec::badExtensionPayloads()
{
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QVERIFY_THROWS_EXCEPTION(FormatError, VornMsgpackDecoder::decodeObject(type, payload));
    // Inside a message the whole value is lost with it.
    QVERIFY_THROWS_EXCEPTION(FormatError, decodeMsgpack(QByteArray(1, char(0x91)) +
                                                        encodeMsgpackExt(type, payload)));
}

void TestMsgpackCodec::unrepresentableValueWrittenAsExtZero()
{
    g_diagnostics.clear();
    // The sink is reset right after encoding, before any QCOMPARE can return early, so no later
    // test writes into g_diagnostics.
    diagnostics::setSink(captureDiagnostic);
    const auto control = std::make_shared<Control>(7, QStringLiteral("Text"));
    const QByteArray bytes = encodeMsgpack(Value(ValueList{Value(control), 1}));
    diagnostics::setSink(nullptr);
    // The Control becomes an empty type-0 extension, the list's other element is still written,
    // and exactly one diagnostic names its type.
    QCOMPARE(bytes.toHex(), QByteArray("92c7000001"));
    QCOMPARE(g_diagnostics.size(), 1);
    QVERIFY2(g_diagnostics[0].startsWith("VornMsgpackEncoder: unknown type: Control: "),
             qPrintable(g_diagnostics[0]));
}

void TestMsgpackCodec::textsAndBytesShareTheInput()
{
    Value v;
    const char *begin;
    {
        const QByteArray input = encodeMsgpack(
            Value(ValueList{QString(40, u'x'), Value::fromBytes(QByteArray(40, 'b'))}));
        // Decoded texts and bytes point into the input's buffer instead of copies, which the
        // address range check shows.
        begin = input.constData();
        v = decodeMsgpack(input);
        const QByteArrayView text = v.list().at(0).utf8();
        QVERIFY(text.data() > begin && text.data() < begin + input.size());
        QVERIFY(!input.isDetached()); // the value holds a reference to it
    }
    // The input is gone from here; the value's pieces still hold its storage.
    QCOMPARE(v.list().at(0).toString(), QString(40, u'x'));
    QCOMPARE(v.list().at(1).bytes(), QByteArray(40, 'b'));

    // Unowned input may vanish after the call, so its pieces are copied.
    QByteArray storage = encodeMsgpack(Value(QString(40, u'y')));
    // Input from fromRawData does not own its bytes, so the decoder copies the pieces. Overwriting
    // the storage afterwards therefore leaves the value unchanged.
    const Value copied = decodeMsgpack(QByteArray::fromRawData(storage.constData(), storage.size()));
    storage.fill('z');
    QCOMPARE(copied.toString(), QString(40, u'y'));
}

void TestMsgpackCodec::failedDecodeLeavesInputIntact()
{
    // Many shared texts built, then a fault: the references taken for them are all returned.
    ValueList list;
    for (int i = 0; i < 10000; ++i)
        list.append(Value(QStringLiteral("text %1").arg(i)));
    QByteArray input = encodeMsgpack(Value(list));
    input.append(char(0xc1));
    // 10000 needs the 16-bit array header, and its low count byte at index 2 goes from 16 to 17
    // without a carry, so the header claims exactly one more element.
    input[2] = char(quint8(input[2]) + 1); // one more element than the list has: the 0xc1
    QVERIFY_THROWS_EXCEPTION(MsgpackFormatError, decodeMsgpack(input));
    // Detached again after the throw, so every reference taken for the 10000 texts was released.
    QVERIFY(input.isDetached());
    input.chop(1);
    input[2] = char(quint8(input[2]) - 1);
    {
        const Value v = decodeMsgpack(input);
        QCOMPARE(v.list().size(), 10000);
        QVERIFY(!input.isDetached());
    }
    // Once the value is gone, the input is the sole owner of its buffer again.
    QVERIFY(input.isDetached());
}

void TestMsgpackCodec::offsetAdvancesPastOneValue()
{
    // The 1, the one-letter text and the two-element list take 1, 2 and 3 bytes, so offset runs 0,
    // 1, 3, 6. The trailing a1 announces a text whose byte never comes.
    const QByteArray bytes = hex("01a16292c3c0") + hex("a1");
    qsizetype offset = 0;
    QCOMPARE(decodeMsgpack(bytes, offset), Value(1));
    QCOMPARE(offset, 1);
    QCOMPARE(decodeMsgpack(bytes, offset), Value("b"));
    QCOMPARE(decodeMsgpack(bytes, offset), Value(ValueList{true, Value()}));
    QCOMPARE(offset, 6);
    QVERIFY_THROWS_EXCEPTION(IncompleteDataError, decodeMsgpack(bytes, offset));
    QCOMPARE(offset, 6); // unchanged by the failure
}

void TestMsgpackCodec::randomValuesRoundTrip()
{
    // A fixed seed keeps every run's values identical, so a failure can be reproduced.
    QRandomGenerator rng(20240301);
    for (int i = 0; i < 300; ++i) {
        const Value v = randomValue(rng, 0);
        const QByteArray bytes = encodeMsgpack(v);
        const Value back = decodeMsgpack(bytes);
        if (back != v)
            QFAIL(qPrintable(QStringLiteral("round trip %1 changed %2 into %3")
                                 .arg(i)
                                 .arg(v.toText(), back.toText())));
        // Encoding the decoded value must give identical bytes, so reading keeps everything that
        // decides the written form.
        QCOMPARE(encodeMsgpack(back), bytes);
    }
}

void TestMsgpackCodec::wideUtf8CheckAgreesWithScalar()
{
    using namespace msgpack_detail;
    // Pieces that make well-formed and malformed text; joined at random, they put every kind of
    // fault at every position of a 32-byte block, across block edges and at the very end.
    static const char *const pieces[] = {
        "a", "0123456789abcdef", "\xc3\xa9", "\xe2\x80\x94", "\xf0\x9f\x99\x82", "\xf4\x8f\xbf\xbf",
        "\xef\xbf\xbf", "\xed\x9f\xbf",
        // faults
        "\x80", "\xc3", "\xe2\x80", "\xf0\x9f\x99", "\xc0\xaf", "\xc1\x81", "\xe0\x80\x80",
        "\xed\xa0\x80", "\xf0\x80\x80\x80", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff",
        "\xc3\xa9\xa9"};
    // The first kGood pieces are well-formed; picking from kGood onward yields a fault piece.
    constexpr int kGood = 8, kAll = int(sizeof pieces / sizeof *pieces);
    QRandomGenerator rng(99);
    int bad = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        const int n = 1 + int(rng.bounded(60));
        // About half the rounds place exactly one fault piece, at a random position from the start
        // to the last piece.
        const bool withFault = rng.bounded(2);
        const int faultAt = int(rng.bounded(n));
        for (int i = 0; i < n; ++i)
            text += pieces[withFault && i == faultAt ? kGood + int(rng.bounded(kAll - kGood))
                                                     : int(rng.bounded(kGood))];
        const auto *data = reinterpret_cast<const uchar *>(text.constData());
        const bool expected = isValidUtf8Scalar(data, text.size());
        bad += !expected;
        if (isValidUtf8Wide(data, text.size()) != expected)
            QFAIL(qPrintable("disagree on " + text.toHex(' ')));
    }
    // With about 10000 rounds carrying a fault, this floor shows the malformed path was reached
    // often.
    QVERIFY(bad > 5000); // the faults were really exercised
    // Valid text must stay valid when checked against QString's own decoder too.
    const QByteArray sample = QString::fromUtf8("Grüße — 🙂 日本語 ").repeated(50).toUtf8();
    // Fifty repeats make the input span many 32-byte blocks of the wide check.
    QVERIFY(isValidUtf8Wide(reinterpret_cast<const uchar *>(sample.constData()), sample.size()));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication without a GUI. The .moc include
// supplies the meta-object code for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestMsgpackCodec)
#include "test_msgpack_codec.moc"
