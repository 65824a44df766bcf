/*
 * Stands in for a backend connection with no network behind it. connect waits 1000 ms on the
 * scheduler and reports success, then delivers two fixed messages: a registration answer carrying
 * a small page and, 3000 ms later, a patch for the control with id 2. Each delayed step reaches
 * the channel only through a QPointer, so deleting the channel drops any steps still pending. send
 * only logs. disconnect marks the channel as closed by us, so a connect that is still waiting
 * never reports.
 */
#include "mock_backend_channel.h"

#include "models/diagnostics.h"

#include <QPointer>

// An empty scheduler falls back to defaultDelayScheduler, so a caller can pass its own scheduler
// to control when the delays fire.
VornMockBackendChannel::VornMockBackendChannel(ChannelMessageHandler onMessage, DelayScheduler scheduler)
    : VornBackendChannel(std::move(onMessage), {}),
      m_scheduler(scheduler ? std::move(scheduler) : defaultDelayScheduler())
{
}

Message VornMockBackendChannel::registrationAnswer()
{
    // Builds one Text control map. Every control in the page needs its own _i, and the ids used in
    // this page (3 to 8, 10, 20, 21) are all distinct.
    auto text = [](int id, const char *value) { return ValueMap{{"_c", "Text"}, {"_i", id}, {"text", value}}; };
    const ValueMap pagePatch{
        {"show_semantics_debugger", false},
        {"theme_mode", "system"},
        {"fonts",
         ValueMap{{"Kanit", "https://raw.githubusercontent.com/google/fonts/master/ofl/kanit/Kanit-Bold.ttf"},
                  {"Open Sans", "/fonts/OpenSans-Regular.ttf"}}},
        // The offstage text has an id of its own: a second control under id 20 would be refused.
        {"offstage", ValueMap{{"_c", "Offstage"}, {"_i", 8}, {"controls", ValueList{text(21, "OFF1")}}}},
        {"_services", ValueMap{{"_c", "ServiceRegistry"}, {"_i", 10}, {"services", ValueList{}}}},
        {"views",
         ValueList{ValueMap{
             {"_c", "View"},
             {"_i", 20},
             {"route", "/"},
             {"controls",
              ValueList{text(3, "Hello, world"), text(4, "Second line"),
                        ValueMap{{"_c", "Row"},
                                 {"_i", 5},
                                 {"controls", ValueList{text(6, "1st in Row"), text(7, "2nd in Row")}}}}},
         }}},
    };
    return Message{MessageAction::registerClient,
                   ValueMap{{"session_id", Value()}, {"page_patch", pagePatch}, {"error", Value()}}};
}

Message VornMockBackendChannel::windowPatch()
{
    return Message{MessageAction::patchControl,
                   ValueMap{{"id", 2},
                            {"patch", ValueList{ValueList{0}, ValueList{0, 0, "width", 300},
                                                ValueList{0, 0, "height", 300}}}}};
}

void VornMockBackendChannel::connect(ChannelConnectCallback done)
{
    QPointer<VornMockBackendChannel> self(this);
    m_scheduler(1000, [self, done = std::move(done)] {
        // If the channel was deleted, or disconnect ran during the one-second wait, the scenario
        // stops here before done is ever called.
        if (!self || self->closedByUs())
            return;
        VORN_DEBUG(QStringLiteral("Connected to the Mock Vorn backend channel"));
        done(std::nullopt);
        // The scenario plays on without holding up the connection.
        self->m_scheduler(0, [self] {
            if (!self)
                return;
            // The message goes to deliver in its list form, the same form that send writes to the
            // log.
            self->deliver(registrationAnswer().toList());
            self->m_scheduler(3000, [self] {
                if (self)
                    self->deliver(windowPatch().toList());
            });
        });
    });
}

void VornMockBackendChannel::send(const Message &message)
{
    // Nothing is transmitted; the message is only printed to the debug log as text.
    VORN_DEBUG(QStringLiteral("Send message: ") + message.toList().toText());
}

void VornMockBackendChannel::disconnect()
{
    markClosedByUs();
    VORN_DEBUG(QStringLiteral("Disconnected from the Mock Vorn backend channel"));
}
