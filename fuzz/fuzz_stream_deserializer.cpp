// Feeds arbitrary bytes to the stream deserializer in chunks whose size the input chooses,
// and checks it against the plain algorithm that re-decodes the buffered bytes from the start
// on every call; the input as a whole also goes through both UTF-8 checks. Every value it gives must also survive a write and a second read unchanged.
// Inputs that crash or trip a check belong in tests/codec/fuzz_regressions/.

#include "transport/msgpack_codec.h"
#include "transport/msgpack_detail.h"
#include "transport/streaming_msgpack_deserializer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

struct Outcome {
    ValueList values;
    bool failed = false;
};

Outcome referenceDecode(QByteArray &builder)
{
    Outcome out;
    const QByteArray bytes = std::exchange(builder, QByteArray());
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        try {
            out.values.append(decodeMsgpack(bytes, offset));
        } catch (const IncompleteDataError &) {
            break;
        } catch (const VornError &) {
            return {{}, true};
        }
    }
    builder = bytes.mid(offset);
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
    // The wide UTF-8 check must agree with the byte-wise one on any bytes.
    check(msgpack_detail::isValidUtf8Wide(data, qsizetype(size)) ==
          msgpack_detail::isValidUtf8Scalar(data, qsizetype(size)));
    // The first byte picks the chunk size: 1 to 64 bytes, or everything at once. The plain
    // algorithm is quadratic, so long inputs get fewer, larger chunks.
    size_t chunk = data[0] == 0xff ? size : size_t(data[0] % 64) + 1;
    ++data;
    --size;
    chunk = std::max(chunk, size / 48);

    StreamingMsgpackDeserializer deserializer;
    QByteArray reference;
    for (size_t at = 0; at < size; at += chunk) {
        const QByteArray piece(reinterpret_cast<const char *>(data + at),
                               qsizetype(std::min(chunk, size - at)));
        deserializer.addChunk(piece);
        reference.append(piece);
        const Outcome expected = referenceDecode(reference);
        Outcome got;
        try {
            got.values = deserializer.decodeMessages();
        } catch (const VornError &) {
            got.failed = true;
        }
        check(got.failed == expected.failed);
        check(deserializer.bufferedSize() == reference.size());
        check(got.values.size() == expected.values.size());
        for (qsizetype i = 0; i < got.values.size(); ++i) {
            const QByteArray written = encodeMsgpack(got.values[i]);
            check(written == encodeMsgpack(expected.values[i]));
            check(encodeMsgpack(decodeMsgpack(written)) == written);
        }
    }
    return 0;
}
