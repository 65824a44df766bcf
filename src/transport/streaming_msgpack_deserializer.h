#pragma once

// Cuts a byte stream of concatenated MessagePack values (no length prefix) into whole values.
//
// A value that arrives over many chunks is not re-decoded for every chunk: a resumable scan
// that reads only headers and lengths (and checks texts and extension payloads, so errors
// surface exactly where a full decode would raise them) finds where the value ends, and the
// value is built once, when it is whole.

#include "models/value.h"

#include <QByteArray>
#include <QList>

#include <memory>

class QString;

class StreamingMsgpackDeserializer {
public:
    StreamingMsgpackDeserializer();
    ~StreamingMsgpackDeserializer();
    StreamingMsgpackDeserializer(const StreamingMsgpackDeserializer &) = delete;
    StreamingMsgpackDeserializer &operator=(const StreamingMsgpackDeserializer &) = delete;

    // Appends received bytes.
    void addChunk(const QByteArray &bytes);

    // The whole values the buffered bytes contain, in order; an incomplete tail is kept for
    // the next call. On malformed input everything buffered is dropped and the reader's error
    // (MsgpackFormatError, or FormatError from an extension payload) is thrown; values decoded
    // earlier in the same call are lost with it.
    ValueList decodeMessages();

    // Same, without throwing: gives the values decoded before the fault and sets `error` to
    // its text (empty when there was none). The buffer is dropped as above.
    ValueList decodeMessages(QString *error);

    // Bytes received and not yet given out as values.
    qsizetype bufferedSize() const;
    void clear();

private:
    struct Scan;
    QByteArray m_buffer;
    std::unique_ptr<Scan> m_scan; // progress over the incomplete value at the buffer's start
};
