/*
 * Encodes a Value tree as MessagePack, appending the bytes to a QByteArray. A Writer writes
 * through raw cursor and limit pointers into the array's storage and calls ensure to reserve room
 * before writing. Its destructor trims the array to the bytes actually written. value sends lists
 * and maps to container, which recurses for each item, and every other value to scalar; any type
 * scalar does not list is written as an extension. If an encode throws, encodeMsgpack cuts the
 * array back to its size before the call.
 */
#include "msgpack_codec.h"
#include "msgpack_detail.h"

#include "models/diagnostics.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void throwTooLong()
{
    throw MsgpackFormatError(QStringLiteral("Size must be at most 0xFFFFFFFF"));
}

// Writes straight into the output array's storage, growing it geometrically; the array is
// cut to the written size when the writer is done.
class Writer {
public:
    // The cursor and the limit both start at the end of the existing content, so the first write
    // calls grow and the existing bytes are kept.
    explicit Writer(QByteArray &out) : m_out(out)
    {
        m_cur = m_out.data() + m_out.size();
        m_lim = m_out.data() + m_out.size();
    }
    // Drops the spare tail that grow allocated; this also runs during unwinding when an encode
    // throws.
    ~Writer() { m_out.resize(m_cur - m_out.constData()); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void value(const Value &v)
    {
        if (v.isList() || v.isMap())
            container(v);
        else
            scalar(v);
    }

    // Lists and maps write their scalar items in the loop and recurse only for containers.
    Q_NEVER_INLINE void container(const Value &v)
    {
        if (v.isList()) {
            const ValueList &list = v.list();
            // A fixarray holds up to 15 items and there is no 8-bit form, so 3 items give 0x93 and
            // 20 items give 0xdc 0x00 0x14.
            header(list.size(), 0x90, 15, 0, 0xdc, 0xdd);
            for (const Value &item : list)
                value(item);
        } else {
            const ValueMap &map = v.map();
            // The count is the number of pairs, so 2 entries give 0x82 followed by key, value,
            // key, value.
            header(map.size(), 0x80, 15, 0, 0xde, 0xdf);
            for (const auto &[key, item] : map) {
                value(key);
                value(item);
            }
        }
    }

    void scalar(const Value &v)
    {
        switch (v.type()) {
        case Value::Type::Nil: byte(0xc0); break;
        case Value::Type::Bool: byte(v.toBool() ? 0xc3 : 0xc2); break;
        case Value::Type::Int: integer(v.toInt()); break;
        case Value::Type::Double: {
            quint64 bits;
            const double d = v.toDouble();
            std::memcpy(&bits, &d, 8);
            // One reservation covers 0xcb and the 8 big-endian bytes, because put does not check
            // for room.
            ensure(9);
            *m_cur++ = char(0xcb);
            put<quint64>(bits);
            break;
        }
        case Value::Type::String: {
            const QByteArrayView s = v.utf8();
            // 5 bytes of text give 0xa5; 40 bytes give 0xd9 0x28.
            header(s.size(), 0xa0, 31, 0xd9, 0xda, 0xdb);
            raw(s.data(), s.size());
            break;
        }
        case Value::Type::Bytes: {
            const QByteArray b = v.bytes();
            // A fixMax of -1 turns off the fixed form, so 5 bytes give 0xc4 0x05.
            header(b.size(), 0, -1, 0xc4, 0xc5, 0xc6);
            raw(b.constData(), b.size());
            break;
        }
        default: {
            const int type = VornMsgpackEncoder::extTypeForObject(v);
            ext(type, VornMsgpackEncoder::encodeObject(v));
            break;
        }
        }
    }

    void ext(int type, QByteArrayView payload)
    {
        if (type < 0)
            throw MsgpackFormatError(QStringLiteral("Negative ext type is reserved"));
        const qsizetype n = payload.size();
        if (quint64(n) > 0xffffffffULL)
            throwTooLong();
        // Six bytes cover the largest header: 0xc9, a 4-byte length and the type byte. The payload
        // reserves its own room in raw.
        ensure(6);
        // Sizes 1, 2, 4, 8 and 16 use fixext with no length byte, so n=4 gives 0xd6, type. A size
        // of 3 gives 0xc7 0x03, type.
        switch (n) {
        case 1: byte(0xd4); break;
        case 2: byte(0xd5); break;
        case 4: byte(0xd6); break;
        case 8: byte(0xd7); break;
        case 16: byte(0xd8); break;
        default:
            if (n <= 0xff) {
                byte(0xc7);
                byte(quint8(n));
            } else if (n <= 0xffff) {
                byte(0xc8);
                put<quint16>(quint16(n));
            } else {
                byte(0xc9);
                put<quint32>(quint32(n));
            }
        }
        // Only the low 8 bits of the type are written.
        byte(quint8(qint8(type)));
        raw(payload.data(), n);
    }

private:
    void ensure(qsizetype n)
    {
        if (m_lim - m_cur < n)
            grow(n);
    }

    void grow(qsizetype n)
    {
        const qsizetype used = m_cur - m_out.constData();
        // Takes the largest of the space needed, twice the current size, and 256. For example,
        // used=300, n=9 and size 300 give 600. The pointers are recomputed because resize may move
        // the storage.
        const qsizetype size = std::max({used + n, m_out.size() * 2, qsizetype(256)});
        m_out.resize(size);
        m_cur = m_out.data() + used;
        m_lim = m_out.data() + m_out.size();
    }

    void byte(quint8 b)
    {
        ensure(1);
        *m_cur++ = char(b);
    }

    template <typename T>
    void put(T v)
    {
        // Writes without a room check, so every caller must reserve space first.
        qToBigEndian<T>(v, m_cur);
        m_cur += sizeof(T);
    }

    void raw(const char *data, qsizetype n)
    {
        ensure(n);
        // Keys and short texts dominate; copy them without a library call.
        if (n >= 8 && n <= 16) {
            quint64 a, b;
            std::memcpy(&a, data, 8);
            std::memcpy(&b, data + n - 8, 8);
            std::memcpy(m_cur, &a, 8);
            std::memcpy(m_cur + n - 8, &b, 8);
        } else if (n >= 4 && n < 8) {
            quint32 a, b;
            std::memcpy(&a, data, 4);
            std::memcpy(&b, data + n - 4, 4);
            std::memcpy(m_cur, &a, 4);
            std::memcpy(m_cur + n - 4, &b, 4);
        } else if (n < 4) {
            for (qsizetype i = 0; i < n; ++i)
                m_cur[i] = data[i];
        } else {
            std::memcpy(m_cur, data, size_t(n));
        }
        m_cur += n;
    }

    // A length header: the fixed form up to fixMax (none when fixMax < 0), else the 8-bit
    // (when op8 is set), 16-bit or 32-bit form.
    void header(qsizetype n, quint8 fix, int fixMax, quint8 op8, quint8 op16, quint8 op32)
    {
        ensure(5);
        if (n <= fixMax) {
            *m_cur++ = char(fix | quint8(n));
        } else if (op8 && n <= 0xff) {
            *m_cur++ = char(op8);
            *m_cur++ = char(quint8(n));
        } else if (n <= 0xffff) {
            *m_cur++ = char(op16);
            put<quint16>(quint16(n));
        } else if (quint64(n) <= 0xffffffffULL) {
            *m_cur++ = char(op32);
            put<quint32>(quint32(n));
        } else {
            // Lengths above 32 bits throw before any byte is written.
            throwTooLong();
        }
    }

    void integer(qint64 i)
    {
        // Nine bytes cover the largest form, 0xcf or 0xd3 followed by 8 bytes.
        ensure(9);
        if (i >= 0) {
            // 0 to 127 is the byte itself; 200 gives 0xcc 0xc8; 70000 gives 0xce and 4 bytes.
            if (i <= 0x7f) {
                *m_cur++ = char(i);
            } else if (i <= 0xff) {
                *m_cur++ = char(0xcc);
                *m_cur++ = char(i);
            } else if (i <= 0xffff) {
                *m_cur++ = char(0xcd);
                put<quint16>(quint16(i));
            } else if (i <= 0xffffffffLL) {
                *m_cur++ = char(0xce);
                put<quint32>(quint32(i));
            } else {
                *m_cur++ = char(0xcf);
                put<quint64>(quint64(i));
            }
        } else {
            // -32 to -1 is its own two's-complement byte, so -5 gives 0xfb and -100 gives 0xd0
            // 0x9c.
            if (i >= -32) {
                *m_cur++ = char(qint8(i));
            } else if (i >= -0x80) {
                *m_cur++ = char(0xd0);
                *m_cur++ = char(qint8(i));
            } else if (i >= -0x8000) {
                *m_cur++ = char(0xd1);
                put<quint16>(quint16(qint16(i)));
            } else if (i >= -0x80000000LL) {
                *m_cur++ = char(0xd2);
                put<quint32>(quint32(qint32(i)));
            } else {
                *m_cur++ = char(0xd3);
                put<quint64>(quint64(i));
            }
        }
    }

    QByteArray &m_out;
    char *m_cur;
    char *m_lim;
};

} // namespace

void encodeMsgpack(const Value &value, QByteArray &out)
{
    const qsizetype start = out.size();
    try {
        Writer writer(out);
        writer.value(value);
    } catch (...) {
        // The Writer has already trimmed the array to its cursor; this removes the partly written
        // value as well.
        out.truncate(start);
        throw;
    }
}

QByteArray encodeMsgpack(const Value &value)
{
    QByteArray out;
    encodeMsgpack(value, out);
    return out;
}

QByteArray encodeMsgpackExt(int type, QByteArrayView payload)
{
    QByteArray out;
    // The temporary Writer is destroyed at the end of this statement, which trims out before it is
    // returned.
    Writer(out).ext(type, payload);
    return out;
}
