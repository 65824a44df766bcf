/*
 * Implements the parts every backend channel shares: handing received values to the session,
 * reporting the end of the connection once, and answering connect() once through the event loop.
 * It also holds the factory that picks a channel kind from the address, and the default
 * timer-based scheduler.
 */
#include "vorn_backend_channel.h"

#include "mock_backend_channel.h"
#include "script_host_backend_channel.h"
#include "socket_backend_channel.h"
#include "websocket_backend_channel.h"

#include "models/diagnostics.h"
#include "models/errors.h"

#include <QTimer>

void VornBackendChannel::deliver(const Value &value)
{
    // Nothing reaches the session after our own disconnect(), or when no message handler was
    // given.
    if (m_closedByUs || !m_onMessage)
        return;
    // Any std::exception, including one from Message::fromList or from the session's own handler,
    // becomes a diagnostic line; the value is dropped and the channel keeps running.
    try {
        if (!value.isList())
            throw TypeError(QStringLiteral("Received value is not a message list: ") + value.toText());
        m_onMessage(Message::fromList(value));
    } catch (const std::exception &e) {
        VORN_DEBUG(QStringLiteral("Error handling received message: ") + QString::fromUtf8(e.what()));
    }
}

void VornBackendChannel::reportDisconnect()
{
    // The session hears about the end at most once, and never after disconnect() was called on
    // this side.
    if (m_closedByUs || m_disconnectReported)
        return;
    m_disconnectReported = true;
    if (m_onDisconnect)
        m_onDisconnect();
}

void VornBackendChannel::finishConnect(std::optional<QString> error)
{
    if (!m_connectDone)
        return;
    // The callback is moved out and cleared before the call is queued, so a second finishConnect
    // finds nothing to answer. Queuing means done never runs inside the caller.
    auto done = std::move(m_connectDone);
    m_connectDone = nullptr;
    QMetaObject::invokeMethod(
        this, [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
}

std::unique_ptr<VornBackendChannel> createBackendChannel(const QString &address, bool forceScriptHost,
                                                         ChannelMessageHandler onMessage,
                                                         ChannelDisconnectHandler onDisconnect)
{
    // The checks run in this order, so forceScriptHost wins over any address. The script host gets
    // neither handler, and the mock gets only the message handler.
    if (forceScriptHost)
        return std::make_unique<VornJavaScriptBackendChannel>();
    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://")))
        return std::make_unique<VornWebSocketBackendChannel>(address, std::move(onMessage),
                                                             std::move(onDisconnect));
    if (address == QLatin1String("mock"))
        return std::make_unique<VornMockBackendChannel>(std::move(onMessage));
    return std::make_unique<VornSocketBackendChannel>(address, std::move(onMessage),
                                                      std::move(onDisconnect));
}

DelayScheduler defaultDelayScheduler()
{
    return [](int delayMs, std::function<void()> action) {
        // Runs the action from the event loop after delayMs; a delay of 0 means the next turn of
        // the loop.
        QTimer::singleShot(delayMs, [action = std::move(action)] { action(); });
    };
}
