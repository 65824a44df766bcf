// The battery: UPower's display device on the system bus, or the kernel's power supply folder
// (/sys/class/power_supply) when UPower is not there. The power saver mode comes from the
// power profiles daemon.

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "services/service_support.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QPointer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUPower = u"org.freedesktop.UPower"_s;
const QString kDisplayDevice = u"/org/freedesktop/UPower/devices/DisplayDevice"_s;
const QString kDeviceInterface = u"org.freedesktop.UPower.Device"_s;

// UPower's device states: 0 unknown, 1 charging, 2 discharging, 3 empty, 4 fully charged,
// 5 pending charge, 6 pending discharge.
QString upowerState(uint state)
{
    // Empty (3) and pending discharge (6) both report discharging, pending charge (5) reports
    // connectedNotCharging, and 0 or any unlisted value reports unknown.
    switch (state) {
    case 1: return u"charging"_s;
    case 2: case 3: case 6: return u"discharging"_s;
    case 4: return u"full"_s;
    case 5: return u"connectedNotCharging"_s;
    default: return u"unknown"_s;
    }
}

// The first battery of the power supply folder.
std::optional<QString> sysfsBattery()
{
    const QDir dir(services::sysfsRoot() + u"/class/power_supply"_s);
    // Entries are sorted by name, so BAT0 is picked before BAT1; the type file must read exactly
    // "Battery".
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (services::readSysfs(dir.filePath(name) + u"/type"_s) == u"Battery"_s)
            return dir.filePath(name);
    }
    return std::nullopt;
}

QString sysfsState(const QString &battery)
{
    // A missing status file gives an empty string and so "unknown"; the kernel's "Not charging"
    // matches after lowering.
    const QString status = services::readSysfs(battery + u"/status"_s).value_or(QString()).toLower();
    if (status == "charging"_L1)
        return u"charging"_s;
    if (status == "discharging"_L1)
        return u"discharging"_s;
    if (status == "full"_L1)
        return u"full"_s;
    if (status == "not charging"_L1)
        return u"connectedNotCharging"_s;
    return u"unknown"_s;
}

class BatteryService : public MethodService {
public:
    explicit BatteryService(ControlPtr c) : MethodService(std::move(c), u"Battery"_s, u"BatteryService"_s) {}

protected:
    // Any other method name returns false; each handled name answers later through reply, once the
    // D-Bus read completes.
    bool handle(const QString &name, const Value &, const MethodReply &reply) override
    {
        if (name == "get_battery_level"_L1) {
            // UPower's percentage is rounded to an integer, for example 87.6 to 88.
            upower(u"Percentage"_s, reply, [](const QVariant &v) { return Value(qRound(v.toDouble())); }, [] {
                const auto battery = sysfsBattery();
                const auto capacity = battery ? services::readSysfs(*battery + u"/capacity"_s) : std::nullopt;
                // Thrown inside the fallback and caught in upower, where its message becomes the
                // reply's error text.
                if (!capacity)
                    throw VornError(u"No battery found on this device"_s);
                return Value(capacity->toInt());
            });
        } else if (name == "get_battery_state"_L1) {
            upower(u"State"_s, reply, [](const QVariant &v) { return Value(upowerState(v.toUInt())); }, [] {
                const auto battery = sysfsBattery();
                // The state fallback never fails: without a battery it answers "unknown".
                return Value(battery ? sysfsState(*battery) : u"unknown"_s);
            });
        } else if (name == "is_in_battery_save_mode"_L1) {
            services::dbusProperty(QDBusConnection::systemBus(), u"net.hadess.PowerProfiles"_s,
                                   u"/net/hadess/PowerProfiles"_s, u"net.hadess.PowerProfiles"_s,
                                   u"ActiveProfile"_s, guard(), [reply](std::optional<QVariant> v, const QString &) {
                // Any failure to read the profile, such as no power profiles daemon, answers false
                // rather than an error.
                reply(v && v->toString() == "power-saver"_L1, std::nullopt);
            });
        } else {
            return false;
        }
        return true;
    }

    void sync() override
    {
        // Compares the wanted flag with the current listening state, so repeated syncs with the
        // same flag do nothing.
        const bool wanted = flag("on_state_change");
        if (wanted && !m_listening)
            listen();
        else if (!wanted && m_listening)
            unlisten();
    }

    void release() override
    {
        // Ends any subscription when the service is released.
        if (m_listening)
            unlisten();
    }

private:
    // Reads a property of UPower's display device; without UPower, the sysfs answer.
    void upower(const QString &property, const MethodReply &reply, std::function<Value(const QVariant &)> convert,
                std::function<Value()> fallback)
    {
        services::dbusProperty(QDBusConnection::systemBus(), kUPower, kDisplayDevice, kDeviceInterface, property,
                               guard(), [reply, convert, fallback](std::optional<QVariant> v, const QString &error) {
            if (v) {
                reply(convert(*v), std::nullopt);
                return;
            }
            // The D-Bus error text is only logged; the reply comes from the sysfs fallback
            // instead.
            VORN_DEBUG(u"BatteryService: UPower not available ("_s + error + u"); reading sysfs"_s);
            try {
                reply(fallback(), std::nullopt);
            } catch (const VornError &e) {
                reply({}, e.message());
            }
        });
    }

    void report(const QString &state)
    {
        // Only a real change of state raises state_change.
        if (state == m_lastState)
            return;
        m_lastState = state;
        control()->triggerEvent(u"state_change"_s, ValueMap{{"state", state}});
    }

    void listen()
    {
        m_listening = true;
        // Clearing the last state makes the first report after listen always raise an event.
        m_lastState.clear();
        // This object parents the D-Bus relay and the polling timer and is the context of the
        // first read, so deleting it in unlisten ends all of them together.
        m_listener = new QObject(guard());
        QObject *listener = m_listener;
        // UPower when it answers (then its change signals), the power supply folder otherwise.
        services::dbusProperty(QDBusConnection::systemBus(), kUPower, kDisplayDevice, kDeviceInterface, u"State"_s,
                               listener, [this, listener](std::optional<QVariant> v, const QString &) {
            if (v) {
                auto *relay = new services::DBusSignal(listener, [this](const QDBusMessage &m) {
                    // Argument 1 of PropertiesChanged is the map of changed properties; updates
                    // that do not include State are ignored.
                    const QVariantMap changed = qdbus_cast<QVariantMap>(m.arguments().value(1));
                    if (changed.contains(u"State"_s))
                        report(upowerState(changed.value(u"State"_s).toUInt()));
                });
                // A failed subscription is only logged; the current state is still reported below.
                if (!QDBusConnection::systemBus().connect(kUPower, kDisplayDevice, u"org.freedesktop.DBus.Properties"_s,
                                                          u"PropertiesChanged"_s, relay, SLOT(deliver(QDBusMessage))))
                    VORN_DEBUG(u"BatteryService: error listening to state changes: "_s
                               + QDBusConnection::systemBus().lastError().message());
                report(upowerState(v->toUInt()));
                return;
            }
            // Without UPower and without a battery folder nothing is reported and no timer starts.
            if (!sysfsBattery()) {
                VORN_DEBUG(u"BatteryService: error listening to state changes: no battery found"_s);
                return;
            }
            auto *timer = new QTimer(listener);
            QObject::connect(timer, &QTimer::timeout, listener, [this] {
                if (const auto battery = sysfsBattery())
                    report(sysfsState(*battery));
            });
            // Polls every 5 seconds; report drops readings that did not change.
            timer->start(5000);
            report(sysfsState(*sysfsBattery()));
        });
    }

    void unlisten()
    {
        m_listening = false;
        // m_listener is a QPointer, so if its parent already destroyed it this deletes null.
        delete m_listener; // its relay's subscription ends with it
        m_listener = nullptr;
    }

    bool m_listening = false;
    QPointer<QObject> m_listener;
    QString m_lastState;
};

} // namespace

// Registers the factory that builds a BatteryService for each Battery control.
VORN_SERVICE(battery)
{
    table.add("Battery"_L1, [](const ControlPtr &c) { return std::make_unique<BatteryService>(c); });
}
