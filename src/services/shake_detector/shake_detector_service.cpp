// Shake detection over the accelerometer (sampled at the default 200 ms), restarted with the
// current parameters whenever they change.

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "services/sensors/iio_sensor.h"
#include "services/service_support.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns accelerometer readings into "shake" events: sync() rebuilds the counter and the 200 ms
// sampling timer only when a parameter changes, and each timer tick feeds one reading to the
// counter.
class ShakeDetectorService : public MethodService {
public:
    explicit ShakeDetectorService(ControlPtr c)
        : MethodService(std::move(c), u"ShakeDetector"_s, u"ShakeDetectorService"_s) {}

protected:
    // Answers no method calls; returning false leaves every method name unhandled here.
    bool handle(const QString &, const Value &, const MethodReply &) override { return false; }

    void sync() override
    {
        ShakeParameters p;
        const Control &c = *control();
        p.minimumShakeCount = int(c.get("minimum_shake_count").toInt(1));
        p.shakeSlopTimeMs = int(c.get("shake_slop_time_ms").toInt(500));
        p.shakeCountResetTimeMs = int(c.get("shake_count_reset_time_ms").toInt(3000));
        p.shakeThresholdGravity = c.get("shake_threshold_gravity").toDouble(2.7);
        // The first sync always goes on because m_timer starts null, and the QPointer also reads
        // null once the timer was destroyed with guard(). Later syncs with equal parameters keep
        // the running counter.
        if (m_timer && p == m_parameters)
            return;
        m_parameters = p;
        delete m_timer;
        // A fresh counter, started at the current time, so counts made under the old parameters
        // are dropped.
        m_counter.emplace(p, QDateTime::currentMSecsSinceEpoch());
        m_sensor = IioSensor::find(SensorKind::Accelerometer);
        if (!m_sensor) {
            VORN_DEBUG(u"ShakeDetector: no accelerometer on this device"_s);
        }
        m_timer = new QTimer(guard());
        QObject::connect(m_timer, &QTimer::timeout, guard(), [this] { sample(); });
        // Without an accelerometer the timer exists but never starts, so later syncs with the same
        // parameters return early and do not look for the sensor again.
        if (m_sensor)
            m_timer->start(200);
    }

    // Only forgets the timer; it is a child of guard() and is not deleted here.
    void release() override { m_timer = nullptr; }

private:
    void sample()
    {
        try {
            const QList<double> v = m_sensor->read();
            // QList::value gives 0.0 for a missing index, so a reading with fewer than three axes
            // counts the missing ones as zero.
            if (m_counter->onReading(v.value(0), v.value(1), v.value(2), QDateTime::currentMSecsSinceEpoch()))
                control()->triggerEvent(u"shake"_s);
        } catch (const VornError &e) {
            VORN_DEBUG(u"ShakeDetector: "_s + e.message());
            // A failed read stops sampling; only a sync with changed parameters builds a new
            // timer.
            m_timer->stop();
        }
    }

    ShakeParameters m_parameters;
    std::optional<ShakeCounter> m_counter;
    std::optional<IioSensor> m_sensor;
    QPointer<QTimer> m_timer;
};

} // namespace

VORN_SERVICE(shake_detector)
{
    table.add("ShakeDetector"_L1, [](const ControlPtr &c) { return std::make_unique<ShakeDetectorService>(c); });
}
