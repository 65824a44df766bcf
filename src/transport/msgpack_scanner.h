#pragma once

// Finds where one MessagePack value ends without building it, and can pick up where it
// stopped when the bytes ran out. It checks what the reader checks (the 0xc1 byte, UTF-8 of
// texts, extension payloads, nesting depth) in the same order, so it raises the same error
// at the same place a full decode would.

#include <QtGlobal>

#include <vector>

class MsgpackScanner {
public:
    enum class Result { Complete, NeedMore };

    // Forgets any progress; the next scan starts a new value at `start`.
    void reset(qsizetype start);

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
    qsizetype m_pos = 0; // the next item's first byte
    // Items still to come in each open container; the bottom entry stands for the value itself.
    std::vector<quint64> m_pending;
};
