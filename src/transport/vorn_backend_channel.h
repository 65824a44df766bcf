#pragma once

// One connection to the backend. A channel connects, sends messages, hands every received
// message to the session, and reports the end of the connection. It never reconnects by
// itself: every reconnect is a new channel.
//
// Everything happens on the UI thread. Handlers are called from the event loop, never from
// inside connect()/send()/disconnect(). A received value that is not a message is reported as a
// diagnostic and dropped; the connection stays open.

#include "protocol/message.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

using ChannelMessageHandler = std::function<void(const Message &message)>;
using ChannelDisconnectHandler = std::function<void()>;
// nullopt on success, else the failure text.
using ChannelConnectCallback = std::function<void(std::optional<QString> error)>;
// Runs an action after a delay on the UI thread; channels and the session take one so tests can
// drive time themselves.
using DelayScheduler = std::function<void(int delayMs, std::function<void()> action)>;

// connect()/disconnect() hide QObject's overloads inside channel classes: implementations call
// QObject::connect explicitly.
class VornBackendChannel : public QObject {
    Q_OBJECT
public:
    VornBackendChannel(ChannelMessageHandler onMessage, ChannelDisconnectHandler onDisconnect)
        : m_onMessage(std::move(onMessage)), m_onDisconnect(std::move(onDisconnect))
    {
    }

    // Opens the connection and starts receiving; done is called once, from the event loop.
    virtual void connect(ChannelConnectCallback done) = 0;
    // Serialises the message's list form and writes it; nothing happens when not connected.
    virtual void send(const Message &message) = 0;
    // Closes the connection. Handlers are not called any more afterwards.
    virtual void disconnect() = 0;
    // Known once connect() has resolved the peer; nullopt before (or when resolving failed).
    virtual std::optional<bool> isLocalConnection() const = 0;
    virtual std::optional<int> defaultReconnectIntervalMs() const = 0;
    // Why the channel ended the connection itself (a message beyond the size limit), or empty.
    QString disconnectReason() const { return m_disconnectReason; }

protected:
    // Hands one received value to the session: it must be a message list. Errors (also those of
    // the handler) become a diagnostic line and the value is dropped.
    void deliver(const Value &value);
    void reportDisconnect();
    void setDisconnectReason(const QString &why) { m_disconnectReason = why; }
    bool closedByUs() const { return m_closedByUs; }
    void markClosedByUs() { m_closedByUs = true; }
    // connect()'s callback is kept until finishConnect() answers it once, from the event loop;
    // dropConnect() forgets it unanswered (after disconnect()).
    void awaitConnect(ChannelConnectCallback done) { m_connectDone = std::move(done); }
    void finishConnect(std::optional<QString> error);
    void dropConnect() { m_connectDone = nullptr; }

private:
    ChannelConnectCallback m_connectDone;
    ChannelMessageHandler m_onMessage;
    ChannelDisconnectHandler m_onDisconnect;
    QString m_disconnectReason;
    bool m_closedByUs = false;
    bool m_disconnectReported = false;
};

// Chooses the channel for an address: forced script host; "http://"/"https://" a web socket;
// "mock" the scripted mock; anything else a TCP ("tcp://host:port") or local socket (a path).
std::unique_ptr<VornBackendChannel> createBackendChannel(const QString &address, bool forceScriptHost,
                                                         ChannelMessageHandler onMessage,
                                                         ChannelDisconnectHandler onDisconnect);

// The default scheduler: a single-shot timer on the UI thread.
DelayScheduler defaultDelayScheduler();
