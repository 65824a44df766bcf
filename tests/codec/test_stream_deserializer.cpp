#include "transport/msgpack_codec.h"
#include "transport/streaming_msgpack_deserializer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <utility>
#include <QTimeZone>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

QByteArray message(int action, const ValueMap &body)
{
    return encodeMsgpack(Value(ValueList{action, body}));
}

// The plain algorithm: every call decodes the buffered bytes from their first byte again.
// The deserializer must give exactly what this gives, call by call.
struct ReferenceStream {
    QByteArray builder;

    ValueList decode(QString &error)
    {
        error.clear();
        const QByteArray bytes = std::exchange(builder, QByteArray());
        qsizetype offset = 0;
        ValueList out;
        while (offset < bytes.size()) {
            try {
                out.append(decodeMsgpack(bytes, offset));
            } catch (const IncompleteDataError &) {
                break;
            } catch (const VornError &e) {
                error = e.message();
                return {};
            }
        }
        builder = bytes.mid(offset);
        return out;
    }
};

// Feeds `stream` in the given chunks to both and compares every call's outcome.
void compareWithReference(const QByteArray &stream, const QList<qsizetype> &cuts)
{
    StreamingMsgpackDeserializer deserializer;
    ReferenceStream reference;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends.append(stream.size());
    for (const qsizetype to : ends) {
        const QByteArray chunk = stream.mid(from, to - from);
        from = to;
        deserializer.addChunk(chunk);
        reference.builder.append(chunk);
        QString expectedError;
        const ValueList expected = reference.decode(expectedError);
        ValueList got;
        QString gotError;
        try {
            got = deserializer.decodeMessages();
        } catch (const VornError &e) {
            gotError = e.message();
        }
        QCOMPARE(gotError, expectedError);
        QCOMPARE(got, expected);
        QCOMPARE(deserializer.bufferedSize(), reference.builder.size());
    }
}

QList<QByteArray> fixtures()
{
    const QByteArray good1 = message(1, {{"session_id", Value()}, {"page_patch", ValueMap{{"a", 1}}}});
    const QByteArray good2 = message(
        2, {{"id", 5},
            {"patch", ValueList{ValueList{0}, ValueList{0, 1, QString(300, u'é'), 2.5}}},
            {"when", QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())},
            {"bin", Value::fromBytes(QByteArray(3000, 'b'))}});
    QByteArray deep(kMsgpackMaxDepth + 1, char(0x91));
    deep.append(char(0xc0));
    return {
        good1 + good2 + good1,
        good1 + hex("92c1") + good2,                         // 0xc1 inside a list
        good1 + hex("9203a2c328") + good2,                   // malformed UTF-8
        good2 + hex("91d6017a7a7a7a") + good1,               // date-time payload "zzzz"
        good1 + deep + good2,                                // too deep
        good1 + hex("dbffffff00") + QByteArray(100, 'x'),    // a text that never completes
        good1 + hex("ddffffffff") + QByteArray(100, char(0xc0)), // a list that never completes
    };
}

} // namespace

class TestStreamDeserializer : public QObject {
    Q_OBJECT

private slots:
    void twoValuesInOneChunk();
    void oneValueOverThreeChunks();
    void chunkEndingOnBoundaryLeavesBufferEmpty();
    void malformedStreamDropsBufferAndCarriesOn();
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

void TestStreamDeserializer::malformedStreamDropsBufferAndCarriesOn()
{
    const QByteArray good = message(2, {{"id", 1}, {"patch", ValueList{}}});
    StreamingMsgpackDeserializer d;
    d.addChunk(good + hex("c1") + good.left(4));
    try {
        d.decodeMessages();
        QFAIL("no error");
    } catch (const MsgpackFormatError &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid MessagePack format"));
    }
    QCOMPARE(d.bufferedSize(), 0);
    d.addChunk(good);
    QCOMPARE(d.decodeMessages(), ValueList{decodeMsgpack(good)});
}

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
    QCOMPARE(values.size(), 2);
    QCOMPARE(values[1], decodeMsgpack(good));
    QVERIFY(error.startsWith("Malformed UTF-8"));
    QCOMPARE(d.bufferedSize(), 0);
}

void TestStreamDeserializer::unownedChunkIsCopied()
{
    QByteArray storage = message(6, {{"message", "boom"}});
    const QByteArray expected = storage;
    StreamingMsgpackDeserializer d;
    d.addChunk(QByteArray::fromRawData(storage.constData(), storage.size()));
    storage.fill('\xc1'); // the sender's buffer is reused before the bytes are read
    QCOMPARE(d.decodeMessages(), ValueList{decodeMsgpack(expected)});
}

void TestStreamDeserializer::sameAsFullRedecode_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QList<QByteArray> streams = fixtures();
    for (int i = 0; i < streams.size(); ++i)
        QTest::addRow("fixture %d", i) << streams[i];
}

void TestStreamDeserializer::sameAsFullRedecode()
{
    QFETCH(QByteArray, stream);
    compareWithReference(stream, {});
    // Every way of cutting the stream in two, then in three around the middle.
    const qsizetype n = stream.size();
    const qsizetype step = qMax<qsizetype>(1, n / 200);
    for (qsizetype cut = 1; cut < n; cut += step) {
        compareWithReference(stream, {cut});
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
    QList<qsizetype> cuts;
    QRandomGenerator rng(7);
    for (qsizetype at = 0; at < n;) {
        at += 1 + rng.bounded(300);
        if (at < n)
            cuts.append(at);
    }
    compareWithReference(stream, cuts);
    cuts.clear();
    for (qsizetype at = 1; at < n && at < 1000; ++at)
        cuts.append(at); // byte by byte
    compareWithReference(stream.left(1000), cuts);
}

void TestStreamDeserializer::fuzzRegressions()
{
    const QDir dir(QStringLiteral(VORN_TEST_DATA_DIR "/fuzz_regressions"));
    const QStringList files = dir.entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QList<qsizetype> cuts;
        for (qsizetype at = 7; at < bytes.size(); at += 7)
            cuts.append(at);
        compareWithReference(bytes, {});
        compareWithReference(bytes, cuts);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestStreamDeserializer)
#include "test_stream_deserializer.moc"
