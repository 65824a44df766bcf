#pragma once

// Cuts a byte stream of concatenated messages (MessagePack values, no length prefix) into
// whole values.
//
// A value that is whole when first looked at is read in one pass that checks everything. A
// value that is not (cut short, faulty, or beyond the size limit) is not re-decoded for every
// chunk: a resumable scan that reads only headers and lengths (and checks texts, extension
// payloads, nesting and the size limit) finds where the value ends, and the value is built
// once, when it is whole, without checking again. The scan alone decides which fault a value
// has, so where the chunks were cut never changes it.
//
// Faults cost only what is malformed:
// - a value whose frame is sound but whose content is bad (malformed UTF-8, an extension
//   payload that does not parse) is dropped on its own, when the bytes after it start a
//   message;
// - otherwise (the byte 0xc1, nesting beyond the limit, a value that is not a message
//   [action, {text: ...}], or a dropped value followed by something that is no message start)
//   the stream is searched again from the byte after the faulty value's start for the next
//   message start (0x92, an action number 1 to 6, a map header), so a message that a truncated
//   one swallowed is found again.
// A value longer than the limit is fatal: everything is dropped and overLimit() turns true;
// the connection must be reset.

#include "models/value.h"

#include <QByteArray>
#include <QList>

#include <memory>

class QString;

// One message may hold at most this many bytes unless configured otherwise: 256 MiB, or the
// number in the environment variable VORN_MAX_MESSAGE_BYTES.
qint64 defaultMaxMessageBytes();

class StreamingMsgpackDeserializer {
public:
    explicit StreamingMsgpackDeserializer(qint64 maxMessageBytes = defaultMaxMessageBytes());
    ~StreamingMsgpackDeserializer();
    StreamingMsgpackDeserializer(const StreamingMsgpackDeserializer &) = delete;
    StreamingMsgpackDeserializer &operator=(const StreamingMsgpackDeserializer &) = delete;

    // Appends received bytes.
    void addChunk(const QByteArray &bytes);

    // The whole messages the buffered bytes contain, in order; an incomplete tail is kept for
    // the next call. Faults are skipped as described above; `error` (when given) receives the
    // text of the first fault of this call, or is emptied when there was none.
    ValueList decodeMessages(QString *error);

    // Same, but throws the first fault (MsgpackFormatError, FormatError from an extension
    // payload, MessageTooLargeError) after processing the buffer; the messages of this call are
    // then lost.
    ValueList decodeMessages();

    // Bytes received and not yet given out as values or dropped.
    qsizetype bufferedSize() const;
    // Faults seen since construction.
    qint64 faultCount() const { return m_faults; }
    // A value beyond the limit was announced: the stream cannot be followed any more.
    bool overLimit() const { return m_overLimit; }
    qint64 maxMessageBytes() const { return m_limit; }
    void clear();

private:
    struct Scan;
    void process(const QByteArray &bytes, qsizetype &offset, ValueList &out, QString *firstError);
    void fault(const QString &text, QString *firstError);

    QByteArray m_buffer;
    std::unique_ptr<Scan> m_scan;
    qint64 m_limit;
    qint64 m_faults = 0;
    bool m_overLimit = false;
};
