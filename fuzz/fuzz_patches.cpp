// Applies arbitrary messages to a control tree the way the session does: page patches merge
// into the page, patch messages go to the control their id names. Whatever arrives, the tree
// stays consistent: every control in it is the one its id names in the index (no control takes
// over another's id), the page and its window keep ids 1 and 2, and no tree holds itself.

#include "models/control.h"
#include "models/errors.h"
#include "models/weak_value_map.h"
#include "protocol/message.h"
#include "transport/streaming_msgpack_deserializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

ValueMap skeleton()
{
    ValueMap window{{"_c", "Window"}, {"_i", 2}};
    ValueMap text{{"_c", "Text"}, {"_i", 3}, {"value", "a"}};
    ValueMap column{{"_c", "Column"}, {"_i", 4}, {"controls", ValueList{text}}};
    ValueMap view{{"_c", "View"}, {"_i", 5}, {"controls", ValueList{column}}};
    return ValueMap{{"_c", "Page"}, {"_i", 1}, {"window", window}, {"views", ValueList{view}}};
}

// Every control below `control` (itself included) is indexed under its id; counts nodes.
void checkTree(const ControlPtr &control, ControlHost &host, int depth, qsizetype &nodes)
{
    check(depth < 2000);
    check(++nodes < 1000000);
    check(host.controls().get(control->id()) == control);
    std::function<void(const Value &)> walk = [&](const Value &v) {
        if (v.isControl()) {
            check(v.control()->parent() == control);
            checkTree(v.control(), host, depth + 1, nodes);
        } else if (v.isList()) {
            for (const Value &e : v.list())
                walk(e);
        } else if (v.isMap()) {
            for (const auto &[k, e] : v.map())
                walk(e);
        }
    };
    for (const auto &[k, v] : control->properties())
        walk(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ControlHost host;
    const ControlPtr page = Control::fromMap(skeleton(), &host);
    StreamingMsgpackDeserializer stream(1 << 20);
    stream.addChunk(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const Value &value : stream.decodeMessages(nullptr)) {
        try {
            const Message message = Message::fromList(value);
            if (message.action == MessageAction::registerClient) {
                page->update(RegisterClientResponseBody::fromJson(message.body).pagePatch, true);
            } else if (message.action == MessageAction::patchControl) {
                const PatchControlRequestBody body = PatchControlRequestBody::fromJson(message.body);
                if (const ControlPtr control = host.controls().get(body.id))
                    control->applyPatch(body.patch, &host);
            }
        } catch (const VornError &) {
        }
        check(host.controls().get(1) == page);
        check(!page->child("window") || page->child("window")->id() == 2);
        qsizetype nodes = 0;
        checkTree(page, host, 0, nodes);
    }
    return 0;
}
