/*
 * Carries backend messages over a web socket, one MessagePack value per binary frame. The
 * constructor turns the page address into the ws/wss endpoint. connect() first resolves whether
 * the host is private, which later answers isLocalConnection(). Only then does it create the
 * socket and wire its signals. Before the connection is up, connected, error and close answer the
 * pending connect callback once; after that they only log or end the channel through
 * reportDisconnect(). disconnect() detaches and aborts the socket, and no handler runs after it.
 */
#include "websocket_backend_channel.h"

#include "backend_address.h"
#include "msgpack_codec.h"
#include "streaming_msgpack_deserializer.h"

#include "models/diagnostics.h"

#include <QWebSocket>

VornWebSocketBackendChannel::VornWebSocketBackendChannel(const QString &address,
                                                         ChannelMessageHandler onMessage,
                                                         ChannelDisconnectHandler onDisconnect)
    : VornBackendChannel(std::move(onMessage), std::move(onDisconnect))
{
    const QUrl page(address);
    m_endpoint = QUrl((page.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws")) +
                      QStringLiteral("://") + page.authority() + u'/' +
                      getWebsocketEndpointPath(page.path()));
}

VornWebSocketBackendChannel::~VornWebSocketBackendChannel()
{
    // Destruction goes through disconnect(), so the socket is detached and aborted before the base
    // class is torn down.
    disconnect();
}

void VornWebSocketBackendChannel::connect(ChannelConnectCallback done)
{
    VORN_DEBUG(QStringLiteral("Connecting to WebSocket ") + m_endpoint.toString() + QStringLiteral("..."));
    // The callback is stored before the lookup starts, so finishConnect can answer it from any
    // branch below. A disconnect() before the answer drops it.
    awaitConnect(std::move(done));
    isPrivateHost(m_endpoint.host(), this, [this](std::optional<bool> isPrivate, const QString &error) {
        // The host lookup answers later. A disconnect() in the meantime must keep the socket from
        // being created at all.
        if (closedByUs())
            return;
        // No answer means the host could not be resolved; error says why, and the connect fails.
        if (!isPrivate) {
            finishConnect(QStringLiteral("WebSocket connect error: ") + error);
            return;
        }
        m_local = *isPrivate;
        // The socket is a child of the channel. m_socket is a QPointer, so it reads null once the
        // socket is destroyed.
        auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_socket = socket;
        // These are the same per-message limit the stream deserializer uses. A larger incoming
        // message makes the socket close with CloseCodeTooMuchData, which the disconnected handler
        // turns into a reason.
        socket->setMaxAllowedIncomingMessageSize(quint64(defaultMaxMessageBytes()));
        socket->setMaxAllowedIncomingFrameSize(quint64(defaultMaxMessageBytes()));
        QObject::connect(socket, &QWebSocket::connected, this, [this] {
            m_connected = true;
            finishConnect(std::nullopt);
        });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &frame) {
            Value value;
            try {
                // Each frame must hold exactly one whole value. A frame that does not decode is
                // logged and dropped, and the connection stays open.
                value = decodeMsgpack(frame);
            } catch (const std::exception &e) {
                VORN_DEBUG(QStringLiteral("Error decoding received frame: ") + QString::fromUtf8(e.what()));
                return;
            }
            deliver(value);
        });
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) {
            // Before the connection is up, an error fails the pending connect. A disconnected
            // signal that follows finds the callback already answered, since finishConnect answers
            // only once.
            if (!m_connected) {
                finishConnect(QStringLiteral("WebSocket connect error: ") + socket->errorString());
                return;
            }
            // Once connected, errors are only logged; the end of the connection is reported by the
            // disconnected signal.
            VORN_DEBUG(QStringLiteral("WebSocket stream error: ") + socket->errorString());
        });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this] {
            if (!m_connected) {
                finishConnect(QStringLiteral("WebSocket connect error: connection closed"));
                return;
            }
            m_connected = false;
            // The reason is set before reportDisconnect(), so the disconnect handler can already
            // read it through disconnectReason().
            if (m_socket && m_socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
                setDisconnectReason(QStringLiteral("The backend sent a message of more than %1 bytes, the limit of one "
                                                   "message (VORN_MAX_MESSAGE_BYTES)")
                                        .arg(defaultMaxMessageBytes()));
            VORN_DEBUG(QStringLiteral("WebSocket stream closed"));
            reportDisconnect();
        });
        socket->open(m_endpoint);
    });
}

void VornWebSocketBackendChannel::send(const Message &message)
{
    // A message sent before the connection is up, or after disconnect(), is dropped without
    // notice.
    if (m_socket && m_connected)
        m_socket->sendBinaryMessage(encodeMsgpack(message.toList()));
}

void VornWebSocketBackendChannel::disconnect()
{
    // closedByUs is set first, so the host-lookup callback and the base class ignore anything
    // still in flight.
    markClosedByUs();
    dropConnect();
    m_connected = false;
    if (QWebSocket *socket = m_socket.data()) {
        // The pointer is cleared and the signals are detached before abort(), so a disconnected
        // signal from the abort reaches no handler and causes no reportDisconnect().
        m_socket.clear();
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // deleteLater rather than delete, since this may run inside one of the socket's own signal
        // handlers.
        socket->deleteLater();
    }
}
