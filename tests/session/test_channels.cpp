// Channels against in-process fake backends over TCP, a Unix socket and a web socket: register,
// patch, bad messages that are dropped while the connection stays open, method calls, and the
// dropped connection. Also the channel factory, the mock scenario and the address functions.

#include "session/vorn_backend.h"

#include "models/diagnostics.h"
#include "models/weak_value_map.h"
#include "transport/backend_address.h"
#include "transport/mock_backend_channel.h"
#include "transport/msgpack_codec.h"
#include "transport/socket_backend_channel.h"
#include "transport/streaming_msgpack_deserializer.h"
#include "transport/websocket_backend_channel.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// Collects every line written to the diagnostics sink during one test, so a test can count
// messages such as "Error decoding".
QStringList g_lines;
// Installed as the diagnostics sink in init() and removed again in cleanup().
void captureLine(const QString &line) { g_lines.append(line); }

// Turns a message into its list form, then into msgpack bytes, in the same shape the fake backend
// decodes with Message::fromList.
QByteArray encode(const Message &m) { return encodeMsgpack(m.toList()); }

// The backend's end of one connection, whatever the transport.
class FakeBackend : public QObject {
public:
    // Picks which server the fake backend listens with and which address format address() returns.
    enum Kind { Tcp, Unix, WebSocket };

    // Only the latest accepted connection is kept, so after a reconnect every send goes to the new
    // one.
    explicit FakeBackend(Kind kind) : m_kind(kind)
    {
        switch (kind) {
        case Tcp:
            // Port 0 lets the system pick a free port, which address() reads back through
            // serverPort().
            m_tcp.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&m_tcp, &QTcpServer::newConnection, this, [this] { attach(m_tcp.nextPendingConnection()); });
            break;
        case Unix:
            // The socket file lives in the temporary directory, so each fake backend gets a fresh
            // path that goes away with the directory.
            m_local.listen(m_dir.filePath(QStringLiteral("vorn.sock")));
            QObject::connect(&m_local, &QLocalServer::newConnection, this, [this] { attach(m_local.nextPendingConnection()); });
            break;
        case WebSocket:
            m_ws.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&m_ws, &QWebSocketServer::newConnection, this, [this] {
                m_socket = m_ws.nextPendingConnection();
                m_socket->setParent(this); // handed over without an owner
                // Recorded so the test can check which endpoint path the client derived from the
                // page address.
                requestPath = m_socket->requestUrl().path();
                // A web socket frame is self-delimited, so each frame is decoded as exactly one
                // message without the streaming deserializer.
                QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                                 [this](const QByteArray &frame) { received.append(Message::fromList(decodeMsgpack(frame))); });
            });
            break;
        }
    }

    QString address() const
    {
        switch (m_kind) {
        case Tcp: return QStringLiteral("tcp://127.0.0.1:%1").arg(m_tcp.serverPort());
        case Unix: return m_local.fullServerName();
        case WebSocket: return QStringLiteral("http://127.0.0.1:%1/app/").arg(m_ws.serverPort());
        }
        return {};
    }

    // Sends one message; several in one write (or frame by frame on a web socket).
    void send(const QList<QByteArray> &values)
    {
        // On a web socket each value becomes its own frame; on a stream all values go out in one
        // write, so the client may read several messages, or bad values followed by good ones, in
        // one chunk.
        if (m_socket) {
            for (const QByteArray &v : values)
                m_socket->sendBinaryMessage(v);
        } else {
            // Joining with no separator concatenates the encoded values back to back. m_io is null
            // until a client has connected, which is why tests wait for attached() first.
            m_io->write(values.join());
        }
    }
    void send(const Message &m) { send(QList<QByteArray>{encode(m)}); }
    // Hands what was sent to the system at once.
    void flush()
    {
        // Pushes buffered bytes out now rather than on a later event loop pass, so data sent from
        // inside the client's handler is already readable when the handler returns.
        if (auto *t = qobject_cast<QAbstractSocket *>(m_io))
            t->flush();
        else if (auto *l = qobject_cast<QLocalSocket *>(m_io))
            l->flush();
    }
    // True once a client connection has been accepted on any transport.
    bool attached() const { return m_io || m_socket; }

    // Ends the connection from the backend's side, which is what makes the client schedule a
    // reconnect.
    void close()
    {
        if (m_socket)
            m_socket->close();
        else if (auto *t = qobject_cast<QTcpSocket *>(m_io))
            t->disconnectFromHost();
        else if (auto *l = qobject_cast<QLocalSocket *>(m_io))
            l->disconnectFromServer();
    }

    // Decoded messages from the client, in arrival order, across all connections.
    QList<Message> received;
    QString requestPath;

private:
    // Replaces any earlier stream connection; the decoder buffer is not reset, so a partial
    // message left from the old connection would carry over.
    void attach(QIODevice *io)
    {
        m_io = io;
        // Turning on LowDelayOption disables Nagle's algorithm, so small messages are not held
        // back waiting to be combined.
        if (auto *t = qobject_cast<QTcpSocket *>(io))
            t->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(io, &QIODevice::readyRead, this, [this] {
            // A chunk may end in the middle of a message; decodeMessages returns only complete
            // ones and keeps the rest buffered for the next chunk.
            m_stream.addChunk(m_io->readAll());
            for (const Value &v : m_stream.decodeMessages())
                received.append(Message::fromList(v));
        });
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    QTcpServer m_tcp;
    QLocalServer m_local;
    QWebSocketServer m_ws{QStringLiteral("fake"), QWebSocketServer::NonSecureMode};
    QIODevice *m_io = nullptr;
    QWebSocket *m_socket = nullptr;
    StreamingMsgpackDeserializer m_stream;
};

// Builds a patch message for control id. Tree index [0] selects the control itself, and the single
// operation sets its "value" property to value.
Message patchValue(qint64 id, const char *value)
{
    return Message{MessageAction::patchControl,
                   ValueMap{{"id", id}, {"patch", ValueList{ValueList{0}, ValueList{0, 0, "value", value}}}}};
}

} // namespace

// Lets the enum be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(FakeBackend::Kind)

class TestChannels : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so g_lines only ever holds the current test's diagnostics.
    void init()
    {
        g_lines.clear();
        diagnostics::setSink(&captureLine);
    }
    // Detaches the sink so nothing writes into g_lines between tests.
    void cleanup() { diagnostics::setSink(nullptr); }

    // delay is the first reconnect interval the session is expected to ask for on that transport,
    // and status is the error text shown while it waits; the Unix socket row expects it empty.
    void fakeBackend_data()
    {
        QTest::addColumn<FakeBackend::Kind>("kind");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("status");
        QTest::newRow("tcp") << FakeBackend::Tcp << 200 << "Loading...";
        QTest::newRow("unix socket") << FakeBackend::Unix << 200 << "";
        QTest::newRow("web socket") << FakeBackend::WebSocket << 500 << "Loading...";
    }

    void fakeBackend()
    {
        QFETCH(FakeBackend::Kind, kind);
        QFETCH(int, delay);
        QFETCH(QString, status);
        FakeBackend server(kind);

        QList<int> delays;
        // Holds the scheduled retry, so the test decides when the reconnect happens instead of a
        // real timer.
        std::function<void()> reconnect;
        VornBackendOptions o;
        o.pageUrl = server.address();
        // Records every requested delay and keeps only the latest action.
        o.scheduler = [&](int ms, std::function<void()> action) {
            delays.append(ms);
            reconnect = std::move(action);
        };
        VornBackend backend(o);
        // The size is set before the route, so the size report is queued while registration is
        // still pending.
        backend.updatePageSize(QSizeF(640, 480));
        backend.onRouteUpdated(QStringLiteral("/"));

        QTRY_COMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().action, MessageAction::registerClient);
        if (kind == FakeBackend::WebSocket) {
            QCOMPARE(server.requestPath, QStringLiteral("/app/ws"));
            // The page name comes from the /app/ path, the same rule addressFunctions checks for
            // getWebPageName.
            QCOMPARE(server.received.first().body.value("page_name"), Value("app"));
        }
        // A successful registration reply: no error, and a page patch that builds one TextField
        // with id 5 under the key "t".
        server.send(Message{MessageAction::registerClient,
                            ValueMap{{"session_id", Value()},
                                     {"page_patch", ValueMap{{"t", ValueMap{{"_c", "TextField"}, {"_i", 5}, {"value", "a"}}}}},
                                     {"error", Value()}}});
        QTRY_VERIFY(!backend.isLoading());
        // The size report queued before registration arrives after it.
        QTRY_COMPARE(server.received.size(), 2);
        QCOMPARE(server.received.at(1).action, MessageAction::updateControl);
        // Found through the host's id index, which the registration patch filled.
        const ControlPtr field = backend.controls().get(5);
        QVERIFY(field);

        // Values that are not messages are dropped; those after them in the same chunk still count.
        server.send(QList<QByteArray>{encodeMsgpack(Value(5)), encodeMsgpack(Value(ValueList{9, ValueMap{}})),
                                      encode(Message{MessageAction::patchControl, ValueMap{{"id", "x"}}}),
                                      encode(patchValue(5, "b"))});
        // Reaching "b" proves decoding went on after three rejected values: a bare integer, a list
        // starting with 9, and a patch whose id is a string.
        QTRY_COMPARE(field->getString("value"), QStringLiteral("b"));

        // A malformed stream (or frame) loses what was buffered but not the connection.
        server.send(QList<QByteArray>{QByteArray("\xc1", 1)});
        // The test expects exactly one decoding error for the rejected byte, with no disconnect.
        QTRY_VERIFY(g_lines.filter(QStringLiteral("Error decoding")).size() == 1);
        server.send(patchValue(5, "c"));
        // A message sent after the bad one still lands, so the decoder restarted from an empty
        // buffer on the same connection.
        QTRY_COMPARE(field->getString("value"), QStringLiteral("c"));

        // A method call is answered over the same connection.
        field->addInvokeMethodListener([](const QString &name, const Value &args, MethodReply reply) {
            // The result joins the method name with the "x" argument, so "echo" with "!" answers
            // "echo!" and no error.
            reply(Value(name + args["x"].toString()), std::nullopt);
        });
        server.send(Message{MessageAction::invokeControlMethod,
                            ValueMap{{"control_id", 5}, {"call_id", "k"}, {"name", "echo"}, {"args", ValueMap{{"x", "!"}}}}});
        // The answer reuses the invoke action and repeats control_id and call_id so the backend
        // can match it to the call.
        QTRY_COMPARE(server.received.last().action, MessageAction::invokeControlMethod);
        QCOMPARE(server.received.last().body,
                 (ValueMap{{"control_id", 5}, {"call_id", "k"}, {"result", "echo!"}, {"error", Value()}}));

        // The backend goes away: the session waits to reconnect.
        server.close();
        // Exactly one retry is scheduled, with the delay for this transport.
        QTRY_COMPARE(delays, QList<int>{delay});
        QVERIFY(backend.isLoading());
        QCOMPARE(backend.error(), status);

        // The next attempt registers again over a new connection, with the page as it is now.
        const qsizetype before = server.received.size();
        // Running the stored action performs the retry, which opens a new connection and registers
        // again.
        reconnect();
        QTRY_COMPARE(server.received.size(), before + 1);
        QCOMPARE(server.received.last().action, MessageAction::registerClient);
        // The width is the 640 given to updatePageSize at the start, so the page state survives
        // the lost connection.
        QCOMPARE(server.received.last().body.value("page")["width"], Value(640.0));
    }

    // What reaches the socket while a read is applied is applied in the same turn of the event
    // loop (before the frame that would show only part of it). A handler that runs a nested event
    // loop past the drain's time limit lets the socket read the next message into its buffer
    // (its readyRead falls inside the drain): that message still comes, without waiting for more.
    void drainsTheSocketBeforeTheEventLoop_data()
    {
        QTest::addColumn<FakeBackend::Kind>("kind");
        QTest::addColumn<bool>("nestedLoop");
        QTest::addColumn<QStringList>("order");
        // Without a nested loop, "2" is read before the queued marker runs; with one, the marker
        // runs inside the handler's nested loop, so it comes before "2".
        const QStringList drained{"1", "2", "event loop"}, nested{"1", "event loop", "2"};
        QTest::newRow("tcp") << FakeBackend::Tcp << false << drained;
        QTest::newRow("unix socket") << FakeBackend::Unix << false << drained;
        QTest::newRow("tcp, nested loop") << FakeBackend::Tcp << true << nested;
        QTest::newRow("unix socket, nested loop") << FakeBackend::Unix << true << nested;
    }
    void drainsTheSocketBeforeTheEventLoop()
    {
        QFETCH(FakeBackend::Kind, kind);
        QFETCH(bool, nestedLoop);
        QFETCH(QStringList, order);
        FakeBackend server(kind);
        QStringList seen;
        VornSocketBackendChannel channel(
            server.address(),
            [&](const Message &m) {
                // The fourth element of the operation [0, 0, "value", v] is the value being set.
                const QString value = m.body.value("patch").list().at(1).list().at(3).toString();
                seen.append(value);
                // Only the first message starts the nested sequence; later ones are just recorded.
                if (value != u"1")
                    return;
                // A queued call runs on the next event loop pass, so its position in seen shows
                // when the loop got a turn.
                QMetaObject::invokeMethod(&server, [&] { seen.append(QStringLiteral("event loop")); },
                                          Qt::QueuedConnection);
                server.send(patchValue(1, "2"));
                server.flush();
                QElapsedTimer clock;
                clock.start();
                // Runs a nested event loop for about 120 ms, in steps of at most 10 ms each.
                while (nestedLoop && clock.elapsed() < 120)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            },
            [] {});
        bool connected = false;
        channel.connect([&](std::optional<QString> error) { connected = !error; });
        // Both sides must be ready: the client's connect callback must have run, and the server
        // must hold the socket that send() writes to.
        QTRY_VERIFY(connected && server.attached());
        server.send(patchValue(1, "1"));
        server.flush();
        // Three entries: "1", "2" and the event loop marker, in the order that shows whether the
        // drain happened.
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen, order);
        // Finding nothing more left the connection as it was.
        server.send(patchValue(1, "3"));
        QTRY_COMPARE(seen.size(), 4);
        QCOMPARE(seen.last(), QStringLiteral("3"));
    }

    void connectFailures()
    {
        // Nothing listens on the port: connect fails with the socket's error, and the resolved
        // peer is known to be local.
        QTcpServer probe;
        // Binding and then closing gives a port that is very likely to have no listener for the
        // connect attempts below.
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        // The outer optional is set once the callback has run; the inner one holds the error, if
        // any.
        std::optional<std::optional<QString>> result;
        VornSocketBackendChannel tcp(QStringLiteral("tcp://127.0.0.1:%1").arg(port), {}, {});
        tcp.connect([&](std::optional<QString> error) { result = error; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        QCOMPARE(tcp.isLocalConnection(), std::optional<bool>(true));
        // Matches the 200 ms first delay the tcp and Unix rows of fakeBackend expect.
        QCOMPARE(tcp.defaultReconnectIntervalMs(), std::optional<int>(200));

        result.reset();
        // The directory does not exist, so connecting must fail rather than hang.
        VornSocketBackendChannel uds(QStringLiteral("/nonexistent/vorn.sock"), {}, {});
        uds.connect([&](std::optional<QString> error) { result = error; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());

        result.reset();
        VornWebSocketBackendChannel ws(QStringLiteral("http://127.0.0.1:%1").arg(port), {}, {});
        // The http scheme maps to ws, and "/ws" is appended to the empty path.
        QCOMPARE(ws.endpoint().toString(), QStringLiteral("ws://127.0.0.1:%1/ws").arg(port));
        ws.connect([&](std::optional<QString> error) { result = error; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->value_or(QString()).startsWith(QStringLiteral("WebSocket connect error: ")));
    }

    void factory()
    {
        // force is passed through as the factory's second argument; only the mock check below sets
        // it.
        auto make = [](const QString &address, bool force = false) {
            return createBackendChannel(address, force, {}, {});
        };
        QVERIFY(qobject_cast<VornSocketBackendChannel *>(make("tcp://localhost:1").get()));
        QVERIFY(qobject_cast<VornSocketBackendChannel *>(make("/tmp/a.sock").get()));
        QVERIFY(qobject_cast<VornMockBackendChannel *>(make("mock").get()));
        // With force set, the mock channel asks for a 10 ms reconnect interval.
        QCOMPARE(make("mock", true)->defaultReconnectIntervalMs(), std::optional<int>(10));
        auto ws = make("https://example.org/app/");
        auto *wsc = qobject_cast<VornWebSocketBackendChannel *>(ws.get());
        QVERIFY(wsc);
        // https maps to wss, and the page path /app/ becomes /app/ws.
        QCOMPARE(wsc->endpoint().toString(), QStringLiteral("wss://example.org/app/ws"));
    }

    void mockScenario()
    {
        QList<int> delays;
        QList<std::function<void()>> timers;
        QList<Message> got;
        // Messages from the mock are collected; scheduled actions are kept so the test can run
        // them by hand in order.
        VornMockBackendChannel mock([&](const Message &m) { got.append(m); },
                                    [&](int ms, std::function<void()> f) {
                                        delays.append(ms);
                                        timers.append(std::move(f));
                                    });
        bool connected = false;
        mock.connect([&](std::optional<QString> e) { connected = !e; });
        mock.send(patchValue(1, "x")); // only a diagnostic
        // Runs the first three scheduled steps in turn. A step may schedule more, and takeFirst
        // keeps their order.
        for (int i = 0; i < 3; ++i)
            timers.takeFirst()();
        QVERIFY(connected);
        // The delays asked for by those three steps, in order.
        QCOMPARE(delays, (QList<int>{1000, 0, 3000}));
        // One registration reply and one patch.
        QCOMPARE(got.size(), 2);

        // The scenario builds into a tree where every control has its own id.
        ControlHost host;
        // A minimal page with window id 2, for the registration patch and the later patch to
        // target.
        const ControlPtr page = Control::fromMap(ValueMap{{"_c", "Page"}, {"_i", 1}, {"window", ValueMap{{"_c", "Window"}, {"_i", 2}}}}, &host);
        page->update(RegisterClientResponseBody::fromJson(got.at(0).body).pagePatch, true);
        QCOMPARE(host.controls().get(20)->type(), QStringLiteral("View"));
        QCOMPARE(host.controls().get(21)->getString("text"), QStringLiteral("OFF1"));
        QCOMPARE(page->children("views").first()->children("controls").size(), 3);
        const PatchControlRequestBody patch = PatchControlRequestBody::fromJson(got.at(1).body);
        // Applies the scenario's patch to whichever control its id names; here that is the window,
        // which ends up 300 by 300.
        host.controls().get(patch.id)->applyPatch(patch.patch, &host);
        QCOMPARE(host.controls().get(2)->getInt("width"), 300);
        QCOMPARE(host.controls().get(2)->getInt("height"), 300);
    }

    void mockDrivesASession()
    {
        QList<std::function<void()>> timers;
        // The delay is ignored; every action is queued and run by the loop below.
        DelayScheduler scheduler = [&](int, std::function<void()> f) { timers.append(std::move(f)); };
        VornBackendOptions o;
        o.pageUrl = QStringLiteral("mock");
        o.scheduler = scheduler;
        // Every address gets the mock channel; the assertion checks that the session passed the
        // page URL through unchanged.
        o.channelFactory = [&](const QString &address, bool, ChannelMessageHandler m, ChannelDisconnectHandler) {
            Q_ASSERT(address == u"mock");
            return std::make_unique<VornMockBackendChannel>(std::move(m), scheduler);
        };
        VornBackend backend(o);
        backend.updatePageSize(QSizeF(300, 200));
        backend.onRouteUpdated(QStringLiteral("/"));
        // Connecting starts asynchronously, so wait until the first step has been scheduled.
        QTRY_COMPARE(timers.size(), 1);
        // Runs steps until none are left, including any added by earlier steps.
        while (!timers.isEmpty())
            timers.takeFirst()();
        QVERIFY(!backend.isLoading());
        QCOMPARE(backend.controls().get(3)->getString("text"), QStringLiteral("Hello, world"));
        QCOMPARE(backend.window()->getInt("width"), 300);
    }

    void privateHosts_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("192.168") << "192.168.10.2" << true;
        QTest::newRow("172.31 inside /12") << "172.31.0.5" << true;
        QTest::newRow("172.32 outside /12") << "172.32.0.5" << false;
        QTest::newRow("10/8") << "10.200.1.1" << true;
        // IPv4 link-local counts as not private here, while the IPv6 link-local row below counts
        // as private.
        QTest::newRow("ipv4 link-local") << "169.254.1.1" << false;
        QTest::newRow("public") << "8.8.8.8" << false;
        QTest::newRow("ipv6 loopback") << "::1" << true;
        QTest::newRow("ipv6 link-local") << "fe80::1" << true;
        QTest::newRow("ipv6 public") << "2001:db8::1" << false;
        // An IPv4-mapped IPv6 address is judged by the IPv4 address inside it.
        QTest::newRow("mapped ipv4") << "::ffff:10.0.0.1" << true;
    }

    void privateHosts()
    {
        QFETCH(QString, ip);
        QFETCH(bool, isPrivate);
        // The synchronous check on a literal address must agree with the asynchronous host check
        // below.
        QCOMPARE(isPrivateAddress(ip), isPrivate);
        std::optional<bool> answer;
        QObject context;
        // IPv6 literals are wrapped in brackets, the form a URL host uses.
        isPrivateHost(ip.contains(u':') ? u'[' + ip + u']' : ip, &context,
                      [&](std::optional<bool> p, const QString &) { answer = p; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, isPrivate);
    }

    void resolvesHostNames()
    {
        std::optional<bool> answer;
        QString error;
        bool done = false;
        QObject context;
        isPrivateHost(QStringLiteral("localhost"), &context, [&](std::optional<bool> p, const QString &e) {
            answer = p;
            error = e;
            done = true;
        });
        QTRY_VERIFY(done);
        // localhost resolves to a loopback address, so it counts as private.
        QCOMPARE(answer, std::optional<bool>(true));
        done = false;
        isPrivateHost(QStringLiteral("bad..host"), &context, [&](std::optional<bool> p, const QString &e) {
            answer = p;
            error = e;
            done = true;
        });
        QTRY_VERIFY(done); // refused before any lookup: no network needed
        // An empty answer means unknown, with the reason in the error text.
        QVERIFY(!answer);
        QCOMPARE(error, QStringLiteral("Cannot resolve host: bad..host"));
    }

    void addressFunctions()
    {
        QCOMPARE(getWebPageName("http://x.org/a/b/c/"), QStringLiteral("a/b"));
        QCOMPARE(getWebPageName("http://x.org/app/"), QStringLiteral("app"));
        QCOMPARE(getWebPageName("http://x.org/"), QString());
        // A tcp address has no page name.
        QCOMPARE(getWebPageName("tcp://localhost:8550"), QString());
        QCOMPARE(getWebsocketEndpointPath("/app/"), QStringLiteral("app/ws"));
        // An empty path still gives the bare "ws" endpoint.
        QCOMPARE(getWebsocketEndpointPath(""), QStringLiteral("ws"));
        QCOMPARE(ipToInt("1.2.3.4"), 0x01020304u);
        // For IPv6 the result is the first 32 bits, 2001:0db8.
        QCOMPARE(ipToInt("2001:db8::1"), 0x20010db8u);
        QVERIFY(isUdsPath("/tmp/vorn.sock"));
        QVERIFY(!isUdsPath("tcp://127.0.0.1:1"));
        QVERIFY(isUrl("www.x.org") && isUrl("https://x") && !isUrl("x.org"));
        // Only scheme, host and port are kept; the path and query are dropped.
        QCOMPARE(getBaseUri(QUrl("http://x.org:81/a/b?q")).toString(), QStringLiteral("http://x.org:81"));
        // The asset path resolves under the page's directory.
        QCOMPARE(getAssetUri(QUrl("http://x.org/app/"), "img/a.png").toString(), QStringLiteral("http://x.org/app/img/a.png"));
    }
};

// QTEST_MAIN creates the application object that the sockets and QTRY waits need for their event
// loop.
QTEST_MAIN(TestChannels)
#include "test_channels.moc"
