#pragma once

// Small value types of the theme that other grammars (button and menu styles) share.

#include "models/value.h"
#include "props/color_scheme.h"
#include "props/enums.h"

#include <QColor>

#include <array>
#include <optional>

class Control;

// How much denser than the standard layout controls are, per axis (0 standard, negative denser).
struct VisualDensity {
    double horizontal = 0;
    double vertical = 0;
    static constexpr VisualDensity standard() { return {0, 0}; }
    static constexpr VisualDensity comfortable() { return {-1, -1}; }
    static constexpr VisualDensity compact() { return {-2, -2}; }
    // What "adaptiveplatformdensity" picks on this desktop build.
    static constexpr VisualDensity adaptivePlatform() { return compact(); }
    bool operator==(const VisualDensity &) const = default;
};
// "standard", "comfortable", "compact", "adaptivePlatformDensity" (any case); else def.
std::optional<VisualDensity> parseVisualDensity(const Value &value, std::optional<VisualDensity> def = std::nullopt);
std::optional<VisualDensity> getVisualDensity(const Control &control, std::optional<VisualDensity> def = std::nullopt);

enum class PageTransition { FadeUpwards, OpenUpwards, Cupertino, Zoom, None, Predictive, FadeForwards };
// Keyed by the platforms "android", "ios", "linux", "macos", "windows".
struct PageTransitions {
    enum Platform { Android, IOS, Linux, MacOS, Windows, PlatformCount };
    std::array<PageTransition, PlatformCount> builders{PageTransition::FadeUpwards, PageTransition::Cupertino,
                                                       PageTransition::Zoom, PageTransition::Zoom,
                                                       PageTransition::Zoom};
    static PageTransition platformDefault(Platform p) { return PageTransitions().builders[p]; }
    PageTransition forPlatform(TargetPlatform platform) const;
    bool operator==(const PageTransitions &) const = default;
};
// A transition name, lower-cased; unknown names give def.
PageTransition parseTransitionsBuilder(const Value &value, PageTransition def);
// Null keeps base; a missing or unknown entry is the platform's default.
PageTransitions parsePageTransitions(const Value &value, const PageTransitions &base);

// Colors and icon brightness of the system bars.
struct SystemUiOverlayStyle {
    std::optional<QColor> statusBarColor;
    std::optional<QColor> systemNavigationBarColor;
    std::optional<QColor> systemNavigationBarDividerColor;
    std::optional<bool> systemStatusBarContrastEnforced;
    std::optional<bool> systemNavigationBarContrastEnforced;
    Brightness statusBarBrightness = Brightness::Light;
    Brightness statusBarIconBrightness = Brightness::Dark;
    Brightness systemNavigationBarIconBrightness = Brightness::Dark;
    bool operator==(const SystemUiOverlayStyle &) const = default;
};
// Null gives nothing. Bar brightness defaults to the theme's, icon brightness to its opposite.
std::optional<SystemUiOverlayStyle> parseSystemUiOverlayStyle(const Value &value, const ColorScheme *scheme,
                                                              Brightness brightness);

// The theme extension that carries the overlay style (none when the theme map has no
// "system_overlay_style").
struct SystemUiOverlayStyleTheme {
    std::optional<SystemUiOverlayStyle> style;
    bool operator==(const SystemUiOverlayStyleTheme &) const = default;
};
size_t qHash(const SystemUiOverlayStyle &style, size_t seed = 0);
size_t qHash(const SystemUiOverlayStyleTheme &theme, size_t seed = 0);

Brightness getBrightness(const Control &control, QByteArrayView name, Brightness def);
std::optional<ThemeMode> getThemeMode(const Control &control); // "theme_mode"
