// Keeping the screen on: an inhibition of the session's screen saver (org.freedesktop.ScreenSaver
// on the session bus), held until "disable", the service's end, or the client's exit (the
// screen saver drops the inhibitions of a connection that closes).

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "services/service_support.h"

#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace {

// The same name serves as the bus service and as the interface in every call built below.
const QString kScreenSaver = u"org.freedesktop.ScreenSaver"_s;
const QString kPath = u"/org/freedesktop/ScreenSaver"_s;

class WakelockService : public MethodService {
public:
    explicit WakelockService(ControlPtr c) : MethodService(std::move(c), u"Wakelock"_s, u"WakelockService"_s) {}

protected:
    // Returns false only for an unknown name, so the caller can report it. Every known name
    // answers through reply; "enable" answers only once the bus replies.
    bool handle(const QString &name, const Value &, const MethodReply &reply) override
    {
        if (name == "enable"_L1) {
            // An enable while an inhibition is held answers at once and sends nothing, so a single
            // disable releases everything.
            if (m_cookie) {
                reply({}, std::nullopt);
                return true;
            }
            QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, kPath, kScreenSaver, u"Inhibit"_s);
            const QString app = QGuiApplication::applicationDisplayName();
            // Inhibit takes an application name and a reason. An empty display name falls back to
            // "vorn".
            call << (app.isEmpty() ? u"vorn"_s : app) << u"The application keeps the screen on"_s;
            services::dbusCall(QDBusConnection::sessionBus(), call, guard(), [this, reply](const QDBusMessage &r) {
                // A reply without arguments carries no cookie, so it counts as a failure just like
                // an error reply.
                if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) {
                    reply({}, u"Cannot keep the screen on: the screen saver does not answer ("_s
                                  + services::dbusErrorText(r) + u")"_s);
                    return;
                }
                if (m_cookie) // two enables raced: keep one inhibition
                    uninhibit(r.arguments().first().toUInt());
                else
                    m_cookie = r.arguments().first().toUInt();
                reply({}, std::nullopt);
            });
        } else if (name == "disable"_L1) {
            if (m_cookie)
                uninhibit(*m_cookie);
            // Reset even when nothing was held, so "disable" always succeeds and "is_enabled"
            // reads false afterwards.
            m_cookie.reset();
            reply({}, std::nullopt);
        } else if (name == "is_enabled"_L1) {
            reply(m_cookie.has_value(), std::nullopt);
        } else {
            return false;
        }
        return true;
    }

    // Called when the service ends. It releases the same way "disable" does, but sends no reply.
    void release() override
    {
        if (m_cookie)
            uninhibit(*m_cookie);
        m_cookie.reset();
    }

private:
    static void uninhibit(uint cookie)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, kPath, kScreenSaver, u"UnInhibit"_s);
        call << cookie;
        // send only queues the message and does not wait for an answer; false means it could not
        // be queued.
        if (!QDBusConnection::sessionBus().send(call))
            VORN_DEBUG(u"WakelockService: cannot release the screen saver inhibition"_s);
    }

    // The cookie Inhibit returned; empty while no inhibition is held.
    std::optional<uint> m_cookie;
};

} // namespace

VORN_SERVICE(wakelock)
{
    table.add("Wakelock"_L1, [](const ControlPtr &c) { return std::make_unique<WakelockService>(c); });
}
