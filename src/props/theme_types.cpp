/*
 * Turns Python-side values into the theme's small value types: visual density, per-platform page
 * transitions, the system overlay style, brightness and theme mode. Each parser falls back to a
 * caller-given default or base when the value is null, not a string, or unknown. The getters read
 * a named prop from a Control and pass it to the matching parser. The overlay style also gets a
 * hash that combines its fields in a fixed order, so equal styles hash equally.
 */
#include "props/theme_types.h"

#include "models/control.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/geometry.h"
#include "props/numbers.h"

#include <QHashFunctions>

std::optional<VisualDensity> parseVisualDensity(const Value &value, std::optional<VisualDensity> def)
{
    if (!value.isString())
        return def;
    // Lower-casing makes matching case-insensitive, so "adaptivePlatformDensity" matches
    // "adaptiveplatformdensity". A name that matches none of the four falls through to def.
    const QString name = value.toString().toLower();
    if (name == u"standard")
        return VisualDensity::standard();
    if (name == u"comfortable")
        return VisualDensity::comfortable();
    if (name == u"compact")
        return VisualDensity::compact();
    if (name == u"adaptiveplatformdensity")
        return VisualDensity::adaptivePlatform();
    return def;
}

std::optional<VisualDensity> getVisualDensity(const Control &control, std::optional<VisualDensity> def)
{
    return parseVisualDensity(control.get("visual_density"), def);
}

PageTransition PageTransitions::forPlatform(TargetPlatform platform) const
{
    switch (platform) {
    case TargetPlatform::Android:
    // Fuchsia has no entry of its own and shares Android's builder.
    case TargetPlatform::Fuchsia:
        return builders[Android];
    case TargetPlatform::IOS:
        return builders[IOS];
    case TargetPlatform::Linux:
        return builders[Linux];
    case TargetPlatform::MacOS:
        return builders[MacOS];
    case TargetPlatform::Windows:
        return builders[Windows];
    }
    // Reached only for a platform value outside the listed cases, which then gets the Linux
    // builder.
    return builders[Linux];
}

PageTransition parseTransitionsBuilder(const Value &value, PageTransition def)
{
    if (!value.isString())
        return def;
    // The position of each name must follow PageTransition's declared order, because a match at
    // index i becomes PageTransition(i); for example "zoom" at index 3 gives Zoom.
    static const char *const names[] = {"fadeupwards", "openupwards", "cupertino", "zoom", "none", "predictive",
                                        "fadeforwards"};
    const QString name = value.toString().toLower();
    for (int i = 0; i < int(std::size(names)); ++i)
        if (name == QLatin1String(names[i]))
            return PageTransition(i);
    return def;
}

PageTransitions parsePageTransitions(const Value &value, const PageTransitions &base)
{
    if (value.isNil())
        return base;
    const ValueMap &m = requireMap(value, "page transitions");
    // These keys follow the Platform enum's order, so keys[p] is the wire key for builders[p].
    static const char *const keys[] = {"android", "ios", "linux", "macos", "windows"};
    // t starts from the defaults, not from base. A non-null map therefore replaces base
    // completely, and any platform missing from the map gets its built-in default rather than
    // base's entry.
    PageTransitions t;
    for (int p = 0; p < PageTransitions::PlatformCount; ++p)
        t.builders[p] = parseTransitionsBuilder(m.value(keys[p]),
                                                PageTransitions::platformDefault(PageTransitions::Platform(p)));
    return t;
}

std::optional<SystemUiOverlayStyle> parseSystemUiOverlayStyle(const Value &value, const ColorScheme *scheme,
                                                              Brightness brightness)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a system overlay style");
    auto color = [&](const char *key) -> std::optional<QColor> {
        const QColor c = parseColor(m.value(key), scheme);
        // A missing or unparseable color becomes nullopt, so that bar color stays unset and is not
        // stored as an invalid QColor.
        return c.isValid() ? std::optional(c) : std::nullopt;
    };
    // Icons default to the opposite brightness so they contrast with the bar: a dark theme gets
    // light icons.
    const Brightness opposite = brightness == Brightness::Dark ? Brightness::Light : Brightness::Dark;
    SystemUiOverlayStyle s;
    s.statusBarColor = color("status_bar_color");
    s.systemNavigationBarColor = color("system_navigation_bar_color");
    s.systemNavigationBarDividerColor = color("system_navigation_bar_divider_color");
    s.systemStatusBarContrastEnforced = parseBool(m.value("enforce_system_status_bar_contrast"));
    s.systemNavigationBarContrastEnforced = parseBool(m.value("enforce_system_navigation_bar_contrast"));
    s.statusBarBrightness = parseBrightness(m.value("status_bar_brightness")).value_or(brightness);
    s.statusBarIconBrightness = parseBrightness(m.value("status_bar_icon_brightness")).value_or(opposite);
    s.systemNavigationBarIconBrightness =
        parseBrightness(m.value("system_navigation_bar_icon_brightness")).value_or(opposite);
    return s;
}

namespace {
size_t hashColor(const std::optional<QColor> &c, size_t seed)
{
    // Adding 1 keeps a present transparent black (ARGB 0) distinct from an absent color, which
    // hashes as 0.
    return qHash(c ? c->rgba64().toArgb32() + 1u : 0u, seed);
}
// Absent hashes as 0, false as 1 and true as 2, so all three states differ.
size_t hashBool(const std::optional<bool> &b, size_t seed) { return qHash(b ? int(*b) + 1 : 0, seed); }
} // namespace

size_t qHash(const SystemUiOverlayStyle &s, size_t seed)
{
    seed = hashColor(s.statusBarColor, seed);
    seed = hashColor(s.systemNavigationBarColor, seed);
    seed = hashColor(s.systemNavigationBarDividerColor, seed);
    seed = hashBool(s.systemStatusBarContrastEnforced, seed);
    seed = hashBool(s.systemNavigationBarContrastEnforced, seed);
    seed = qHash(int(s.statusBarBrightness), seed);
    seed = qHash(int(s.statusBarIconBrightness), seed);
    return qHash(int(s.systemNavigationBarIconBrightness), seed);
}

size_t qHash(const SystemUiOverlayStyleTheme &theme, size_t seed)
{
    // A theme without a style mixes in 0, so it still changes the seed.
    return theme.style ? qHash(*theme.style, seed) : qHash(0, seed);
}

Brightness getBrightness(const Control &control, QByteArrayView name, Brightness def)
{
    return parseBrightness(control.get(name)).value_or(def);
}

std::optional<ThemeMode> getThemeMode(const Control &control)
{
    return parseThemeMode(control.get("theme_mode"));
}
