// Tree and session figures:
//   RATIO tree_build_vs_decode      building the page from a 10,000-control registration answer,
//                                   over decoding the same bytes (goal: at most 3)
//   BENCH patch_replace_ops_per_s   single-property replace patches through the session's dispatch
//   BENCH patch_replace_with_decode_ops_per_s   the same, each patch decoded from its bytes first
//   BENCH bytes_per_control         heap growth of the 10,000-control page per control (mallinfo2)

#include "session/vorn_backend.h"

#include "models/control_build.h"
#include "models/weak_value_map.h"
#include "transport/msgpack_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

class LoopbackChannel : public VornBackendChannel {
public:
    using VornBackendChannel::VornBackendChannel;
    static inline LoopbackChannel *last = nullptr;
    void connect(ChannelConnectCallback done) override
    {
        last = this;
        done(std::nullopt);
    }
    void send(const Message &) override {}
    void disconnect() override { markClosedByUs(); }
    std::optional<bool> isLocalConnection() const override { return true; }
    std::optional<int> defaultReconnectIntervalMs() const override { return 200; }
    void receive(const Value &value) { deliver(value); }
};

// A realistic page: one view of columns of rows of leaves, with a few properties each.
struct PageBuilder {
    qint64 nextId = 100;
    int count = 0;
    int limit = 10000;

    Value leaf()
    {
        ++count;
        const qint64 id = nextId++;
        switch (id % 3) {
        case 0: return ValueMap{{"_c", "Text"}, {"_i", id}, {"value", QStringLiteral("Item %1").arg(id)}, {"size", 14}};
        case 1: return ValueMap{{"_c", "ElevatedButton"}, {"_i", id}, {"text", "Press"}, {"on_click", true}};
        default:
            return ValueMap{{"_c", "Container"}, {"_i", id}, {"width", 40.0}, {"height", 20.0}, {"bgcolor", "blue"}};
        }
    }
    Value container(const char *type, int children, std::function<Value()> child)
    {
        ++count;
        ValueMap m{{"_c", type}, {"_i", nextId++}, {"spacing", 8}};
        ValueList list;
        for (int i = 0; i < children && count < limit; ++i)
            list.append(child());
        m.insert("controls", list);
        return m;
    }
    ValueMap pagePatch()
    {
        const Value view = container("View", 1000, [this] {
            return container("Column", 10, [this] { return container("Row", 8, [this] { return leaf(); }); });
        });
        return ValueMap{{"theme_mode", "light"}, {"views", ValueList{view}}};
    }
};

Message registrationAnswer(const ValueMap &pagePatch)
{
    return Message{MessageAction::registerClient,
                   ValueMap{{"session_id", Value()}, {"page_patch", pagePatch}, {"error", Value()}}};
}

std::unique_ptr<VornBackend> newSession()
{
    VornBackendOptions o;
    o.pageUrl = QStringLiteral("tcp://127.0.0.1:1");
    o.scheduler = [](int, std::function<void()>) {};
    o.channelFactory = [](const QString &, bool, ChannelMessageHandler m, ChannelDisconnectHandler d) {
        return std::make_unique<LoopbackChannel>(std::move(m), std::move(d));
    };
    auto backend = std::make_unique<VornBackend>(o);
    backend->connectToBackend();
    return backend;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double fastest(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.first();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    PageBuilder builder;
    const ValueMap patch = builder.pagePatch();
    const int controls = builder.count;
    const QByteArray bytes = encodeMsgpack(registrationAnswer(patch).toList());

    // Decode vs build, same bytes, interleaved runs.
    QList<double> decodeMs, buildMs;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer t;
        t.start();
        const Value decoded = decodeMsgpack(bytes);
        decodeMs.append(t.nsecsElapsed() / 1e6);

        auto session = newSession();
        t.restart();
        LoopbackChannel::last->receive(decoded);
        finishDeferredBuilds(); // the session builds a big page in steps: the whole tree counts
        buildMs.append(t.nsecsElapsed() / 1e6);
        if (session->isLoading() || session->controls().size() < controls) {
            std::fprintf(stderr, "registration was not applied\n");
            return 1;
        }
    }
    const double decode = fastest(decodeMs), build = fastest(buildMs);
    std::printf("BENCH tree_decode_10000_ms %.2f ms\n", decode);
    std::printf("BENCH tree_build_10000_ms %.2f ms\n", build);
    std::printf("RATIO tree_build_vs_decode %.2f\n", build / decode);

    // Memory of the built page: heap growth from before the bytes arrived until the decoded
    // message is gone and only the tree (and whatever it still references) remains.
    {
        auto session = newSession();
        const size_t before = heapInUse();
        {
            QByteArray received(bytes.constData(), bytes.size()); // a receive buffer of its own
            const Value decoded = decodeMsgpack(received);
            LoopbackChannel::last->receive(decoded);
            finishDeferredBuilds();
        }
        const size_t after = heapInUse();
        std::printf("BENCH bytes_per_control %.0f bytes\n", double(after - before) / controls);
        // Part of it is the receive buffer itself, which texts in the tree still share.
        std::printf("BENCH wire_bytes_per_control %.0f bytes\n", double(bytes.size()) / controls);
    }

    // Single-property replace patches on random controls, through the session's dispatch.
    {
        auto session = newSession();
        LoopbackChannel::last->receive(decodeMsgpack(bytes));
        finishDeferredBuilds();
        QList<qint64> ids;
        for (qint64 id = 100; id < 100 + controls; ++id)
            ids.append(id);
        QRandomGenerator rng(7);
        const int n = 100000;
        ValueList messages;
        QList<QByteArray> encoded;
        messages.reserve(n);
        for (int i = 0; i < n; ++i) {
            const Message m{MessageAction::patchControl,
                            ValueMap{{"id", ids.at(rng.bounded(int(ids.size())))},
                                     {"patch", ValueList{ValueList{0}, ValueList{0, 0, "value", QStringLiteral("v%1").arg(i)}}}}};
            messages.append(m.toList());
            encoded.append(encodeMsgpack(m.toList()));
        }
        int notified = 0;
        for (qint64 id : ids)
            session->controls().get(id)->addListener([&notified] { ++notified; });

        // Five rounds over a fifth of the patches each; the fastest round counts (the machine is
        // shared, so slower rounds measure other work).
        const int rounds = 5, perRound = n / rounds;
        double best = 1e9, bestWithDecode = 1e9;
        QElapsedTimer t;
        for (int r = 0; r < rounds; ++r) {
            t.start();
            for (int i = r * perRound; i < (r + 1) * perRound; ++i)
                LoopbackChannel::last->receive(messages.at(i));
            QCoreApplication::processEvents(); // the held notifications of the burst go out
            best = std::min(best, t.nsecsElapsed() / 1e9);
            t.start();
            for (int i = r * perRound; i < (r + 1) * perRound; ++i)
                LoopbackChannel::last->receive(decodeMsgpack(encoded.at(i)));
            QCoreApplication::processEvents();
            bestWithDecode = std::min(bestWithDecode, t.nsecsElapsed() / 1e9);
        }
        const double seconds = best, secondsWithDecode = bestWithDecode;
        // A burst notifies each changed control once, when it is over.
        if (notified == 0 || notified > 2 * n) {
            std::fprintf(stderr, "expected up to %d notifications, got %d\n", 2 * n, notified);
            return 1;
        }
        std::printf("BENCH patch_replace_ops_per_s %.0f ops/s\n", perRound / seconds);
        std::printf("BENCH patch_replace_with_decode_ops_per_s %.0f ops/s\n", perRound / secondsWithDecode);
    }
    return 0;
}
