/*
 * Decodes MessagePack into Value with a recursive Reader that walks a pointer from an offset to
 * the end of one byte array. Texts and bin values are views into that array; ViewMaker hands out
 * the storage references they need in batches of 4096. Maps merge repeated keys, and a 64-bit
 * fingerprint set lets most new text keys skip the search. decodeAt checks the offset, runs the
 * reader and writes the new offset back only after success, so a throw leaves the caller's offset
 * unchanged. decodeMsgpack also validates UTF-8 and, in its one-argument form, refuses trailing
 * bytes; decodePrevalidated skips the UTF-8 check for data the scanner has already seen.
 */
#include "msgpack_codec.h"
#include "msgpack_detail.h"

#include <QtEndian>

#include <algorithm>

using namespace msgpack_detail;

IncompleteDataError::IncompleteDataError(qint64 required, qint64 available)
    : VornError(QStringLiteral("Not enough data: require %1 more bytes, available %2")
                    .arg(required)
                    .arg(available)),
      m_required(required), m_available(available)
{
}

namespace msgpack_detail {

void throwIncomplete(qint64 required, qint64 available)
{
    throw IncompleteDataError(required, available);
}

void throwInvalidFormat() { throw MsgpackFormatError(QStringLiteral("Invalid MessagePack format")); }

void throwTooDeep()
{
    throw MsgpackFormatError(
        QStringLiteral("MessagePack value nested deeper than %1 levels").arg(kMsgpackMaxDepth));
}

void throwBadUtf8(qsizetype offset)
{
    throw MsgpackFormatError(
        QStringLiteral("Malformed UTF-8 in the MessagePack text at offset %1").arg(offset));
}

void throwTooLarge(quint64 claimed, qint64 limit)
{
    throw MessageTooLargeError(claimed, limit);
}

} // namespace msgpack_detail

MessageTooLargeError::MessageTooLargeError(quint64 claimed, qint64 limit)
    : FormatError(QStringLiteral("The backend sent a message of at least %1 bytes; one message may hold at most %2 "
                                 "bytes (VORN_MAX_MESSAGE_BYTES)")
                      .arg(claimed)
                      .arg(limit))
{
}

namespace {

using Header = QTypedArrayData<char>;

// Texts and bin values share the input's storage. Instead of one atomic increment of the
// storage's reference count per view, references are taken in batches and the unused rest is
// handed back at the end; the input array itself holds one reference throughout, so the
// count never reaches zero while the reader runs, even when a failure unwinds half-built views.
class ViewMaker {
public:
    // The const_cast is only a way to reach the array's storage header; the bytes are never
    // written through it. A raw array has no header, and view then copies.
    explicit ViewMaker(const QByteArray &input)
        : m_header(const_cast<QByteArray &>(input).data_ptr().d_ptr())
    {
    }
    // Hands back the references left over from the last batch, so the count ends where it began
    // plus one per view still alive.
    ~ViewMaker()
    {
        if (m_budget)
            m_header->ref_.fetchAndAddRelaxed(-m_budget);
    }
    ViewMaker(const ViewMaker &) = delete;
    ViewMaker &operator=(const ViewMaker &) = delete;

    QByteArray view(const char *data, qsizetype size)
    {
        if (size == 0)
            return QByteArray();
        // Raw (unowned) input cannot be shared safely: copy.
        if (!m_header)
            return QByteArray(data, size);
        // One atomic add buys 4096 references; each view then spends one without touching the
        // counter.
        if (m_budget == 0) {
            m_header->ref_.fetchAndAddRelaxed(kBatch);
            m_budget = kBatch;
        }
        --m_budget;
        // The new array adopts one of the bought references and points into the input's own bytes.
        return QByteArray(QByteArray::DataPointer(m_header, const_cast<char *>(data), size));
    }

private:
    static constexpr int kBatch = 4096;
    Header *m_header;
    int m_budget = 0;
};

class Reader {
public:
    // The offset must already lie within 0..size; decodeAt checks this.
    Reader(const QByteArray &input, qsizetype offset, bool validateUtf8)
        : m_begin(reinterpret_cast<const uchar *>(input.constData())), m_p(m_begin + offset),
          m_end(m_begin + input.size()), m_validate(validateUtf8), m_views(input)
    {
    }

    qsizetype offset() const { return m_p - m_begin; }

    // depth counts the containers around this value; the top level is 0.
    Value read(int depth)
    {
        need(1);
        const uchar b = *m_p++;
        if (b <= 0x7f)
            return Value(qint64(b));
        // Negative fixints: 0xff reads as -1 and 0xe0 as -32.
        if (b >= 0xe0)
            return Value(qint64(qint8(b)));
        if (b <= 0x8f)
            return readMap(b & 0x0f, depth);
        if (b <= 0x9f)
            return readList(b & 0x0f, depth);
        if (b <= 0xbf)
            return readText(b & 0x1f);
        switch (b) {
        case 0xc0: return Value();
        case 0xc2: return Value(false);
        case 0xc3: return Value(true);
        // take reads the big-endian length before the payload it announces.
        case 0xc4: return readBytes(take<quint8>());
        case 0xc5: return readBytes(take<quint16>());
        case 0xc6: return readBytes(take<quint32>());
        case 0xc7: return readExt(take<quint8>());
        case 0xc8: return readExt(take<quint16>());
        case 0xc9: return readExt(take<quint32>());
        case 0xca: {
            const quint32 bits = take<quint32>();
            float f;
            // The bits are copied unchanged, then the float is widened to double.
            std::memcpy(&f, &bits, 4);
            return Value(double(f));
        }
        case 0xcb: {
            const quint64 bits = take<quint64>();
            double d;
            std::memcpy(&d, &bits, 8);
            return Value(d);
        }
        case 0xcc: return Value(qint64(take<quint8>()));
        case 0xcd: return Value(qint64(take<quint16>()));
        case 0xce: return Value(qint64(take<quint32>()));
        case 0xcf: return Value(qint64(take<quint64>()));
        case 0xd0: return Value(qint64(qint8(take<quint8>())));
        case 0xd1: return Value(qint64(qint16(take<quint16>())));
        case 0xd2: return Value(qint64(qint32(take<quint32>())));
        case 0xd3: return Value(qint64(take<quint64>()));
        // Fixext forms: the payload size comes from the marker byte and only the type byte
        // follows.
        case 0xd4: return readExt(1);
        case 0xd5: return readExt(2);
        case 0xd6: return readExt(4);
        case 0xd7: return readExt(8);
        case 0xd8: return readExt(16);
        case 0xd9: return readText(take<quint8>());
        case 0xda: return readText(take<quint16>());
        case 0xdb: return readText(take<quint32>());
        case 0xdc: return readList(take<quint16>(), depth);
        case 0xdd: return readList(take<quint32>(), depth);
        case 0xde: return readMap(take<quint16>(), depth);
        case 0xdf: return readMap(take<quint32>(), depth);
        // 0xc1 is the only marker byte not handled above.
        default: throwInvalidFormat(); // 0xc1
        }
    }

private:
    void need(qint64 n)
    {
        // Throws IncompleteDataError with the bytes wanted and the bytes left, without moving m_p.
        if (m_end - m_p < n)
            throwIncomplete(n, m_end - m_p);
    }

    template <typename T>
    T take()
    {
        need(sizeof(T));
        const T v = qFromBigEndian<T>(m_p);
        m_p += sizeof(T);
        return v;
    }

    Value readText(qint64 n)
    {
        need(n);
        const uchar *s = m_p;
        // The reported offset is the start of the text within the whole array.
        if (m_validate && !isValidUtf8(s, n))
            throwBadUtf8(s - m_begin);
        m_p += n;
        return Value::fromUtf8(m_views.view(reinterpret_cast<const char *>(s), n));
    }

    Value readBytes(qint64 n)
    {
        need(n);
        const uchar *s = m_p;
        m_p += n;
        return Value::fromBytes(m_views.view(reinterpret_cast<const char *>(s), n));
    }

    Value readExt(qint64 n)
    {
        // The type byte is signed and comes before the payload.
        const int type = qint8(take<quint8>());
        need(n);
        // The payload is a view of the input, used only during decodeObject, which builds a
        // separate value from it.
        const QByteArrayView payload(m_p, n);
        m_p += n;
        return VornMsgpackDecoder::decodeObject(type, payload);
    }

    // Every element takes at least one byte, so never reserve more than the bytes left (nor
    // more than a modest block; growth covers the rest): a declared count beyond the input
    // ends as IncompleteDataError, not as a huge allocation.
    qsizetype reserveFor(qint64 n, qint64 bytesPerItem) const
    {
        // For example, a list that claims 1e9 items with 10 bytes left reserves 10; a map uses 2
        // bytes per entry; nothing reserves more than 65536.
        return qsizetype(std::min<qint64>({n, (m_end - m_p) / bytesPerItem, qint64(1) << 16}));
    }

    Value readList(qint64 n, int depth)
    {
        // Checked before reserving or reading items, so input 1000 containers deep throws here.
        if (depth >= kMsgpackMaxDepth)
            throwTooDeep();
        ValueList list;
        list.reserve(reserveFor(n, 1));
        for (qint64 i = 0; i < n; ++i)
            list.append(read(depth + 1));
        return Value(std::move(list));
    }

    Value readMap(qint64 n, int depth)
    {
        if (depth >= kMsgpackMaxDepth)
            throwTooDeep();
        Value result{ValueMap()};
        ValueMap &map = result.mapRef();
        map.reserve(reserveFor(n, 2));
        // A repeated key keeps its first place and takes the last value. Most maps have a
        // handful of distinct text keys, which their fingerprints tell apart without comparing.
        quint64 seen = 0; // fingerprints of the text keys so far
        for (qint64 i = 0; i < n; ++i) {
            // Short text keys, nearly all keys, are looked at in place before a value is made.
            if (m_p < m_end && (*m_p & 0xe0) == 0xa0) {
                const qsizetype size = *m_p++ & 0x1f;
                need(size);
                const uchar *text = m_p;
                if (m_validate && !isValidUtf8Scalar(text, size))
                    throwBadUtf8(text - m_begin);
                m_p += size;
                const QByteArrayView k(text, size);
                const quint64 bit = fingerprint(k);
                // For example, "_c" gives 95*7+99+2*13 = 790, which is bit 22, and "_i" gives 796,
                // which is bit 28. Distinct bits, so neither key causes a search.
                Value *existing = (seen & bit) ? findTextKey(map, k) : nullptr;
                seen |= bit;
                // A repeated key overwrites its value in place: {"a":1,"b":2,"a":3} reads as
                // {"a":3,"b":2}.
                if (existing)
                    *existing = read(depth + 1);
                else
                    map.append(Value::fromUtf8(m_views.view(reinterpret_cast<const char *>(text), size)),
                               read(depth + 1));
                continue;
            }
            // Any other key is read as a full value, one level deeper.
            Value key = read(depth + 1);
            Value *existing = nullptr;
            if (key.isString()) {
                const QByteArrayView k = key.utf8();
                const quint64 bit = fingerprint(k);
                if (seen & bit)
                    existing = findTextKey(map, k);
                seen |= bit;
            } else if (i > 0) {
                existing = map.find(key);
            }
            if (existing)
                *existing = read(depth + 1);
            else
                map.append(std::move(key), read(depth + 1));
        }
        return result;
    }

    static quint64 fingerprint(QByteArrayView k)
    {
        // Built from the first byte, the last byte and the length; an empty key always takes bit
        // 0.
        const unsigned h = k.isEmpty() ? 0 : unsigned(uchar(k.front())) * 7 + uchar(k.back()) + unsigned(k.size()) * 13;
        return quint64(1) << (h & 63);
    }

    static Value *findTextKey(ValueMap &map, QByteArrayView k)
    {
        // From 16 entries on, the lookup is left to map.find; below that, a linear scan compares
        // only text keys.
        if (map.size() >= 16)
            return map.find(k);
        for (auto &entry : map)
            if (entry.first.isString() && entry.first.utf8() == k)
                return &entry.second;
        return nullptr;
    }

    const uchar *const m_begin;
    const uchar *m_p;
    const uchar *const m_end;
    const bool m_validate;
    ViewMaker m_views;
};

Value decodeAt(const QByteArray &bytes, qsizetype &offset, bool validate)
{
    // An offset equal to the size is allowed and ends as IncompleteDataError(1, 0) from the first
    // need.
    if (offset < 0 || offset > bytes.size())
        throw MsgpackFormatError(QStringLiteral("Offset %1 outside the %2 bytes")
                                     .arg(offset)
                                     .arg(bytes.size()));
    Reader reader(bytes, offset, validate);
    Value value = reader.read(0);
    // Reached only when read returns, so on any throw the caller's offset keeps its old value.
    offset = reader.offset();
    return value;
}

} // namespace

Value msgpack_detail::decodePrevalidated(const QByteArray &bytes, qsizetype &offset)
{
    return decodeAt(bytes, offset, false);
}

Value decodeMsgpack(const QByteArray &bytes, qsizetype &offset)
{
    return decodeAt(bytes, offset, true);
}

Value decodeMsgpack(const QByteArray &bytes)
{
    qsizetype offset = 0;
    Value value = decodeAt(bytes, offset, true);
    // Two values back to back in one array fail here; the offset overload is the one that reads
    // them one at a time.
    if (offset != bytes.size())
        throw MsgpackFormatError(QStringLiteral("%1 bytes left after the MessagePack value")
                                     .arg(bytes.size() - offset));
    return value;
}
