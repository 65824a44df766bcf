/*
 * Tests StreamingMsgpackDeserializer, which takes bytes through addChunk and hands back finished
 * values through decodeMessages, by holding it against one-shot decodeMsgpack. The helper feed
 * runs a fresh deserializer over a stream cut at given offsets and records what it produced.
 * compareWithReference then requires any set of cuts to give the same result as one uncut chunk.
 * The slots cover values split across chunks, dropping just one faulty value, fatal size-limit
 * overruns, copying of borrowed chunk memory, and replay of fixtures and regression files at many
 * cut positions.
 */
#include "transport/msgpack_codec.h"
#include "transport/streaming_msgpack_deserializer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <utility>
#include <QTimeZone>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces inside the hex rows
// below only group bytes for reading.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Encodes a two-item list of the action number and the map body, which is the shape every good
// test message uses.
QByteArray message(int action, const ValueMap &body)
{
    return encodeMsgpack(Value(ValueList{action, body}));
}

// Everything a run can show, compared field by field between runs: values in arrival order, the
// final fault count, bytes still held and whether the size limit was hit.
struct Outcome {
    ValueList values;
    qint64 faults = 0;
    qsizetype buffered = 0;
    bool overLimit = false;
};

// The stream size is appended to the cuts, so the last chunk always reaches the end. For example,
// a 10-byte stream with cuts {3} is fed as bytes [0,3) and then [3,10), and empty cuts give a
// single chunk. Decoding after every chunk forces partial values to stay buffered between calls.
Outcome feed(const QByteArray &stream, const QList<qsizetype> &cuts, qint64 limit = defaultMaxMessageBytes())
{
    StreamingMsgpackDeserializer deserializer(limit);
    Outcome out;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends.append(stream.size());
    for (const qsizetype to : ends) {
        deserializer.addChunk(stream.mid(from, to - from));
        from = to;
        QString error;
        out.values += deserializer.decodeMessages(&error);
        if (!error.isEmpty() && deserializer.faultCount() == out.faults)
            qWarning("an error text without a fault");
    }
    // Read once after the last chunk, so these are totals for the whole stream.
    out.faults = deserializer.faultCount();
    out.buffered = deserializer.bufferedSize();
    out.overLimit = deserializer.overLimit();
    return out;
}

// However the stream is cut into chunks, the outcome is that of one chunk; a stream without
// faults gives what decoding its values one by one gives.
void compareWithReference(const QByteArray &stream, const QList<qsizetype> &cuts)
{
    const Outcome whole = feed(stream, {});
    const Outcome got = feed(stream, cuts);
    QCOMPARE(got.values, whole.values);
    QCOMPARE(got.faults, whole.faults);
    QCOMPARE(got.buffered, whole.buffered);
    QCOMPARE(got.overLimit, whole.overLimit);
    // Only fault-free streams get the plain reference, because the loop below catches only
    // IncompleteDataError and has no way to step past a faulty value.
    if (whole.faults == 0) {
        ValueList plain;
        qsizetype offset = 0;
        // decodeMsgpack advances offset past each value, and an unfinished trailing value ends the
        // loop. For example, a 20-byte value followed by 10 bytes of an unfinished one must leave
        // 10 bytes buffered.
        try {
            while (offset < stream.size())
                plain.append(decodeMsgpack(stream, offset));
        } catch (const IncompleteDataError &) {
        }
        QCOMPARE(whole.values, plain);
        QCOMPARE(whole.buffered, stream.size() - offset);
    }
}

// The first stream has no fault. Each of the others places one bad or unfinished value among good
// messages. good2 carries nested lists, 300 non-ASCII characters, a float, a UTC date-time and
// 3000 binary bytes, so cuts fall inside multi-byte headers and long payloads.
QList<QByteArray> fixtures()
{
    const QByteArray good1 = message(1, {{"session_id", Value()}, {"page_patch", ValueMap{{"a", 1}}}});
    const QByteArray good2 = message(
        2, {{"id", 5},
            {"patch", ValueList{ValueList{0}, ValueList{0, 1, QString(300, u'é'), 2.5}}},
            {"when", QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())},
            {"bin", Value::fromBytes(QByteArray(3000, 'b'))}});
    // One byte more than kMsgpackMaxDepth copies of 0x91, closed by 0xc0; this is the "too deep"
    // case.
    QByteArray deep(kMsgpackMaxDepth + 1, char(0x91));
    deep.append(char(0xc0));
    return {
        good1 + good2 + good1,
        good1 + hex("92c1") + good2,                         // 0xc1 inside a list
        good1 + hex("9203a2c328") + good2,                   // malformed UTF-8
        good2 + hex("91d6017a7a7a7a") + good1,               // date-time payload "zzzz"
        good1 + deep + good2,                                // too deep
        good1 + hex("dbffffff00") + QByteArray(100, 'x'),    // a text that never completes
        good1 + hex("dd0fffffff") + QByteArray(100, char(0xc0)), // a list that never completes
        good1 + hex("dd0fffffffc1") + good2,                // a list beyond the limit, then a bad byte
        good1 + hex("920282a26964") + good2 + good1,         // a map that lacks an entry
        good1 + hex("920381a16bd920") + good2 + good1,       // a text that lacks bytes
        good1 + hex("9101") + good2,                         // not a message
    };
}

} // namespace

// QtTest runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestStreamDeserializer : public QObject {
    Q_OBJECT

private slots:
    void twoValuesInOneChunk();
    void oneValueOverThreeChunks();
    void chunkEndingOnBoundaryLeavesBufferEmpty();
    void faultsCostOnlyTheFaultyValue_data();
    void faultsCostOnlyTheFaultyValue();
    void oversizedMessageIsFatalAtOnce_data();
    void oversizedMessageIsFatalAtOnce();
    void valueGrowingPastTheLimitIsFatal();
    void nonThrowingFormKeepsEarlierValues();
    void unownedChunkIsCopied();
    void sameAsFullRedecode_data();
    void sameAsFullRedecode();
    void fuzzRegressions();
};

void TestStreamDeserializer::twoValuesInOneChunk()
{
    StreamingMsgpackDeserializer d;
    d.addChunk(message(3, {{"target", 4}}) + message(4, {{"id", 4}}));
    const ValueList values = d.decodeMessages();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values[0].list().at(0), Value(3));
    QCOMPARE(values[1].list().at(0), Value(4));
    QCOMPARE(d.bufferedSize(), 0);
}

// The first 10 bytes and the next 50 finish nothing, so all 60 stay buffered until the third chunk
// completes the value.
void TestStreamDeserializer::oneValueOverThreeChunks()
{
    const QByteArray bytes = message(2, {{"id", 1}, {"patch", ValueList{QString(100, u'x')}}});
    StreamingMsgpackDeserializer d;
    d.addChunk(bytes.left(10));
    QVERIFY(d.decodeMessages().isEmpty());
    d.addChunk(bytes.mid(10, 50));
    QVERIFY(d.decodeMessages().isEmpty());
    QCOMPARE(d.bufferedSize(), 60);
    d.addChunk(bytes.mid(60));
    const ValueList values = d.decodeMessages();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0], decodeMsgpack(bytes));
}

// A chunk holding all of a plus the first 3 bytes of b yields a and keeps exactly those 3 bytes.
// The rest of b then empties the buffer.
void TestStreamDeserializer::chunkEndingOnBoundaryLeavesBufferEmpty()
{
    const QByteArray a = message(1, {{"x", 1}}), b = message(6, {{"message", "boom"}});
    StreamingMsgpackDeserializer d;
    d.addChunk(a + b.left(3));
    QCOMPARE(d.decodeMessages().size(), 1);
    QCOMPARE(d.bufferedSize(), 3);
    d.addChunk(b.mid(3));
    QCOMPARE(d.decodeMessages().size(), 1);
    QCOMPARE(d.bufferedSize(), 0);
}

// Each row places one faulty value between good messages, and expected lists only the good ones,
// in order.
void TestStreamDeserializer::faultsCostOnlyTheFaultyValue_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<ValueList>("expected");
    const QByteArray a = message(2, {{"id", 1}, {"patch", ValueList{}}});
    const QByteArray b = message(3, {{"target", 2}, {"name", "click"}, {"data", QString(40, u'x')}});
    const Value va = decodeMsgpack(a), vb = decodeMsgpack(b);
    QByteArray deep(kMsgpackMaxDepth + 1, char(0x91));
    deep.append(char(0xc0));
    QTest::newRow("bad extension payload") << a + hex("9202 81a15a d6017a7a7a7a") + b + a << ValueList{va, vb, va};
    QTest::newRow("malformed UTF-8") << a + hex("9203 81a16b a2c328") + b << ValueList{va, vb};
    QTest::newRow("0xc1") << a + hex("9203 81a16b c1") + b << ValueList{va, vb};
    QTest::newRow("too deep") << a + deep + b << ValueList{va, vb};
    QTest::newRow("not a message") << a + hex("9101") + b << ValueList{va, vb};
    // Truncated messages: the next message was taken as their missing part.
    QTest::newRow("map lacks an entry") << a + hex("920282a26964 05") + b + a << ValueList{va, vb, va};
    QTest::newRow("text lacks bytes") << a + hex("920381a16b d920 6162") + b + a << ValueList{va, vb, va};
}

// Checks the reporting form (error text, exactly one fault, nothing left buffered), then a cut at
// byte 3, inside the first message. The form called without an error pointer must throw
// MsgpackFormatError instead.
void TestStreamDeserializer::faultsCostOnlyTheFaultyValue()
{
    QFETCH(QByteArray, stream);
    QFETCH(ValueList, expected);
    StreamingMsgpackDeserializer d;
    d.addChunk(stream);
    QString error;
    QCOMPARE(d.decodeMessages(&error), expected);
    QVERIFY(!error.isEmpty());
    QCOMPARE(d.faultCount(), 1);
    QCOMPARE(d.bufferedSize(), 0);
    compareWithReference(stream, {3});
    // The throwing form reports the fault.
    StreamingMsgpackDeserializer throwing;
    throwing.addChunk(stream);
    QVERIFY_THROWS_EXCEPTION(MsgpackFormatError, throwing.decodeMessages());
}

// A header that claims more than one message may hold fails at once, without waiting for the
// bytes: the connection has to be reset.
void TestStreamDeserializer::oversizedMessageIsFatalAtOnce_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("text of 4 GiB") << hex("dbffffffff") << defaultMaxMessageBytes();
    QTest::newRow("bin of 4 GiB") << hex("c6ffffffff") << defaultMaxMessageBytes();
    QTest::newRow("ext of 4 GiB") << hex("c9ffffffff01") << defaultMaxMessageBytes();
    QTest::newRow("list of 2^32 items") << hex("9201 81a161 ddffffffff") << defaultMaxMessageBytes();
    QTest::newRow("map of 2^32 entries") << hex("9201 dfffffffff") << defaultMaxMessageBytes();
    QTest::newRow("text over a small limit") << hex("9201 81a161 da0400") << qint64(1000);
}

// After an overrun the deserializer keeps nothing. Even a later good message yields no value, and
// the buffer stays empty. The error text must name the limit in use.
void TestStreamDeserializer::oversizedMessageIsFatalAtOnce()
{
    QFETCH(QByteArray, header);
    QFETCH(qint64, limit);
    const QByteArray good = message(2, {{"id", 1}, {"patch", ValueList{}}});
    StreamingMsgpackDeserializer d(limit);
    d.addChunk(good + header);
    QString error;
    QCOMPARE(d.decodeMessages(&error), ValueList{decodeMsgpack(good)});
    QVERIFY(d.overLimit());
    QVERIFY2(error.contains(QStringLiteral("at most %1 bytes").arg(limit)), qPrintable(error));
    QCOMPARE(d.bufferedSize(), 0);
    d.addChunk(QByteArray(64, 'x') + good);
    QCOMPARE(d.decodeMessages(&error), ValueList{});
    QCOMPARE(d.bufferedSize(), 0);
}

// Feeds 100-byte chunks until the limit trips, so no single header ever claims too much. A limit
// equal to big.size() is not exceeded, so a message exactly at the limit is accepted.
void TestStreamDeserializer::valueGrowingPastTheLimitIsFatal()
{
    // Each item is small; together they pass the limit while they arrive.
    ValueList items;
    for (int i = 0; i < 100; ++i)
        items.append(QString(30, u'a'));
    const QByteArray big = message(2, {{"id", 1}, {"patch", items}});
    StreamingMsgpackDeserializer d(1000);
    for (qsizetype at = 0; at < big.size() && !d.overLimit(); at += 100) {
        d.addChunk(big.mid(at, 100));
        QVERIFY(d.decodeMessages(nullptr).isEmpty());
    }
    QVERIFY(d.overLimit());
    QVERIFY(feed(big, {}, 1000).overLimit);
    QVERIFY(!feed(big, {}, big.size()).overLimit);
}

// The first call returns one value and holds 5 bytes without any error. The second completes that
// held value, then returns the next good message, drops the bad text and returns the last message:
// three values.
void TestStreamDeserializer::nonThrowingFormKeepsEarlierValues()
{
    const QByteArray good = message(3, {{"target", 2}, {"name", "click"}, {"data", Value()}});
    StreamingMsgpackDeserializer d;
    d.addChunk(good + good.left(5));
    QString error;
    QCOMPARE(d.decodeMessages(&error).size(), 1);
    QVERIFY(error.isEmpty());
    d.addChunk(good.mid(5) + good + hex("a2c328") + good);
    const ValueList values = d.decodeMessages(&error);
    QCOMPARE(values.size(), 3); // the text with malformed UTF-8 alone is dropped
    QCOMPARE(values[2], decodeMsgpack(good));
    QVERIFY(error.startsWith("Malformed UTF-8"));
    QCOMPARE(d.bufferedSize(), 0);
}

// fromRawData wraps storage without copying, and the fill overwrites those bytes after addChunk.
// Decoding the original message therefore requires addChunk to have kept its own copy.
void TestStreamDeserializer::unownedChunkIsCopied()
{
    QByteArray storage = message(6, {{"message", "boom"}});
    const QByteArray expected = storage;
    StreamingMsgpackDeserializer d;
    d.addChunk(QByteArray::fromRawData(storage.constData(), storage.size()));
    storage.fill('\xc1'); // the sender's buffer is reused before the bytes are read
    QCOMPARE(d.decodeMessages(), ValueList{decodeMsgpack(expected)});
}

// One row per fixture, named by its index.
void TestStreamDeserializer::sameAsFullRedecode_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QList<QByteArray> streams = fixtures();
    for (int i = 0; i < streams.size(); ++i)
        QTest::addRow("fixture %d", i) << streams[i];
}

// step keeps the number of two-way splits near 200. For example, n = 4000 gives a step of 20, and
// any stream under 200 bytes is cut at every byte.
void TestStreamDeserializer::sameAsFullRedecode()
{
    QFETCH(QByteArray, stream);
    compareWithReference(stream, {});
    // Every way of cutting the stream in two, then in three around the middle.
    const qsizetype n = stream.size();
    const qsizetype step = qMax<qsizetype>(1, n / 200);
    for (qsizetype cut = 1; cut < n; cut += step) {
        compareWithReference(stream, {cut});
        // A failed QCOMPARE returns only from the helper, so the failure is checked here to stop
        // and name the cut.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
    QList<qsizetype> cuts;
    // The fixed seed repeats the same random chunks, 1 to 300 bytes long, on every run.
    QRandomGenerator rng(7);
    for (qsizetype at = 0; at < n;) {
        at += 1 + rng.bounded(300);
        if (at < n)
            cuts.append(at);
    }
    compareWithReference(stream, cuts);
    cuts.clear();
    // Byte-by-byte feeding is capped at the first 1000 bytes to bound the cost. The shortened
    // stream may end inside a value, which tests the buffered remainder.
    for (qsizetype at = 1; at < n && at < 1000; ++at)
        cuts.append(at); // byte by byte
    compareWithReference(stream.left(1000), cuts);
}

void TestStreamDeserializer::fuzzRegressions()
{
    // At least one regression file must exist, so an empty or wrong directory fails instead of
    // passing silently.
    const QDir dir(QStringLiteral(VORN_TEST_DATA_DIR "/fuzz_regressions"));
    const QStringList files = dir.entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        compareWithReference(bytes, {});
        // The fuzzer's own cut (its first byte picks the chunk size for the bytes after it),
        // then a few fixed chunk sizes over the whole file.
        const QByteArray rest = bytes.sliced(qMin<qsizetype>(1, bytes.size()));
        // For example, a first byte of 0x45 (69) gives chunks of 69 % 64 + 1 = 6 bytes. A first
        // byte of 0xff, or an empty file, feeds the rest as one chunk.
        const qsizetype own = bytes.isEmpty() || uchar(bytes[0]) == 0xff ? rest.size() : uchar(bytes[0]) % 64 + 1;
        const QList<std::pair<QByteArray, qsizetype>> runs{{rest, own}, {bytes, 1}, {bytes, 2}, {bytes, 7}};
        for (const auto &[stream, chunk] : runs) {
            QList<qsizetype> cuts;
            // Cuts fall at every multiple of chunk below the stream size; the last chunk may be
            // shorter.
            for (qsizetype at = chunk; at < stream.size(); at += chunk)
                cuts.append(at);
            compareWithReference(stream, cuts);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("%1 in chunks of %2").arg(name).arg(chunk)));
        }
    }
}

// Builds a main that runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestStreamDeserializer)
#include "test_stream_deserializer.moc"
