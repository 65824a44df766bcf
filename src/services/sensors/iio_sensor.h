#pragma once

// Motion and pressure sensors of the kernel's industrial I/O devices
// (<sysfs>/bus/iio/devices/iio:deviceN): raw channel values with their offset and scale,
// converted to the units the backend expects. (The desktop's sensor proxy daemon only tells the
// screen orientation, light level and compass heading, not these readings.)

#include <QList>
#include <QString>

#include <optional>

enum class SensorKind { Accelerometer, UserAccelerometer, Gyroscope, Magnetometer, Barometer };

class IioSensor {
public:
    // The first device with the kind's channels; nullopt when the device has no such sensor.
    static std::optional<IioSensor> find(SensorKind kind);

    // x, y, z (m/s², rad/s or microtesla) or the pressure (hPa). Throws VornError when a
    // channel cannot be read (the device went away).
    QList<double> read() const;

private:
    QString m_dir;
    QString m_channel; // "accel", "anglvel", "magn", "pressure"
    double m_factor = 1; // kernel unit -> ours
};

// Separates gravity from an accelerometer's readings with a low-pass filter; what remains is
// the user's acceleration.
class GravityFilter {
public:
    QList<double> userAcceleration(const QList<double> &reading);

private:
    QList<double> m_gravity;
};

// The shake rule: readings above the threshold (in g), at least slop apart, counted while each
// comes within the reset time of the previous one; a shake is reported once the count reaches
// the minimum.
struct ShakeParameters {
    int minimumShakeCount = 1;
    int shakeSlopTimeMs = 500;
    int shakeCountResetTimeMs = 3000;
    double shakeThresholdGravity = 2.7;
    bool operator==(const ShakeParameters &) const = default;
};

class ShakeCounter {
public:
    ShakeCounter(ShakeParameters parameters, qint64 startMs) : m_p(parameters), m_lastShakeMs(startMs) {}
    // True when this reading completes a shake.
    bool onReading(double x, double y, double z, qint64 nowMs);

private:
    ShakeParameters m_p;
    qint64 m_lastShakeMs;
    int m_count = 0;
};
