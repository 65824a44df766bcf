// The motion and pressure sensors: readings of the device's sensor sampled at the control's
// interval while the backend listens. A device without the sensor answers with the stream's
// error ("error" event, or a diagnostic), never with silence.

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/time.h"
#include "services/sensors/iio_sensor.h"
#include "services/service_support.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// A snapshot of the control's properties. sync compares it as a whole, so only a real change
// restarts the stream.
struct SensorSettings {
    bool enabled = true;
    qint64 intervalMs = 200;
    bool onReading = false;
    bool onError = false;
    bool cancelOnError = true;
    bool operator==(const SensorSettings &) const = default;
};

class SensorService : public MethodService {
public:
    SensorService(ControlPtr c, SensorKind kind, QString type)
        : MethodService(std::move(c), type, type + u"Service"_s), m_kind(kind) {}

protected:
    // Sensors have no methods, so every invoke is answered with "Unknown <Type> method: <name>".
    bool handle(const QString &, const Value &, const MethodReply &) override { return false; }

    void sync() override
    {
        SensorSettings s;
        s.enabled = control()->get("enabled").toBool(true);
        try {
            // A missing interval means 200 ms, and a negative one is replaced by 200. An
            // unparseable one is logged and the field keeps its default of 200.
            const Duration interval = parseDuration(control()->get("interval"), Duration::fromMilliseconds(200));
            s.intervalMs = interval.milliseconds() < 0 ? 200 : interval.milliseconds();
        } catch (const VornError &e) {
            VORN_DEBUG(typeName() + u": bad interval: "_s + e.message());
        }
        // flag counts only an exact boolean true, so a missing or non-boolean value leaves the
        // event unsubscribed.
        s.onReading = flag("on_reading");
        s.onError = flag("on_error");
        s.cancelOnError = control()->get("cancel_on_error").toBool(true);
        // The first sync always starts the stream. Later syncs restart only when a setting
        // differs, so other updates keep the running timer and the gravity estimate.
        if (m_started && s == m_settings)
            return;
        m_started = true;
        m_settings = s;
        restart();
    }

    // Only the pointer is dropped: the timer's parent is the guard, which MethodService deletes
    // right after release.
    void release() override { m_timer = nullptr; }

private:
    void restart()
    {
        // Deleting a null QPointer does nothing. The filter is reset as well, so user acceleration
        // restarts from the next reading.
        delete m_timer;
        m_timer = nullptr;
        m_sensor.reset();
        m_gravity = {};
        // Nothing is opened unless the stream is enabled and at least one of on_reading or
        // on_error is set. With only on_error, the timer still runs so that read failures get
        // reported.
        if (!m_settings.enabled || !(m_settings.onReading || m_settings.onError))
            return;
        try {
            m_sensor = IioSensor::find(m_kind);
        } catch (const std::exception &e) {
            VORN_DEBUG(u"Failed to initialize %1 sensor stream: %2"_s.arg(typeName(), QString::fromUtf8(e.what())));
            return;
        }
        if (!m_sensor) {
            // For example "No gyroscope sensor found on this device", sent as an "error" event or
            // logged, depending on on_error.
            streamError(u"No %1 sensor found on this device"_s.arg(typeName().toLower()));
            return;
        }
        m_timer = new QTimer(guard());
        // The interval is held to at least 1 ms, since a 0 ms QTimer would fire on every pass of
        // the event loop.
        m_timer->setInterval(int(std::max<qint64>(1, m_settings.intervalMs)));
        // The guard is the connection's context, so no timeout reaches a disposed service.
        QObject::connect(m_timer, &QTimer::timeout, guard(), [this] { sample(); });
        m_timer->start();
    }

    void sample()
    {
        QList<double> v;
        try {
            v = m_sensor->read();
        } catch (const VornError &e) {
            streamError(e.message());
            if (m_settings.cancelOnError) {
                delete m_timer;
                m_timer = nullptr;
            }
            return;
        }
        if (!m_settings.onReading)
            return;
        // The microsecond timestamp below is milliseconds times 1000, so its last three digits are
        // always zero.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ValueMap reading;
        if (m_kind == SensorKind::Barometer) {
            // QList::value returns 0 for a missing index, so a short reading yields zeros rather
            // than failing.
            reading.append("pressure", v.value(0));
        } else {
            if (m_kind == SensorKind::UserAccelerometer)
                v = m_gravity.userAcceleration(v);
            reading.append("x", v.value(0));
            reading.append("y", v.value(1));
            reading.append("z", v.value(2));
        }
        // Motion rates carry microseconds since the epoch; field and pressure a date-time.
        if (m_kind == SensorKind::Magnetometer || m_kind == SensorKind::Barometer)
            reading.append("timestamp", now);
        else
            reading.append("timestamp", now.toMSecsSinceEpoch() * 1000);
        control()->triggerEvent(u"reading"_s, reading);
    }

    void streamError(const QString &message)
    {
        // An empty message becomes "Unknown sensor error". Without on_error the failure is only a
        // diagnostic.
        if (m_settings.onError)
            control()->triggerEvent(u"error"_s, ValueMap{{"message", message.isEmpty() ? u"Unknown sensor error"_s
                                                                                      : message}});
        else
            VORN_DEBUG(u"Error listening to %1 sensor stream: %2"_s.arg(typeName(), message));
    }

    SensorKind m_kind;
    SensorSettings m_settings;
    bool m_started = false;
    std::optional<IioSensor> m_sensor;
    GravityFilter m_gravity;
    QPointer<QTimer> m_timer;
};

} // namespace

VORN_SERVICE(sensors)
{
    // Each factory captures the type and kind by value, because it runs later, whenever a control
    // of that type appears.
    const auto add = [&table](QLatin1StringView type, SensorKind kind) {
        table.add(type, [type, kind](const ControlPtr &c) {
            return std::make_unique<SensorService>(c, kind, QString(type));
        });
    };
    add("Accelerometer"_L1, SensorKind::Accelerometer);
    add("UserAccelerometer"_L1, SensorKind::UserAccelerometer);
    add("Gyroscope"_L1, SensorKind::Gyroscope);
    add("Magnetometer"_L1, SensorKind::Magnetometer);
    add("Barometer"_L1, SensorKind::Barometer);
}
