#pragma once

// Durations, date-times and times of day.

#include "models/value.h"

#include <QDateTime>

#include <optional>

class Control;

enum class DurationUnit { Microseconds, Milliseconds, Seconds, Minutes, Hours, Days };

// A number in `unit` (read as an integer: 300.0 is no integer and gives zero), or a map of
// "days", "hours", "minutes", "seconds", "milliseconds", "microseconds" added up without
// normalising. Null gives def. Any other value raises TypeError.
std::optional<Duration> parseDuration(const Value &value, std::optional<Duration> def = std::nullopt,
                                      DurationUnit unit = DurationUnit::Milliseconds);
Duration parseDuration(const Value &value, Duration def, DurationUnit unit = DurationUnit::Milliseconds);

std::optional<Duration> getDuration(const Control &control, QByteArrayView name,
                                    std::optional<Duration> def = std::nullopt,
                                    DurationUnit unit = DurationUnit::Milliseconds);

// A date-time property in local time; def when absent. Raises TypeError for another kind of value.
std::optional<QDateTime> getDateTime(const Control &control, QByteArrayView name,
                                     std::optional<QDateTime> def = std::nullopt);
// The property "value" as a time of day; def when absent. Raises TypeError for another kind.
std::optional<TimeOfDay> getTimeOfDay(const Control &control, std::optional<TimeOfDay> def = std::nullopt);
