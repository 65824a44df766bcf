#pragma once

// The channel of hosts that run the client inside a script host. Inert on the desktop: it
// connects at once and carries nothing.

#include "vorn_backend_channel.h"

class VornJavaScriptBackendChannel : public VornBackendChannel {
    Q_OBJECT
public:
    VornJavaScriptBackendChannel() : VornBackendChannel({}, {}) {}

    void connect(ChannelConnectCallback done) override;
    void send(const Message &) override {}
    void disconnect() override {}
    std::optional<bool> isLocalConnection() const override { return true; }
    std::optional<int> defaultReconnectIntervalMs() const override { return 10; }
};
