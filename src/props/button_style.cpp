/*
 * Parses a button style map into per-state values, filling entries the map leaves out from the
 * calling control's ButtonStyleDefaults, and parses floating action button placement and iOS-style
 * button size. parseButtonStyle runs each key through a per-state parser and then through
 * withFallback, which wraps a fallback in a state set holding only a default. Also gives custom
 * button locations a string form and a hash.
 */
#include "props/button_style.h"

#include "models/control.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/mouse_cursor.h"
#include "props/numbers.h"
#include "props/time.h"

#include <QHashFunctions>

namespace {

// A per-state entry; when the map lacks it, the caller's fallback (if any) in every state.
template <typename T>
StateValue<T> withFallback(StateValue<T> parsed, const std::optional<T> &fallback)
{
    // If the map gave the entry, or there is no fallback, the parsed value (which may be nothing)
    // is kept. Otherwise a state set with only defaultValue set is built, so every state resolves
    // to the fallback.
    if (parsed || !fallback)
        return parsed;
    WidgetStateFromJSON<T> all;
    all.defaultValue = fallback;
    return all;
}

} // namespace

QColor defaultSideColor(const ColorScheme *scheme)
{
    // A null scheme gives black; otherwise resolve follows outline's fallback chain.
    return scheme ? scheme->resolve(&ColorScheme::outline) : QColor(0, 0, 0);
}

std::optional<ButtonStyle> parseButtonStyle(const Value &value, const ColorScheme *scheme,
                                            const ButtonStyleDefaults &d)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a button style");
    // Computed once so every per-state side parsed below shares the same default color.
    const QColor sideColor = defaultSideColor(scheme);
    auto color = [&](const char *key, const std::optional<QColor> &fallback) {
        // The fallback goes to the parser and again to withFallback, which uses it when the parser
        // returns nothing.
        return withFallback(parseWidgetStateColor(m.value(key), scheme, fallback), fallback);
    };
    ButtonStyle s;
    s.foregroundColor = color("color", d.foregroundColor);
    s.backgroundColor = color("bgcolor", d.backgroundColor);
    s.overlayColor = color("overlay_color", d.overlayColor);
    s.shadowColor = color("shadow_color", d.shadowColor);
    // The icon color has no default of its own and falls back to the foreground default.
    s.iconColor = color("icon_color", d.foregroundColor);
    s.elevation = withFallback(parseWidgetStateDouble(m.value("elevation"), d.elevation), d.elevation);
    s.padding = withFallback(parseWidgetStatePadding(m.value("padding"), d.padding), d.padding);
    s.side = withFallback(getWidgetStateProperty<BorderSide>(
                              m.value("side"),
                              [scheme, sideColor](const Value &v) { return parseBorderSide(v, scheme, sideColor); },
                              d.borderSide),
                          d.borderSide);
    s.shape = withFallback(parseWidgetStateOutlinedBorder(m.value("shape"), scheme, d.shape), d.shape);
    // Each parsed state style has inherit cleared; a state whose style parses to nothing passes
    // through unchanged.
    s.textStyle = getWidgetStateProperty<TextStyle>(m.value("text_style"), [scheme](const Value &v) {
        auto style = parseTextStyle(v, scheme);
        if (style)
            style->inherit = false;
        return style;
    });
    // These entries have no defaults and stay unset when the map lacks them.
    s.iconSize = parseWidgetStateDouble(m.value("icon_size"));
    s.mouseCursor = parseWidgetStateMouseCursor(m.value("mouse_cursor"));
    s.fixedSize = parseWidgetStateSize(m.value("fixed_size"));
    s.minimumSize = parseWidgetStateSize(m.value("minimum_size"));
    s.maximumSize = parseWidgetStateSize(m.value("maximum_size"));
    s.alignment = parseAlignment(m.value("alignment"));
    s.visualDensity = parseVisualDensity(m.value("visual_density"));
    s.animationDuration = parseDuration(m.value("animation_duration"));
    s.enableFeedback = parseBool(m.value("enable_feedback"));
    return s;
}

std::optional<ButtonStyle> getButtonStyle(const Control &control, const ColorScheme *scheme,
                                          const ButtonStyleDefaults &defaults)
{
    return parseButtonStyle(control.get("style"), scheme, defaults);
}

QString CustomFloatingActionButtonLocation::toString() const
{
    return QStringLiteral("CustomFloatingActionButtonLocation(dx: %1, dy: %2)").arg(dx).arg(dy);
}

size_t qHash(const CustomFloatingActionButtonLocation &location, size_t seed)
{
    // Hashes the same two fields operator== compares, so equal locations hash equally.
    return qHashMulti(seed, location.dx, location.dy);
}

FloatingActionButtonLocation parseFloatingActionButtonLocation(const Value &value)
{
    FloatingActionButtonLocation location;
    // A map or list is read only as an offset; if it does not parse, the default EndFloat is
    // returned and names are not tried.
    if (value.isMap() || value.isList()) {
        const auto offset = parseOffset(value);
        if (offset) {
            location.placement = FloatingActionButtonPlacement::Custom;
            location.custom = {offset->x(), offset->y()};
        }
        return location;
    }
    if (!value.isString())
        return location;
    // Index i must equal the enumerator's ordinal: the names follow
    // FloatingActionButtonPlacement's order, and Custom, last, has no name. Example: "endTop"
    // lower-cases to "endtop" at index 6, giving EndTop.
    static const char *const names[] = {
        "centerdocked",     "centerfloat",    "centertop",       "endcontained",    "enddocked",    "endfloat",
        "endtop",           "minicenterdocked", "minicenterfloat", "minicentertop", "miniendfloat", "miniendtop",
        "ministartdocked",  "ministartfloat", "ministarttop",    "startdocked",     "startfloat",   "starttop",
    };
    // Only the case is folded, so "end_top" matches nothing and leaves EndFloat.
    const QString name = value.toString().toLower();
    for (int i = 0; i < int(std::size(names)); ++i)
        if (name == QLatin1String(names[i]))
            location.placement = FloatingActionButtonPlacement(i);
    return location;
}

FloatingActionButtonLocation getFloatingActionButtonLocation(const Control &control)
{
    return parseFloatingActionButtonLocation(control.get("floating_action_button_location"));
}

CupertinoButtonSize getCupertinoButtonSize(const Control &control)
{
    return parseCupertinoButtonSize(control.get("size"));
}
