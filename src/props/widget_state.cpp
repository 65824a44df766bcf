/*
 * Reads property values that vary per state. normalizeWidgetStateMap brings a raw wire value into
 * a map keyed by "default" and state names. getWidgetStateProperty then converts each entry with a
 * type-specific parser into a WidgetStateFromJSON, which resolve() queries later. kStates is the
 * one table behind the name lookups and the key check, so a new state needs both an enum member
 * and a row here.
 */
#include "props/widget_state.h"

#include "models/errors.h"
#include "props/colors.h"
#include "props/control_value.h"
#include "props/numbers.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pairs each state flag with its exact wire spelling; lookups scan it in this order.
const std::array<std::pair<WidgetState, QLatin1StringView>, 8> kStates{{
    {WidgetState::Hovered, "hovered"_L1},
    {WidgetState::Focused, "focused"_L1},
    {WidgetState::Pressed, "pressed"_L1},
    {WidgetState::Dragged, "dragged"_L1},
    {WidgetState::Selected, "selected"_L1},
    {WidgetState::ScrolledUnder, "scrolledUnder"_L1},
    {WidgetState::Disabled, "disabled"_L1},
    {WidgetState::Error, "error"_L1},
}};

} // namespace

QLatin1StringView widgetStateName(WidgetState state)
{
    for (const auto &[s, name] : kStates)
        if (s == state)
            return name;
    // An empty view for any value without a row.
    return {};
}

std::optional<WidgetState> widgetStateFromName(QStringView name)
{
    for (const auto &[s, n] : kStates)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

// The check is case-sensitive, so a key "Hovered" fails it and the whole map is treated as one
// default value, although resolve() would match lower-cased keys. An empty map passes, and any
// non-text key fails.
bool isWidgetStateMap(const ValueMap &map)
{
    for (const auto &entry : map) {
        if (!entry.first.isString())
            return false;
        const QString key = entry.first.toString();
        if (key == u"default")
            continue;
        bool known = false;
        for (const auto &state : kStates)
            if (key == state.second)
                known = true;
        if (!known)
            return false;
    }
    return true;
}

std::optional<ValueMap> normalizeWidgetStateMap(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    if (!value.isMap())
        return ValueMap{{Value("default"), value}};
    ValueMap map = value.map();
    // An empty key is renamed to "default" before the check, so {"": 1, "hovered": 2} passes as a
    // state map.
    if (const Value *empty = map.find(QByteArrayView("", 0))) {
        const Value moved = *empty;
        map.remove(Value(""));
        map.insert(Value("default"), moved);
    }
    // On failure the original value, not the renamed copy, becomes the default: {"hovered": "red",
    // "big": 1} turns into {"default": that whole map}.
    if (!isWidgetStateMap(map))
        return ValueMap{{Value("default"), value}};
    return map;
}

std::optional<WidgetStateFromJSON<QColor>> parseWidgetStateColor(const Value &value, const ColorScheme *scheme,
                                                                 std::optional<QColor> def)
{
    return getWidgetStateProperty<QColor>(
        value,
        [scheme](const Value &entry) -> std::optional<QColor> {
            // Non-text entries are rejected before parsing. A text that parses to an invalid color
            // is kept as an empty entry, which in resolve() still wins for its state.
            if (!entry.isString())
                throw TypeError(QStringLiteral("A per-state color must be a text, got %1: %2")
                                    .arg(entry.typeName(), entry.toText()));
            const QColor c = parseColor(entry, scheme);
            return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
        },
        def);
}

std::optional<WidgetStateFromJSON<double>> parseWidgetStateDouble(const Value &value, std::optional<double> def)
{
    return getWidgetStateProperty<double>(value, [](const Value &entry) { return parseDouble(entry); }, def);
}

std::optional<WidgetStateFromJSON<bool>> parseWidgetStateBool(const Value &value, std::optional<bool> def)
{
    return getWidgetStateProperty<bool>(value, [](const Value &entry) { return parseBool(entry); }, def);
}

std::optional<WidgetStateFromJSON<QColor>> getWidgetStateColor(const Control &control, QByteArrayView name,
                                                               const ColorScheme *scheme)
{
    return parseWidgetStateColor(controlValue(control, name), scheme);
}

std::optional<WidgetStateFromJSON<double>> getWidgetStateDouble(const Control &control, QByteArrayView name)
{
    return parseWidgetStateDouble(controlValue(control, name));
}
