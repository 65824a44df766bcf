#include "streaming_msgpack_deserializer.h"

#include "msgpack_codec.h"
#include "msgpack_detail.h"
#include "msgpack_scanner.h"

#include <QString>

#include <exception>

struct StreamingMsgpackDeserializer::Scan {
    MsgpackScanner scanner;
    bool active = false; // a value starting at the buffer's first byte is being scanned
};

StreamingMsgpackDeserializer::StreamingMsgpackDeserializer() : m_scan(std::make_unique<Scan>()) {}
StreamingMsgpackDeserializer::~StreamingMsgpackDeserializer() = default;

void StreamingMsgpackDeserializer::addChunk(const QByteArray &bytes)
{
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
    m_scan->active = false;
}

namespace {

// Decodes the whole values in `bytes`, leaving the offset at the first byte not given out.
// A value that is not whole yet is handed to the scanner, which remembers how far it got so
// that later calls only look at new bytes.
void decodeAll(const QByteArray &bytes, qsizetype &offset, MsgpackScanner &scanner, bool &scanning,
               ValueList &out)
{
    while (offset < bytes.size()) {
        if (scanning) {
            if (scanner.scan(bytes.constData(), bytes.size()) == MsgpackScanner::Result::NeedMore)
                return;
            scanning = false;
            out.append(msgpack_detail::decodePrevalidated(bytes, offset));
            continue;
        }
        try {
            out.append(decodeMsgpack(bytes, offset));
        } catch (const IncompleteDataError &) {
            scanner.reset(offset);
            scanning = true;
        }
    }
}

} // namespace

ValueList StreamingMsgpackDeserializer::decodeMessages(QString *error)
{
    if (error)
        error->clear();
    ValueList result;
    QByteArray bytes = std::move(m_buffer);
    m_buffer = QByteArray();
    qsizetype offset = 0;
    try {
        decodeAll(bytes, offset, m_scan->scanner, m_scan->active, result);
    } catch (...) {
        // A malformed stream: what was buffered is lost, and the next chunk starts afresh.
        m_scan->active = false;
        if (!error)
            throw;
        try {
            throw;
        } catch (const VornError &e) {
            *error = e.message();
        } catch (const std::exception &e) {
            *error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            *error = QStringLiteral("Unknown failure while reading the stream");
        }
        return result;
    }
    if (offset == 0) {
        m_buffer = std::move(bytes);
    } else if (offset < bytes.size()) {
        m_buffer = bytes.sliced(offset); // a copy: the values keep sharing `bytes`
        m_scan->scanner.shift(offset);
    }
    return result;
}

ValueList StreamingMsgpackDeserializer::decodeMessages()
{
    return decodeMessages(nullptr);
}
