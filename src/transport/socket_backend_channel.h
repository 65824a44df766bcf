#pragma once

// The desktop channel: a TCP connection ("tcp://host:port") or a local (Unix domain) socket
// (any address without a scheme). Values are concatenated MessagePack with no framing; the
// stream deserializer cuts them apart.

#include "streaming_msgpack_deserializer.h"
#include "vorn_backend_channel.h"

#include <QPointer>

class QIODevice;

class VornSocketBackendChannel : public VornBackendChannel {
    Q_OBJECT
public:
    VornSocketBackendChannel(QString address, ChannelMessageHandler onMessage,
                             ChannelDisconnectHandler onDisconnect);
    ~VornSocketBackendChannel() override;

    void connect(ChannelConnectCallback done) override;
    void send(const Message &message) override;
    void disconnect() override;
    std::optional<bool> isLocalConnection() const override { return m_local; }
    std::optional<int> defaultReconnectIntervalMs() const override { return m_interval; }

private:
    void openTcp(const QString &host, quint16 port);
    void openLocal();
    void onConnected(const QString &peer);
    void onReadyRead();
    bool readOnce();
    bool moreArrived();
    void onFailure(const QString &error, bool peerClosed);
    void destroySocket();

    QString m_address;
    std::optional<bool> m_local;
    std::optional<int> m_interval;
    QPointer<QIODevice> m_socket;
    bool m_connected = false;
    bool m_reading = false; // inside onReadyRead(): a nested readyRead leaves the bytes to it
    StreamingMsgpackDeserializer m_deserializer;
    static constexpr qint64 kDrainMs = 50;
};
