#pragma once

// MessagePack reader and writer for Value, with the client's three extension types
// (1 date-time, 2 time of day, 3 duration).
//
// The reader works over one contiguous byte array and a moving offset. Texts and bin values
// it hands out share that array's storage (no copies), so a decoded value keeps the array
// alive for as long as it holds a piece of it.

#include "models/errors.h"
#include "models/value.h"

#include <QByteArray>
#include <QByteArrayView>

// The bytes end inside a value. Not a fault of the stream: more bytes may complete it.
class IncompleteDataError : public VornError {
public:
    IncompleteDataError(qint64 required, qint64 available);
    qint64 required() const { return m_required; }
    qint64 available() const { return m_available; }

private:
    qint64 m_required;
    qint64 m_available;
};

// Bytes that are not MessagePack, malformed UTF-8, or nesting beyond the depth limit.
class MsgpackFormatError : public FormatError {
public:
    using FormatError::FormatError;
};

// A value longer than the stream's limit on one message (its header may only claim it).
class MessageTooLargeError : public FormatError {
public:
    MessageTooLargeError(quint64 claimed, qint64 limit);
};

// Containers nested deeper than this are refused; it bounds the reader's recursion.
inline constexpr int kMsgpackMaxDepth = 1000;

// Writes one value. Throws MsgpackFormatError for an extension payload it cannot frame.
QByteArray encodeMsgpack(const Value &value);
// Appends one value to `out`.
void encodeMsgpack(const Value &value, QByteArray &out);

// One extension value with the shortest header for its payload. Throws MsgpackFormatError
// for a negative type or a payload beyond 4 GiB.
QByteArray encodeMsgpackExt(int type, QByteArrayView payload);

// A date-time as the wire writes it: UTC, milliseconds always, microseconds when not zero,
// "+00:00" as the zone ("2024-03-01T09:00:00.000+00:00").
QByteArray formatWireDateTime(const QDateTime &dateTime);
// Any ISO 8601 date-time text: basic or extended form, "T" or a space between date and time,
// optional seconds and fraction, "Z" or an offset (UTC then), or no zone (local time then);
// a date alone means its midnight. Throws FormatError.
QDateTime parseIsoDateTime(QByteArrayView text);

// Reads exactly one value; bytes after it are a format error.
// Throws IncompleteDataError, MsgpackFormatError, or FormatError from an extension payload.
Value decodeMsgpack(const QByteArray &bytes);
// Reads one value starting at `offset` and moves `offset` past it. On error `offset` is
// left where it was.
Value decodeMsgpack(const QByteArray &bytes, qsizetype &offset);

// Extension encoder handed to the writer.
struct VornMsgpackEncoder {
    // 1 date-time, 2 time of day, 3 duration, 0 for anything the writer cannot represent.
    static int extTypeForObject(const Value &value);
    // The payload for extTypeForObject(value); empty for type 0, after a diagnostic line.
    static QByteArray encodeObject(const Value &value);
};

// Extension decoder handed to the reader.
struct VornMsgpackDecoder {
    // The value of an extension; nil for unknown types. Throws FormatError when the payload
    // of a known type does not parse.
    static Value decodeObject(int type, QByteArrayView payload);
};
