#pragma once

// Finds where one MessagePack value ends without building it, and can pick up where it
// stopped when the bytes ran out. It checks what the reader checks (the 0xc1 byte, UTF-8 of
// texts, extension payloads, nesting depth) in the same order, so it raises the same error
// at the same place a full decode would. A lenient scan checks only the frame (0xc1 and the
// depth): it finds the end of a value whose texts or extension payloads are bad.
//
// A value may not span more than the size limit: a header that claims more (a text, or a
// container whose items need at least a byte each) throws MessageTooLargeError at once.

#include <QtGlobal>

#include <limits>
#include <vector>

class MsgpackScanner {
public:
    enum class Result { Complete, NeedMore };

    // Forgets any progress; the next scan starts a new value at `start`.
    void reset(qsizetype start, bool lenient = false);
    void setLimit(qint64 maxBytes) { m_limit = maxBytes; }

    // Continues over data[0, size). Complete: end() is the offset just past the value.
    // Throws MsgpackFormatError / FormatError like the reader.
    Result scan(const char *data, qsizetype size);

    qsizetype end() const { return m_pos; }
    // The bytes before `delta` were removed from the buffer.
    void shift(qsizetype delta)
    {
        m_pos -= delta;
        m_start -= delta;
    }
    bool started() const { return !m_pending.empty() || m_pos > m_start; }

private:
    qsizetype m_start = 0;
    qint64 m_limit = std::numeric_limits<qint64>::max();
    bool m_lenient = false;
    qsizetype m_pos = 0; // the next item's first byte
    // Items still to come in each open container; the bottom entry stands for the value itself.
    std::vector<quint64> m_pending;
};
