#pragma once

// A registered session whose channel records what it sends: for tests of views and services that
// talk to the backend through the real session (events, updates, method answers).

#include "session/vorn_backend.h"
#include "transport/vorn_backend_channel.h"

#include <QTest>

class RecordingChannel : public VornBackendChannel {
public:
    RecordingChannel(QList<Message> &sent, ChannelMessageHandler m, ChannelDisconnectHandler d)
        : VornBackendChannel(std::move(m), std::move(d)), m_sent(sent)
    {
    }
    void connect(ChannelConnectCallback done) override { done(std::nullopt); }
    void send(const Message &message) override { m_sent.append(message); }
    void disconnect() override { markClosedByUs(); }
    std::optional<bool> isLocalConnection() const override { return true; }
    std::optional<int> defaultReconnectIntervalMs() const override { return 100000; }
    void receive(const Message &message) { deliver(message.toList()); }

private:
    QList<Message> &m_sent;
};

struct SessionWire {
    QList<Message> sent;
    RecordingChannel *channel = nullptr;

    // Options whose channel records into this wire; add a window manager or extensions as needed.
    VornBackendOptions options()
    {
        VornBackendOptions o;
        o.pageUrl = QStringLiteral("tcp://127.0.0.1:1");
        o.channelFactory = [this](const QString &, bool, ChannelMessageHandler m, ChannelDisconnectHandler d) {
            auto c = std::make_unique<RecordingChannel>(sent, std::move(m), std::move(d));
            channel = c.get();
            return c;
        };
        return o;
    }

    // Reports a size and the first route (unless the caller does), then answers the registration.
    void registerSession(VornBackend &backend, const QString &route = QStringLiteral("/"))
    {
        if (!backend.firstSizeKnown())
            backend.updatePageSize(QSizeF(800, 600));
        if (backend.route().isEmpty())
            backend.onRouteUpdated(route);
        QTRY_VERIFY(channel);
        channel->receive(Message{MessageAction::registerClient,
                                 ValueMap{{"session_id", "s"}, {"page_patch", ValueMap{}}, {"error", Value()}}});
        QTRY_VERIFY(!backend.isLoading());
        sent.clear();
    }

    // Bodies of the control events sent so far with that name.
    QList<ValueMap> events(const QString &name) const
    {
        QList<ValueMap> out;
        for (const Message &m : sent)
            if (m.action == MessageAction::controlEvent && m.body.value("name") == Value(name))
                out.append(m.body);
        return out;
    }
};
