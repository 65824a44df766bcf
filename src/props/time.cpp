/*
 * Turns wire values into durations, local date-times and times of day for control properties.
 * getDuration and the plain parseDuration overload both go through the optional parseDuration,
 * which reads either a number in a chosen unit or a map of unit parts. getDateTime and
 * getTimeOfDay fetch one property through controlValue and check its kind. Nil yields the caller's
 * default everywhere, and a wrong kind throws TypeError.
 */
#include "props/time.h"

#include "models/errors.h"
#include "props/control_value.h"
#include "props/numbers.h"

namespace {

// Gives the microseconds in one unit, so a number read in Seconds is scaled by 1000000 and 5
// becomes 5000000 microseconds.
qint64 unitMicroseconds(DurationUnit unit)
{
    switch (unit) {
    case DurationUnit::Microseconds: return 1;
    case DurationUnit::Milliseconds: return 1000;
    case DurationUnit::Seconds: return 1000000;
    case DurationUnit::Minutes: return 60000000;
    case DurationUnit::Hours: return 3600000000LL;
    case DurationUnit::Days: return 86400000000LL;
    }
    // Reached only for a value outside the enum's listed members, which is then scaled as
    // milliseconds.
    return 1000;
}

} // namespace

std::optional<Duration> parseDuration(const Value &value, std::optional<Duration> def, DurationUnit unit)
{
    if (value.isNil())
        return def;
    if (value.isDuration())
        return value.duration();
    // Sums and products wrap around in 64 bits like the wire's integers instead of overflowing.
    auto times = [](qint64 n, qint64 factor) { return quint64(n) * quint64(factor); };
    if (value.isNumber())
        return Duration{qint64(times(parseInt(value, qint64(0)), unitMicroseconds(unit)))};
    // Each key is scaled by its own factor and the parts are summed, so {"minutes": 1, "seconds":
    // 30} gives 60000000 + 30000000 = 90000000 microseconds.
    if (value.isMap()) {
        const ValueMap &m = value.map();
        auto part = [&](const char *key, qint64 factor) { return times(parseInt(m.value(key), qint64(0)), factor); };
        return Duration{qint64(part("microseconds", 1) + part("milliseconds", 1000) + part("seconds", 1000000)
                               + part("minutes", 60000000LL) + part("hours", 3600000000LL)
                               + part("days", 86400000000LL))};
    }
    throw TypeError(QStringLiteral("A duration must be a number or a map, got %1: %2")
                        .arg(value.typeName(), value.toText()));
}

Duration parseDuration(const Value &value, Duration def, DurationUnit unit)
{
    // With a default supplied, every path that does not throw yields a value, so the dereference
    // is defined.
    return *parseDuration(value, std::optional<Duration>(def), unit);
}

std::optional<Duration> getDuration(const Control &control, QByteArrayView name, std::optional<Duration> def,
                                    DurationUnit unit)
{
    return parseDuration(controlValue(control, name), def, unit);
}

std::optional<QDateTime> getDateTime(const Control &control, QByteArrayView name, std::optional<QDateTime> def)
{
    const Value v = controlValue(control, name);
    if (v.isNil())
        return def;
    if (!v.isDateTime())
        throw TypeError(QStringLiteral("Property \"%1\" must be a date-time, got %2")
                            .arg(QString::fromUtf8(name), v.typeName()));
    // Converted so callers see local time, whatever zone the wire value carried.
    return v.dateTime().toLocalTime();
}

std::optional<TimeOfDay> getTimeOfDay(const Control &control, std::optional<TimeOfDay> def)
{
    const Value v = controlValue(control, "value");
    if (v.isNil())
        return def;
    if (!v.isTimeOfDay())
        throw TypeError(QStringLiteral("Property \"value\" must be a time of day, got %1").arg(v.typeName()));
    return v.timeOfDay();
}
