#pragma once

// The Material color scheme: 46 named color roles plus the brightness they were made for.
//
// Views and grammars read roles by name ("onPrimaryContainer" in color texts, "on_primary_container"
// in theme maps). A role left invalid (default-constructed QColor) is unset and resolves through the
// Material fallback chain, so a partially filled scheme still answers every role.

#include <QColor>
#include <QLatin1StringView>
#include <QStringView>

#include <optional>
#include <span>

enum class Brightness { Dark, Light };

struct ColorScheme {
    Brightness brightness = Brightness::Light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor primaryFixed;
    QColor primaryFixedDim;
    QColor onPrimaryFixed;
    QColor onPrimaryFixedVariant;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor secondaryFixed;
    QColor secondaryFixedDim;
    QColor onSecondaryFixed;
    QColor onSecondaryFixedVariant;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor tertiaryFixed;
    QColor tertiaryFixedDim;
    QColor onTertiaryFixed;
    QColor onTertiaryFixedVariant;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceBright;
    QColor surfaceDim;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerLow;
    QColor surfaceContainerLowest;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor onSurfaceVariant;
    QColor surfaceTint;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;

    // One role: its theme-map key (with underscores), its name inside color texts (lower-case,
    // one word), the field, and the role it falls back to when unset (null for the core roles,
    // which fall back to nothing; "shadow" and "scrim" fall back to opaque black).
    struct Role {
        QLatin1StringView key;
        QLatin1StringView name;
        QColor ColorScheme::*field;
        QColor ColorScheme::*fallback;
    };
    static std::span<const Role> roles();

    // Looks a role up by its color-text name, compared without regard to case
    // ("onPrimaryContainer", "onprimarycontainer"). Underscored names are not role names.
    // Unset roles resolve through their fallbacks; an unknown name gives nothing.
    std::optional<QColor> role(QStringView name) const;
    // Same, by the theme-map key ("on_primary_container"), compared exactly.
    std::optional<QColor> roleByKey(QStringView key) const;
    // Sets a role by its theme-map key; false for an unknown key.
    bool setRoleByKey(QStringView key, const QColor &color);

    // The color of a role field with its fallbacks applied.
    QColor resolve(QColor ColorScheme::*field) const;
    // A copy where every unset role holds its resolved color.
    ColorScheme resolved() const;

    // The published Material 3 baseline schemes, for callers without a theme.
    static const ColorScheme &baselineLight();
    static const ColorScheme &baselineDark();
    static const ColorScheme &baseline(Brightness brightness)
    {
        return brightness == Brightness::Dark ? baselineDark() : baselineLight();
    }

    bool operator==(const ColorScheme &other) const;
    bool operator!=(const ColorScheme &other) const { return !(*this == other); }
};
