// Network connectivity: Qt's network information backend (NetworkManager on the system bus)
// when one loads, otherwise the kernel's interfaces that are up, running and have an address.

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "services/service_support.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

QNetworkInformation *networkInformation()
{
    // The static makes the backend load happen once per process; its result is ignored because
    // instance() is null when nothing loaded.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    (void)loaded;
    return QNetworkInformation::instance();
}

QStringList interfaceKinds()
{
    QStringList kinds;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        // Skips interfaces that are down, not running, loopback, or without an address.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack) || i.addressEntries().isEmpty())
            continue;
        const QString name = i.name();
        QString kind;
        // Name prefixes win over the interface type, so a tun or wg interface counts as vpn even
        // when Qt reports another type.
        if (name.startsWith("tun"_L1) || name.startsWith("tap"_L1) || name.startsWith("wg"_L1)
            || name.startsWith("ppp"_L1) || name.startsWith("vpn"_L1))
            kind = u"vpn"_s;
        else if (i.type() == QNetworkInterface::Ethernet)
            kind = u"ethernet"_s;
        else if (i.type() == QNetworkInterface::Wifi || i.type() == QNetworkInterface::Ieee80211)
            kind = u"wifi"_s;
        else
            kind = u"other"_s;
        // Each kind appears once, in interface order: eth0, wlan0 and tun0 give ["ethernet",
        // "wifi", "vpn"].
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    // With no usable interface the answer is ["none"], never an empty list.
    return kinds.isEmpty() ? QStringList{u"none"_s} : kinds;
}

QStringList connectivity()
{
    QNetworkInformation *info = networkInformation();
    // No backend, or a backend that cannot tell reachability, falls back to the interface scan.
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown)
        return interfaceKinds();
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {u"none"_s};
    // A known medium gives a one-element list; any other medium falls back to the interface scan,
    // so vpn and other kinds can only come from the scan.
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return {u"ethernet"_s};
    case QNetworkInformation::TransportMedium::WiFi: return {u"wifi"_s};
    case QNetworkInformation::TransportMedium::Cellular: return {u"mobile"_s};
    case QNetworkInformation::TransportMedium::Bluetooth: return {u"bluetooth"_s};
    default: return interfaceKinds();
    }
}

// The list becomes a ValueList for both the method reply and the change event.
ValueList toValues(const QStringList &kinds)
{
    ValueList out;
    for (const QString &k : kinds)
        out.append(k);
    return out;
}

class ConnectivityService : public MethodService {
public:
    explicit ConnectivityService(ControlPtr c)
        : MethodService(std::move(c), u"Connectivity"_s, u"ConnectivityService"_s) {}

protected:
    bool handle(const QString &name, const Value &, const MethodReply &reply) override
    {
        if (name != "get_connectivity"_L1)
            return false;
        reply(toValues(connectivity()), std::nullopt);
        return true;
    }

    void sync() override
    {
        const bool wanted = flag("on_change");
        // m_listener doubles as the listening flag: non-null while subscribed.
        if (wanted && !m_listener) {
            m_listener = new QObject(guard());
            // The starting value is stored so the first check only raises an event on a real
            // change.
            m_last = connectivity();
            if (QNetworkInformation *info = networkInformation()) {
                // Both connections use m_listener as context, so deleting it disconnects them.
                QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_listener, [this] { check(); });
                QObject::connect(info, &QNetworkInformation::transportMediumChanged, m_listener, [this] { check(); });
            } else {
                // No backend reports changes: look at the interfaces every few seconds.
                auto *timer = new QTimer(m_listener);
                QObject::connect(timer, &QTimer::timeout, m_listener, [this] { check(); });
                // Without a backend the interfaces are read every 3 seconds, and check drops
                // unchanged results.
                timer->start(3000);
            }
        } else if (!wanted && m_listener) {
            // Deleting the listener removes its timer and connections and leaves the QPointer
            // null, so a later sync with the flag on subscribes again.
            delete m_listener;
        }
    }

private:
    void check()
    {
        const QStringList now = connectivity();
        // The comparison is order-sensitive, so the same kinds in another order count as a change.
        if (now == m_last)
            return;
        m_last = now;
        // The event carries the whole new list, not only what changed.
        control()->triggerEvent(u"change"_s, ValueMap{{"connectivity", toValues(now)}});
    }

    QPointer<QObject> m_listener;
    QStringList m_last;
};

} // namespace

VORN_SERVICE(connectivity)
{
    // Registers the factory that builds a ConnectivityService for each Connectivity control.
    table.add("Connectivity"_L1, [](const ControlPtr &c) { return std::make_unique<ConnectivityService>(c); });
}
