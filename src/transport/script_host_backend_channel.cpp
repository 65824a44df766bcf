/*
 * Reports a successful connection on the next event-loop turn, never inside the call.
 */
#include "script_host_backend_channel.h"

#include <QTimer>

void VornJavaScriptBackendChannel::connect(ChannelConnectCallback done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
}
