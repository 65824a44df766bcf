// A key typed into a text field to the "change" event read by a backend on loopback: the root
// window's session connects over TCP to a small backend in this process, which answers the
// registration with a page holding one field; each key press is timed until the backend has
// decoded the field's "change" with the new text. Reference: the same backend timing a message
// the session sends straight away (a page event), measured in the same run.

#include "root/vorn_app.h"
#include "session/vorn_backend.h"
#include "transport/msgpack_codec.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

// Reads MessagePack values off the socket and keeps the control events.
struct Backend {
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    QByteArray buffer;
    QList<Value> events;

    void listen()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { read(); });
        });
    }
    void read()
    {
        buffer += peer->readAll();
        qsizetype offset = 0;
        while (offset < buffer.size()) {
            const qsizetype start = offset;
            Value message;
            try {
                message = decodeMsgpack(buffer, offset);
            } catch (...) {
                offset = start; // an incomplete value: wait for the rest
                break;
            }
            const int action = int(message.list().value(0).toInt());
            if (action == int(MessageAction::registerClient)) {
                ValueMap field{{"_c", "TextField"}, {"_i", 21}, {"on_change", true}};
                ValueMap view{{"_c", "View"}, {"_i", 20}, {"controls", ValueList{field}}};
                const Message answer{MessageAction::registerClient,
                                     ValueMap{{"session_id", "s"}, {"page_patch", ValueMap{{"views", ValueList{view}}}},
                                              {"error", Value()}}};
                peer->write(encodeMsgpack(answer.toList()));
            } else if (action == int(MessageAction::controlEvent)) {
                events.append(message.list().value(1));
            }
        }
        buffer.remove(0, offset);
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QQuickItem *findField(QQuickItem *root)
{
    if (root->property("echoMode").isValid())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = findField(kid))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Backend backend;
    backend.listen();
    VornAppOptions options;
    options.session.pageUrl = QStringLiteral("tcp://127.0.0.1:%1").arg(backend.server.serverPort());
    options.initialSize = QSize(400, 300);
    VornAppWindow window(options);
    window.show();
    QQuickItem *field = nullptr;
    if (!QTest::qWaitFor([&] { return (field = findField(window.window()->contentItem())) && field->width() > 0; }, 10000)) {
        std::fprintf(stderr, "the page did not show its field\n");
        return 1;
    }
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, field->mapToScene(QPointF(5, field->height() / 2)).toPoint());
    QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 5000);

    // Spins the event loop (no sleeping between checks, so the figure is not the poll interval).
    auto waitFor = [&](const char *name, qsizetype count) {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 5000) {
            if (std::count_if(backend.events.begin(), backend.events.end(),
                              [&](const Value &e) { return e["name"] == Value(name); }) >= count)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return false;
    };
    QList<double> keys, reference;
    QElapsedTimer timer;
    for (int i = 0; i < 60; ++i) {
        timer.start();
        QTest::keyClick(window.window(), char('a' + i % 26));
        if (!waitFor("change", i + 1))
            return 1;
        keys.append(timer.nsecsElapsed() / 1e6);

        timer.start();
        window.backend()->triggerControlEventById(1, QStringLiteral("ping"), Value(i));
        if (!waitFor("ping", i + 1))
            return 1;
        reference.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("BENCH keystroke_to_backend_ms %.3f ms\n", median(keys));
    std::printf("BENCH event_to_backend_ms %.3f ms\n", median(reference));
    std::printf("RATIO keystroke_vs_plain_event %.2f\n", median(keys) / std::max(1e-6, median(reference)));
    return 0;
}
