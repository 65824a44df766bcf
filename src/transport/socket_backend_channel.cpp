#include "socket_backend_channel.h"

#include "backend_address.h"
#include "msgpack_codec.h"

#include "models/diagnostics.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QUrl>

#include <sys/ioctl.h>

VornSocketBackendChannel::VornSocketBackendChannel(QString address, ChannelMessageHandler onMessage,
                                                   ChannelDisconnectHandler onDisconnect)
    : VornBackendChannel(std::move(onMessage), std::move(onDisconnect)), m_address(std::move(address))
{
}

VornSocketBackendChannel::~VornSocketBackendChannel()
{
    markClosedByUs();
    destroySocket();
}

void VornSocketBackendChannel::connect(ChannelConnectCallback done)
{
    VORN_DEBUG(QStringLiteral("Connecting to Socket ") + m_address + QStringLiteral("..."));
    awaitConnect(std::move(done));
    if (m_address.startsWith(QLatin1String("tcp://"))) {
        const QUrl url(m_address);
        const QString host = url.host();
        const int port = url.port();
        if (host.isEmpty() || port <= 0 || port > 65535) {
            finishConnect(QStringLiteral("Invalid TCP address: ") + m_address);
            return;
        }
        isPrivateHost(host, this, [this, host, port](std::optional<bool> isPrivate, const QString &error) {
            if (closedByUs())
                return;
            if (!isPrivate) {
                finishConnect(error);
                return;
            }
            m_local = *isPrivate;
            m_interval = *isPrivate ? 200 : 500;
            openTcp(host, quint16(port));
        });
    } else {
        m_local = true;
        m_interval = 200;
        openLocal();
    }
}

void VornSocketBackendChannel::openTcp(const QString &host, quint16 port)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket = socket;
    QObject::connect(socket, &QTcpSocket::connected, this, [this, socket] {
        onConnected(socket->peerAddress().toString() + u':' + QString::number(socket->peerPort()));
    });
    QObject::connect(socket, &QIODevice::readyRead, this, &VornSocketBackendChannel::onReadyRead);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this,
                     [this, socket](QAbstractSocket::SocketError error) {
                         // A poll that found nothing says so as an error; the connection is fine.
                         if (error == QAbstractSocket::SocketTimeoutError)
                             return;
                         onFailure(socket->errorString(), error == QAbstractSocket::RemoteHostClosedError);
                     });
    QObject::connect(socket, &QAbstractSocket::disconnected, this,
                     [this] { onFailure(QString(), true); });
    socket->connectToHost(host, port);
}

void VornSocketBackendChannel::openLocal()
{
    auto *socket = new QLocalSocket(this);
    m_socket = socket;
    QObject::connect(socket, &QLocalSocket::connected, this, [this] { onConnected(m_address); });
    QObject::connect(socket, &QIODevice::readyRead, this, &VornSocketBackendChannel::onReadyRead);
    QObject::connect(socket, &QLocalSocket::errorOccurred, this,
                     [this, socket](QLocalSocket::LocalSocketError error) {
                         if (error == QLocalSocket::SocketTimeoutError)
                             return;
                         onFailure(socket->errorString(), error == QLocalSocket::PeerClosedError);
                     });
    QObject::connect(socket, &QLocalSocket::disconnected, this, [this] { onFailure(QString(), true); });
    // Deferred: a missing path fails inside connectToServer, and handlers run from the event loop.
    QMetaObject::invokeMethod(
        this, [this, socket] { if (m_socket == socket) socket->connectToServer(m_address); },
        Qt::QueuedConnection);
}

void VornSocketBackendChannel::onConnected(const QString &peer)
{
    VORN_DEBUG(QStringLiteral("Connected to: ") + peer);
    m_connected = true;
    finishConnect(std::nullopt);
}

// Everything the socket already holds is applied before the event loop gets back control (and
// with it the next frame): a burst of patches is drawn once, not once per read. Bytes that
// keep coming are drained for at most kDrainMs, so frames still come during a flood.
void VornSocketBackendChannel::onReadyRead()
{
    if (!m_socket || m_reading)
        return;
    m_reading = true;
    const QPointer<VornSocketBackendChannel> self(this);
    const auto done = qScopeGuard([&] {
        if (self)
            m_reading = false;
    });
    QElapsedTimer clock;
    clock.start();
    while (readOnce() && self && m_socket && clock.elapsed() < kDrainMs && moreArrived()) {
    }
    // Bytes a nested readyRead left in the socket's buffer when the drain stopped at its time
    // limit: no new signal comes for them, so read them at the next turn of the event loop.
    if (self && m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &VornSocketBackendChannel::onReadyRead, Qt::QueuedConnection);
}

// True when more bytes are readable now. The system is asked first, so an idle connection costs
// one call; only bytes that are there are read (into the socket's buffer) without waiting.
bool VornSocketBackendChannel::moreArrived()
{
    if (m_socket->bytesAvailable() > 0)
        return true;
    auto *local = qobject_cast<QLocalSocket *>(m_socket.data());
    auto *tcp = qobject_cast<QAbstractSocket *>(m_socket.data());
    const qintptr fd = local ? local->socketDescriptor() : tcp ? tcp->socketDescriptor() : -1;
    int pending = 0;
    if (fd < 0 || ::ioctl(int(fd), FIONREAD, &pending) != 0 || pending <= 0)
        return false;
    const bool read = local ? local->waitForReadyRead(0) : tcp->waitForReadyRead(0);
    return read && m_socket && m_socket->bytesAvailable() > 0;
}

// One read: decodes and delivers what the socket holds. False when the channel closed meanwhile.
bool VornSocketBackendChannel::readOnce()
{
    const QByteArray chunk = m_socket->readAll();
    VORN_DEBUG(QStringLiteral("Received packet: ") + QString::number(chunk.size()));
    m_deserializer.addChunk(chunk);
    QString error;
    const ValueList values = m_deserializer.decodeMessages(&error);
    for (const Value &value : values) {
        if (closedByUs())
            return false;
        deliver(value);
    }
    if (!error.isEmpty())
        VORN_DEBUG(QStringLiteral("Error decoding received data: ") + error);
    if (m_deserializer.overLimit() && m_socket && !closedByUs()) {
        // The rest of the stream cannot be followed: reset the connection and say why.
        setDisconnectReason(error);
        destroySocket();
        reportDisconnect();
        return false;
    }
    return !closedByUs();
}

void VornSocketBackendChannel::onFailure(const QString &error, bool peerClosed)
{
    if (!m_socket)
        return;
    if (!m_connected) {
        destroySocket();
        finishConnect(error.isEmpty() ? QStringLiteral("Connection closed") : error);
        return;
    }
    // Data that arrived together with the close is still handed out first (also when the close
    // was seen while draining the socket).
    if (m_socket->bytesAvailable() > 0)
        readOnce();
    VORN_DEBUG(peerClosed ? QStringLiteral("Server disconnected.") : QStringLiteral("Error: ") + error);
    destroySocket();
    reportDisconnect();
}

void VornSocketBackendChannel::destroySocket()
{
    QIODevice *socket = m_socket.data();
    m_socket.clear();
    m_connected = false;
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
        tcp->abort();
    else if (auto *local = qobject_cast<QLocalSocket *>(socket))
        local->abort();
    socket->deleteLater();
}

void VornSocketBackendChannel::send(const Message &message)
{
    if (!m_socket || !m_connected)
        return;
    m_socket->write(encodeMsgpack(message.toList()));
}

void VornSocketBackendChannel::disconnect()
{
    markClosedByUs();
    dropConnect();
    destroySocket();
}
