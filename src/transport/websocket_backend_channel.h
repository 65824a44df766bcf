#pragma once

// A web socket to "<scheme>://<authority>/<page path>/ws" ("wss" for an "https" page address).
// Every binary frame holds exactly one MessagePack value.

#include "vorn_backend_channel.h"

#include <QPointer>
#include <QUrl>

class QWebSocket;

class VornWebSocketBackendChannel : public VornBackendChannel {
    Q_OBJECT
public:
    VornWebSocketBackendChannel(const QString &address, ChannelMessageHandler onMessage,
                                ChannelDisconnectHandler onDisconnect);
    ~VornWebSocketBackendChannel() override;

    // The endpoint computed from the page address.
    const QUrl &endpoint() const { return m_endpoint; }

    void connect(ChannelConnectCallback done) override;
    void send(const Message &message) override;
    void disconnect() override;
    std::optional<bool> isLocalConnection() const override { return m_local; }
    std::optional<int> defaultReconnectIntervalMs() const override { return 500; }

private:

    QUrl m_endpoint;
    std::optional<bool> m_local;
    QPointer<QWebSocket> m_socket;
    bool m_connected = false;
};
