/*
 * Tells whether a buffer already holds one complete MessagePack value, without building it, so the
 * bytes can then go to decodePrevalidated. m_pending is a stack of items still owed, one entry per
 * open container above a bottom entry for the top-level value, and m_pos is an absolute index into
 * the data. Both survive between calls, so scan can be called again with the same, grown data
 * after NeedMore. Before each item, the bytes so far plus its header, payload and one byte per
 * declared item are checked against m_limit, so an oversized header is refused before its bytes
 * arrive. Unless lenient, texts are checked for UTF-8 and extension payloads are parsed.
 */
#include "msgpack_scanner.h"

#include "msgpack_codec.h"
#include "msgpack_detail.h"

#include <QtEndian>

using namespace msgpack_detail;

void MsgpackScanner::reset(qsizetype start, bool lenient)
{
    m_start = m_pos = start;
    m_lenient = lenient;
    // The bottom entry owes exactly one item: the top-level value.
    m_pending.assign(1, 1);
}

MsgpackScanner::Result MsgpackScanner::scan(const char *data, qsizetype size)
{
    const uchar *const base = reinterpret_cast<const uchar *>(data);
    // After Complete, further calls return Complete again without reading any bytes.
    if (m_pending.empty())
        return Result::Complete;
    while (true) {
        // m_pos only moves past whole headers and payloads, so a NeedMore leaves it at the start
        // of the unfinished item, whose header is read again on the next call.
        const qsizetype avail = size - m_pos;
        if (avail < 1)
            return Result::NeedMore;
        const uchar *p = base + m_pos;
        const uchar b = *p;
        qsizetype head = 1;     // header bytes
        quint64 length = 0;     // payload bytes after the header
        quint64 items = 0;      // for containers: items that follow
        bool container = false;
        enum { Plain, Text, Ext } kind = Plain;

        // Reads a 1-, 2- or 4-byte big-endian length; returns false when the length field itself
        // has not fully arrived.
        auto sized = [&](int bytes) -> bool {
            if (avail < 1 + bytes)
                return false;
            switch (bytes) {
            case 1: length = p[1]; break;
            case 2: length = qFromBigEndian<quint16>(p + 1); break;
            default: length = qFromBigEndian<quint32>(p + 1); break;
            }
            head = 1 + bytes;
            return true;
        };

        // Fixints are single bytes with no payload.
        if (b <= 0x7f || b >= 0xe0) {
        } else if (b <= 0x8f) {
            container = true;
            // A map owes its keys and its values, so a fixmap of 3 pairs owes 6 items.
            items = quint64(b & 0x0f) * 2;
        } else if (b <= 0x9f) {
            container = true;
            items = b & 0x0f;
        } else if (b <= 0xbf) {
            kind = Text;
            length = b & 0x1f;
        } else {
            switch (b) {
            case 0xc0: case 0xc2: case 0xc3: break;
            case 0xc1: throwInvalidFormat();
            case 0xc4: if (!sized(1)) return Result::NeedMore; break;
            case 0xc5: if (!sized(2)) return Result::NeedMore; break;
            case 0xc6: if (!sized(4)) return Result::NeedMore; break;
            // Ext headers also carry a type byte, which ends up at p[head - 1].
            case 0xc7: if (!sized(1)) return Result::NeedMore; kind = Ext; ++head; break;
            case 0xc8: if (!sized(2)) return Result::NeedMore; kind = Ext; ++head; break;
            case 0xc9: if (!sized(4)) return Result::NeedMore; kind = Ext; ++head; break;
            case 0xca: length = 4; break;
            case 0xcb: length = 8; break;
            case 0xcc: case 0xd0: length = 1; break;
            case 0xcd: case 0xd1: length = 2; break;
            case 0xce: case 0xd2: length = 4; break;
            case 0xcf: case 0xd3: length = 8; break;
            case 0xd4: kind = Ext; head = 2; length = 1; break;
            case 0xd5: kind = Ext; head = 2; length = 2; break;
            case 0xd6: kind = Ext; head = 2; length = 4; break;
            case 0xd7: kind = Ext; head = 2; length = 8; break;
            case 0xd8: kind = Ext; head = 2; length = 16; break;
            case 0xd9: if (!sized(1)) return Result::NeedMore; kind = Text; break;
            case 0xda: if (!sized(2)) return Result::NeedMore; kind = Text; break;
            case 0xdb: if (!sized(4)) return Result::NeedMore; kind = Text; break;
            case 0xdc: if (!sized(2)) return Result::NeedMore; container = true; items = length; length = 0; break;
            case 0xdd: if (!sized(4)) return Result::NeedMore; container = true; items = length; length = 0; break;
            case 0xde: if (!sized(2)) return Result::NeedMore; container = true; items = length * 2; length = 0; break;
            case 0xdf: if (!sized(4)) return Result::NeedMore; container = true; items = length * 2; length = 0; break;
            }
        }

        // Every item of a container takes at least one byte.
        if (quint64(m_pos - m_start) + quint64(head) + length + items > quint64(m_limit))
            throwTooLarge(quint64(m_pos - m_start) + quint64(head) + length + items, m_limit);
        if (container) {
            // The reader refuses a container inside kMsgpackMaxDepth others; the bottom
            // entry of the stack is not a container.
            if (m_pending.size() - 1 >= size_t(kMsgpackMaxDepth))
                throwTooDeep();
            // An empty container is consumed with its header and counts as one finished item
            // straight away.
            m_pos += head;
            if (items) {
                // The container itself counts as done only when its last item completes.
                m_pending.push_back(items);
                continue;
            }
        } else {
            // avail < head catches a fixext with only its marker byte present (head 2, avail 1),
            // where avail - head would be negative.
            if (quint64(avail - head) < length || avail < head)
                return Result::NeedMore;
            if (kind == Text && !m_lenient && !isValidUtf8(p + head, qsizetype(length)))
                throwBadUtf8(m_pos + head);
            // The decoded value is discarded; the call is there so that a bad payload throws
            // FormatError during the scan.
            if (kind == Ext && !m_lenient)
                VornMsgpackDecoder::decodeObject(qint8(p[head - 1]),
                                                 QByteArrayView(p + head, qsizetype(length)));
            m_pos += head + qsizetype(length);
        }

        // One item done: close every container it completes.
        while (--m_pending.back() == 0) {
            m_pending.pop_back();
            if (m_pending.empty())
                return Result::Complete;
        }
    }
}
