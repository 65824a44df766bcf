#pragma once

// A channel without a network: after connecting (1 s) it plays a fixed scenario, a registration
// answer with a small page and, 3 s later, a patch that resizes the window. Sending only prints.

#include "vorn_backend_channel.h"

class VornMockBackendChannel : public VornBackendChannel {
    Q_OBJECT
public:
    explicit VornMockBackendChannel(ChannelMessageHandler onMessage, DelayScheduler scheduler = {});

    void connect(ChannelConnectCallback done) override;
    void send(const Message &message) override;
    void disconnect() override;
    std::optional<bool> isLocalConnection() const override { return true; }
    std::optional<int> defaultReconnectIntervalMs() const override { return 200; }

    // The scenario's two messages.
    static Message registrationAnswer();
    static Message windowPatch();

private:
    DelayScheduler m_scheduler;
};
