#pragma once

// Values that differ with the interaction state of a control (hovered, pressed, ...).
//
// On the wire a per-state value is a map from state name to value, or a plain value meaning
// "every state". The precedence between states is the order in which the Python side wrote the
// keys: the first key naming a state the control is in wins.

#include "models/value.h"
#include "props/color_scheme.h"

#include <QColor>
#include <QFlags>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Control;

enum class WidgetState {
    Hovered = 0x01,
    Focused = 0x02,
    Pressed = 0x04,
    Dragged = 0x08,
    Selected = 0x10,
    ScrolledUnder = 0x20,
    Disabled = 0x40,
    Error = 0x80,
};
Q_DECLARE_FLAGS(WidgetStates, WidgetState)
Q_DECLARE_OPERATORS_FOR_FLAGS(WidgetStates)

// The wire name of a state exactly as spelled ("scrolledUnder").
QLatin1StringView widgetStateName(WidgetState state);
// The state a key names, compared without regard to case; nothing for "default" or other keys.
std::optional<WidgetState> widgetStateFromName(QStringView name);
// True when every key of the map is "default" or a state name exactly as spelled.
bool isWidgetStateMap(const ValueMap &map);

template <typename T>
struct WidgetStateFromJSON {
    // Trimmed, lower-cased keys ("default" for the plain value) with converted values, in wire order.
    QList<std::pair<QString, std::optional<T>>> entries;
    std::optional<T> defaultValue; // the parser's default, used when nothing else applies

    // The value for a control in the given states: the first key naming one of them (even if its
    // value converted to nothing), else the "default" entry, else the parser's default.
    std::optional<T> resolve(WidgetStates states) const
    {
        for (const auto &[key, value] : entries) {
            if (key == u"default")
                continue;
            const auto state = widgetStateFromName(key);
            if (state && states.testFlag(*state))
                return value;
        }
        for (const auto &[key, value] : entries)
            if (key == u"default" && value)
                return value;
        return defaultValue;
    }
    T resolve(WidgetStates states, const T &fallback) const { return resolve(states).value_or(fallback); }

    bool operator==(const WidgetStateFromJSON &) const = default;
};

// Brings a raw value into the shape of a per-state map: a non-map, or a map with any key that
// is neither "default" nor a state name, becomes {"default": value}; an empty key moves to
// "default". Null gives nothing.
std::optional<ValueMap> normalizeWidgetStateMap(const Value &value);

template <typename T>
std::optional<WidgetStateFromJSON<T>> getWidgetStateProperty(const Value &value,
                                                             const std::function<std::optional<T>(const Value &)> &convert,
                                                             std::optional<T> def = std::nullopt)
{
    const auto map = normalizeWidgetStateMap(value);
    if (!map)
        return std::nullopt;
    WidgetStateFromJSON<T> out;
    out.defaultValue = std::move(def);
    out.entries.reserve(map->size());
    for (const auto &[key, entry] : *map) {
        QString k = key.toString().trimmed().toLower();
        if (k.isEmpty())
            k = QStringLiteral("default");
        out.entries.append({k, convert(entry)});
    }
    return out;
}

// Colors (entries must be texts; raises TypeError otherwise), doubles and bools per state.
std::optional<WidgetStateFromJSON<QColor>> parseWidgetStateColor(const Value &value, const ColorScheme *scheme,
                                                                 std::optional<QColor> def = std::nullopt);
std::optional<WidgetStateFromJSON<double>> parseWidgetStateDouble(const Value &value,
                                                                  std::optional<double> def = std::nullopt);
std::optional<WidgetStateFromJSON<bool>> parseWidgetStateBool(const Value &value, std::optional<bool> def = std::nullopt);

std::optional<WidgetStateFromJSON<QColor>> getWidgetStateColor(const Control &control, QByteArrayView name,
                                                               const ColorScheme *scheme);
std::optional<WidgetStateFromJSON<double>> getWidgetStateDouble(const Control &control, QByteArrayView name);
