/*
 * Finds an industrial I/O device under the sysfs root that exposes the channel for a sensor kind,
 * and reads its values axis by axis. Each axis uses the driver's processed "_input" file when one
 * exists; otherwise it computes (raw + offset) × scale, and in both cases it applies the kind's
 * unit factor. GravityFilter keeps a running low-pass estimate of gravity for each axis and
 * subtracts it from every reading. ShakeCounter turns accelerometer readings into shake reports,
 * keyed on the time of the last counted shake. read needs a sensor returned by find, and it throws
 * once a needed value file can no longer be read.
 */
#include "services/sensors/iio_sensor.h"

#include "models/errors.h"
#include "services/service_support.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Returns nullopt both when the file cannot be read and when its text is not a number, so callers
// fall back to their default in either case.
std::optional<double> number(const QString &path)
{
    const std::optional<QString> text = services::readSysfs(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

std::optional<IioSensor> IioSensor::find(SensorKind kind)
{
    IioSensor sensor;
    switch (kind) {
    case SensorKind::Accelerometer:
    // The user accelerometer reads the same "accel" channel; gravity is taken out later by
    // GravityFilter.
    case SensorKind::UserAccelerometer:
        sensor.m_channel = QStringLiteral("accel");
        break;
    case SensorKind::Gyroscope:
        sensor.m_channel = QStringLiteral("anglvel");
        break;
    case SensorKind::Magnetometer:
        sensor.m_channel = QStringLiteral("magn");
        sensor.m_factor = 100; // gauss -> microtesla
        break;
    case SensorKind::Barometer:
        sensor.m_channel = QStringLiteral("pressure");
        sensor.m_factor = 10; // kilopascal -> hectopascal
        break;
    }
    const QDir dir(services::sysfsRoot() + QStringLiteral("/bus/iio/devices"));
    // Pressure has a single value file (in_pressure_raw or in_pressure_input); the other kinds are
    // probed by their x axis, e.g. "in_anglvel_x_raw".
    const QString probe = sensor.m_channel == QLatin1String("pressure") ? QStringLiteral("in_pressure")
                                                                        : QStringLiteral("in_%1_x").arg(sensor.m_channel);
    // Directories are sorted by name, so the first matching device wins. A missing devices folder
    // gives an empty list, and so nullopt.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = dir.filePath(name);
        if (QFile::exists(device + QLatin1Char('/') + probe + QStringLiteral("_raw"))
            || QFile::exists(device + QLatin1Char('/') + probe + QStringLiteral("_input"))) {
            sensor.m_dir = device;
            return sensor;
        }
    }
    return std::nullopt;
}

QList<double> IioSensor::read() const
{
    const bool pressure = m_channel == QLatin1String("pressure");
    // For pressure the suffix is a single empty string, so the loop reads the in_pressure_* files
    // once.
    const QStringList axes = pressure ? QStringList{QString()} : QStringList{"_x", "_y", "_z"};
    const QString base = m_dir + QStringLiteral("/in_") + m_channel;
    QList<double> values;
    for (const QString &axis : axes) {
        // A processed value when the driver offers one, else (raw + offset) * scale.
        if (const auto input = number(base + axis + QStringLiteral("_input"))) {
            values.append(*input * m_factor);
            continue;
        }
        const auto raw = number(base + axis + QStringLiteral("_raw"));
        if (!raw)
            throw VornError(QStringLiteral("Cannot read %1%2 of %3").arg(m_channel, axis, m_dir));
        // Offset and scale come from the axis file first, then from the channel's shared file
        // (e.g. in_accel_scale), then default to 0 and 1. Example: raw 512 with a shared scale of
        // 0.0096 and no offset gives 4.9152 m/s².
        const double offset = number(base + axis + QStringLiteral("_offset")).value_or(
            number(base + QStringLiteral("_offset")).value_or(0));
        const double scale = number(base + axis + QStringLiteral("_scale")).value_or(
            number(base + QStringLiteral("_scale")).value_or(1));
        values.append((*raw + offset) * scale * m_factor);
    }
    return values;
}

QList<double> GravityFilter::userAcceleration(const QList<double> &reading)
{
    // Each reading moves the gravity estimate 20% of the way. Example: estimate 9.8, reading 10.8
    // on an axis; the estimate becomes 0.8×9.8 + 0.2×10.8 = 10.0, and the user value is 0.8.
    constexpr double alpha = 0.8;
    // On the first reading, or when the axis count changes, the estimate is seeded with the
    // reading itself, so that reading yields zero on every axis.
    if (m_gravity.size() != reading.size())
        m_gravity = reading;
    QList<double> user;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        m_gravity[i] = alpha * m_gravity[i] + (1 - alpha) * reading[i];
        user.append(reading[i] - m_gravity[i]);
    }
    return user;
}

bool ShakeCounter::onReading(double x, double y, double z, qint64 nowMs)
{
    constexpr double standardGravity = 9.80665;
    // Magnitude in g. Example: (0, 0, 29.42) gives about 3.0, which is above the default threshold
    // of 2.7.
    const double g = std::sqrt(std::pow(x / standardGravity, 2) + std::pow(y / standardGravity, 2)
                               + std::pow(z / standardGravity, 2));
    // The check is written negated so that a NaN magnitude is rejected as well.
    if (!(g > m_p.shakeThresholdGravity))
        return false;
    // Readings within the slop time of the last counted shake are ignored. Since m_lastShakeMs
    // starts at startMs, this also applies to the first slop window after construction.
    if (nowMs < m_lastShakeMs + m_p.shakeSlopTimeMs)
        return false;
    // A gap longer than the reset time starts the count over. Example with minimum 3, slop 500,
    // reset 3000 and start 0: readings at 1000, 1600 and 2300 count 1, 2 and 3, so the one at 2300
    // returns true. Further readings that qualify keep returning true until a reset.
    if (m_lastShakeMs + m_p.shakeCountResetTimeMs < nowMs)
        m_count = 0;
    m_lastShakeMs = nowMs;
    ++m_count;
    return m_count >= m_p.minimumShakeCount;
}
