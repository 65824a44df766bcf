// Feeds arbitrary bytes to the stream deserializer in chunks whose size the input chooses, and
// checks that chunking changes nothing: the values, the faults and what stays buffered are
// those of the whole input given at once. A stream without faults gives what decoding its
// values one by one gives. Every value must survive a write and a second read unchanged; the
// input as a whole also goes through both UTF-8 checks. The message limit is small, so the
// fuzzer reaches it.
// Inputs that crash or trip a check belong in tests/codec/fuzz_regressions/.

#include "transport/msgpack_codec.h"
#include "transport/msgpack_detail.h"
#include "transport/streaming_msgpack_deserializer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kLimit = 64 * 1024;

struct Outcome {
    ValueList values;
    qint64 faults = 0;
    qsizetype buffered = 0;
    bool overLimit = false;
};

Outcome feed(const QByteArray &input, size_t chunk)
{
    StreamingMsgpackDeserializer deserializer(kLimit);
    Outcome out;
    for (qsizetype at = 0; at < input.size(); at += qsizetype(chunk)) {
        deserializer.addChunk(input.mid(at, qsizetype(chunk)));
        out.values += deserializer.decodeMessages(nullptr);
    }
    out.faults = deserializer.faultCount();
    out.buffered = deserializer.bufferedSize();
    out.overLimit = deserializer.overLimit();
    return out;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    check(msgpack_detail::isValidUtf8Wide(data, qsizetype(size)) ==
          msgpack_detail::isValidUtf8Scalar(data, qsizetype(size)));
    // The first byte picks the chunk size: 1 to 64 bytes, or everything at once.
    const size_t chunk = data[0] == 0xff ? std::max<size_t>(size, 1) : size_t(data[0] % 64) + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const Outcome whole = feed(input, size_t(std::max<qsizetype>(input.size(), 1)));
    const Outcome chunked = feed(input, chunk);
    check(chunked.faults == whole.faults);
    check(chunked.overLimit == whole.overLimit);
    check(chunked.buffered == whole.buffered);
    check(chunked.values.size() == whole.values.size());
    for (qsizetype i = 0; i < chunked.values.size(); ++i) {
        const QByteArray written = encodeMsgpack(chunked.values[i]);
        check(written == encodeMsgpack(whole.values[i]));
        check(encodeMsgpack(decodeMsgpack(written)) == written);
    }
    if (whole.faults == 0) {
        qsizetype offset = 0;
        qsizetype count = 0;
        try {
            while (offset < input.size()) {
                decodeMsgpack(input, offset);
                ++count;
            }
        } catch (const IncompleteDataError &) {
        }
        check(count == whole.values.size());
        check(input.size() - offset == whole.buffered);
    }
    return 0;
}
