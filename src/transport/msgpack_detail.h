#pragma once

// Pieces shared by the reader, the writer and the stream scanner; not for other users.

#include "models/value.h"

#include <QByteArray>
#include <QtAlgorithms>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace msgpack_detail {

[[noreturn]] void throwIncomplete(qint64 required, qint64 available);
[[noreturn]] void throwInvalidFormat();
[[noreturn]] void throwTooDeep();
[[noreturn]] void throwBadUtf8(qsizetype offset);
[[noreturn]] void throwTooLarge(quint64 claimed, qint64 limit);

// Reads one value at `offset` like decodeMsgpack, but trusts that texts were already checked
// for UTF-8 (the stream scanner has seen every byte of the value).
Value decodePrevalidated(const QByteArray &bytes, qsizetype &offset);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// One byte at a time past runs of ASCII; quick for the short texts that make up most messages.
inline bool isValidUtf8Scalar(const uchar *s, qsizetype n)
{
    const uchar *const e = s + n;
    while (s < e) {
        // Runs of ASCII eight bytes at a time, jumping straight to the first byte >= 0x80.
        while (e - s >= 8) {
            quint64 a = qFromLittleEndian<quint64>(s) & 0x8080808080808080ULL;
            if (a) {
                s += qCountTrailingZeroBits(a) / 8;
                break;
            }
            s += 8;
        }
        while (s < e && *s < 0x80)
            ++s;
        if (s == e)
            return true;
        const uchar c = *s;
        if (c < 0xC2)
            return false;
        if (c < 0xE0) {
            if (e - s < 2 || (s[1] & 0xC0) != 0x80)
                return false;
            s += 2;
        } else if (c < 0xF0) {
            if (e - s < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
                return false;
            if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))
                return false;
            s += 3;
        } else if (c < 0xF5) {
            if (e - s < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 ||
                (s[3] & 0xC0) != 0x80)
                return false;
            if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))
                return false;
            s += 4;
        } else {
            return false;
        }
    }
    return true;
}

// The same check, 32 bytes at a time where the processor allows it (else byte-wise).
bool isValidUtf8Wide(const uchar *s, qsizetype n);

inline bool isValidUtf8(const uchar *s, qsizetype n)
{
    return n < 64 ? isValidUtf8Scalar(s, n) : isValidUtf8Wide(s, n);
}

} // namespace msgpack_detail
