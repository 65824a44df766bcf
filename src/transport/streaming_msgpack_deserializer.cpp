#include "streaming_msgpack_deserializer.h"

#include "msgpack_codec.h"
#include "msgpack_detail.h"
#include "msgpack_scanner.h"

#include <QString>

#include <exception>

qint64 defaultMaxMessageBytes()
{
    static const qint64 limit = [] {
        bool ok = false;
        const qint64 configured = qEnvironmentVariable("VORN_MAX_MESSAGE_BYTES").toLongLong(&ok);
        return ok && configured > 0 ? configured : qint64(256) * 1024 * 1024;
    }();
    return limit;
}

struct StreamingMsgpackDeserializer::Scan {
    enum class Mode {
        Value,     // decoding values at the offset
        Skip,      // finding the end of a faulty value (lenient scan from faultStart)
        AfterSkip, // the faulty value ends at skipEnd: does a message start there?
        Resync,    // searching for the next message start from the offset
    };
    MsgpackScanner scanner; // the incomplete value at the offset (Value mode)
    bool scanning = false;
    MsgpackScanner skipper;
    Mode mode = Mode::Value;
    // Set by a fault, cleared by the next good message: the values after a fault take the scan
    // straight away, so a run of garbage does not also pay for a failed one-pass read per try.
    bool recovering = false;
    qsizetype faultStart = 0;
    qsizetype skipEnd = 0;

    void shift(qsizetype delta)
    {
        scanner.shift(delta);
        skipper.shift(delta);
        faultStart -= delta;
        skipEnd -= delta;
    }
};

namespace {

constexpr qsizetype kStartLength = 3; // 0x92, the action, the body's map header

// A message's first bytes as writers produce them: a two-element array, an action number 1 to
// 6 as a positive fixint, and the body's map header.
bool looksLikeMessageStart(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return p[0] == 0x92 && p[1] >= 1 && p[1] <= 6 && ((p[2] & 0xf0) == 0x80 || p[2] == 0xde || p[2] == 0xdf);
}

// [action number, {text: value, ...}]
bool isMessageShape(const Value &value)
{
    if (!value.isList() || value.list().size() != 2 || !value.list().at(0).isInt() || !value.list().at(1).isMap())
        return false;
    for (const auto &entry : value.list().at(1).map()) {
        if (!entry.first.isString())
            return false;
    }
    return true;
}

QString errorText()
{
    try {
        throw;
    } catch (const VornError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure while reading the stream");
    }
}

// The value at `offset` read with every check in one pass when it is whole, sound and within
// the limit; otherwise false with `offset` unchanged.
bool readWhole(const QByteArray &bytes, qsizetype &offset, qint64 limit, Value &value)
{
    qsizetype end = offset;
    try {
        value = decodeMsgpack(bytes, end);
    } catch (...) {
        value = Value();
        return false;
    }
    if (end - offset > limit) {
        value = Value();
        return false;
    }
    offset = end;
    return true;
}

} // namespace

StreamingMsgpackDeserializer::StreamingMsgpackDeserializer(qint64 maxMessageBytes)
    : m_scan(std::make_unique<Scan>()), m_limit(maxMessageBytes)
{
    m_scan->scanner.setLimit(m_limit);
    m_scan->skipper.setLimit(m_limit);
}

StreamingMsgpackDeserializer::~StreamingMsgpackDeserializer() = default;

void StreamingMsgpackDeserializer::addChunk(const QByteArray &bytes)
{
    if (m_overLimit)
        return;
    // An owned chunk is shared rather than copied; a raw one may vanish after this call.
    if (m_buffer.isEmpty() && const_cast<QByteArray &>(bytes).data_ptr().d_ptr())
        m_buffer = bytes;
    else
        m_buffer.append(bytes);
}

qsizetype StreamingMsgpackDeserializer::bufferedSize() const { return m_buffer.size(); }

void StreamingMsgpackDeserializer::clear()
{
    m_buffer.clear();
    m_scan->scanning = false;
    m_scan->recovering = false;
    m_scan->mode = Scan::Mode::Value;
}

void StreamingMsgpackDeserializer::fault(const QString &text, QString *firstError)
{
    ++m_faults;
    if (firstError && firstError->isEmpty())
        *firstError = text;
}

// Moves `offset` over what is done with: bytes before it are never needed again (a fault's
// start is kept while the faulty value is being skipped).
void StreamingMsgpackDeserializer::process(const QByteArray &bytes, qsizetype &offset, ValueList &out,
                                           QString *firstError)
{
    Scan &s = *m_scan;
    using Mode = Scan::Mode;
    const qsizetype size = bytes.size();
    for (;;) {
        switch (s.mode) {
        case Mode::Value: {
            if (offset >= size)
                return;
            const qsizetype start = offset;
            try {
                // A value that is whole and sound is read in one checked pass. Anything else (a
                // value cut short, any fault, a value beyond the limit) is taken again from its
                // start by the scanner, which alone decides which fault a value has and where (a
                // header claiming more than the limit before any error further in), so how the
                // bytes were cut cannot change the outcome. The one-pass attempt is made once per
                // value, so a value that arrives in many chunks is not read again per chunk.
                Value value;
                if (s.scanning || s.recovering || !readWhole(bytes, offset, m_limit, value)) {
                    if (!s.scanning) {
                        s.scanner.reset(start);
                        s.scanning = true;
                    }
                    if (s.scanner.scan(bytes.constData(), size) == MsgpackScanner::Result::NeedMore)
                        return;
                    s.scanning = false;
                    value = msgpack_detail::decodePrevalidated(bytes, offset);
                }
                if (isMessageShape(value)) {
                    out.append(std::move(value));
                    s.recovering = false;
                } else {
                    fault(QStringLiteral("A received value is not a message [action, {key: value}]: ") +
                              value.toText().left(200),
                          firstError);
                    s.recovering = true;
                    offset = start + 1;
                    s.mode = Mode::Resync;
                }
            } catch (const MessageTooLargeError &) {
                throw;
            } catch (...) {
                fault(errorText(), firstError);
                s.recovering = true;
                s.scanning = false;
                offset = start;
                s.faultStart = start;
                s.skipper.reset(start, true);
                s.mode = Mode::Skip;
            }
            break;
        }
        case Mode::Skip:
            try {
                if (s.skipper.scan(bytes.constData(), size) == MsgpackScanner::Result::NeedMore)
                    return;
                s.skipEnd = s.skipper.end();
                s.mode = Mode::AfterSkip;
            } catch (const MessageTooLargeError &) {
                throw;
            } catch (...) {
                // The frame itself is broken: where the value ends is unknown.
                offset = s.faultStart + 1;
                s.mode = Mode::Resync;
            }
            break;
        case Mode::AfterSkip:
            if (size - s.skipEnd < kStartLength)
                return;
            if (looksLikeMessageStart(bytes, s.skipEnd)) {
                offset = s.skipEnd;
                s.mode = Mode::Value;
            } else {
                offset = s.faultStart + 1;
                s.mode = Mode::Resync;
            }
            break;
        case Mode::Resync:
            while (offset + kStartLength <= size && !looksLikeMessageStart(bytes, offset))
                ++offset;
            if (offset + kStartLength > size)
                return;
            s.mode = Mode::Value;
            break;
        }
    }
}

ValueList StreamingMsgpackDeserializer::decodeMessages(QString *error)
{
    if (error)
        error->clear();
    ValueList result;
    if (m_overLimit)
        return result;
    QByteArray bytes = std::move(m_buffer);
    m_buffer = QByteArray();
    qsizetype offset = 0;
    try {
        process(bytes, offset, result, error);
    } catch (...) {
        // Beyond the limit: nothing after this point can be trusted.
        m_overLimit = true;
        fault(errorText(), error);
        clear();
        return result;
    }
    const bool holdingFault = m_scan->mode == Scan::Mode::Skip || m_scan->mode == Scan::Mode::AfterSkip;
    qsizetype keep = holdingFault ? qMin(offset, m_scan->faultStart) : offset;
    if (m_scan->mode == Scan::Mode::Resync)
        keep = qMin(offset, qMax<qsizetype>(0, bytes.size() - (kStartLength - 1)));
    if (keep == 0) {
        m_buffer = std::move(bytes);
    } else if (keep < bytes.size()) {
        m_buffer = bytes.sliced(keep); // a copy: the values keep sharing `bytes`
        m_scan->shift(keep);
    } else {
        m_scan->shift(keep);
    }
    return result;
}

ValueList StreamingMsgpackDeserializer::decodeMessages()
{
    QString error;
    const qint64 before = m_faults;
    ValueList values = decodeMessages(&error);
    if (m_faults == before)
        return values;
    throw MsgpackFormatError(error);
}
