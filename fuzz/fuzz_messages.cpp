// Reads arbitrary bytes as one message and its body record, as the session does with what
// the backend sends. Bad input may only end in the errors the records document.

#include "protocol/message.h"
#include "transport/msgpack_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Message message = Message::fromList(decodeMsgpack(bytes));
        switch (message.action) {
        case MessageAction::registerClient:
            RegisterClientResponseBody::fromJson(message.body);
            break;
        case MessageAction::patchControl: PatchControlRequestBody::fromJson(message.body); break;
        case MessageAction::invokeControlMethod:
            InvokeMethodRequestBody::fromJson(message.body);
            break;
        case MessageAction::sessionCrashed: SessionCrashedBody::fromJson(message.body); break;
        case MessageAction::controlEvent:
        case MessageAction::updateControl: break;
        }
        // What was read writes back as the same bytes, apart from what the reader normalises.
        const QByteArray again = encodeMsgpack(message.toList());
        if (encodeMsgpack(decodeMsgpack(again)) != again)
            __builtin_trap();
    } catch (const VornError &) {
    }
    return 0;
}
