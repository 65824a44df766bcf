#pragma once

// Color texts: "#RRGGBB", "#AARRGGBB", "0xAARRGGBB", palette and theme names, each optionally
// followed by ",opacity". An invalid QColor stands for "no color" throughout.

#include "models/value.h"
#include "props/color_scheme.h"

#include <QColor>
#include <QLatin1StringView>
#include <QList>
#include <QStringView>

#include <optional>

class Control;

// Decodes a color text (a non-text value through its text form). Theme role names resolve only
// when a scheme is given. Null, empty and unknown texts give def. Raises FormatError for a "#"
// or "0x" text that is not hexadecimal.
QColor parseColor(const Value &value, const ColorScheme *scheme = nullptr, const QColor &def = QColor());
QColor parseColorText(QStringView text, const ColorScheme *scheme = nullptr, const QColor &def = QColor());

// The hex-and-name decoder that parseColor forwards to.
struct HexColor {
    static QColor fromString(const ColorScheme *scheme, QStringView text, const QColor &def = QColor())
    {
        return parseColorText(text, scheme, def);
    }
};

// The property `name` as a color; with no scheme, theme roles are not resolved.
QColor getColor(const Control &control, QByteArrayView name, const ColorScheme *scheme = nullptr,
                const QColor &def = QColor());

// An iOS-style color that changes with brightness and contrast.
struct DynamicColor {
    QColor light;
    QColor dark;
    QColor highContrast;
    QColor darkHighContrast;
    QColor resolve(Brightness brightness, bool highContrastMode = false) const;
    bool operator==(const DynamicColor &) const = default;
};

// Palette lookups by lower-case name, as the color grammar does them.
std::optional<QColor> plainColor(QStringView lowerName);
// A Material primary swatch shade; an unknown shade (or 0) gives the swatch's own shade 500.
std::optional<QColor> materialColor(QStringView lowerName, int shade = 0);
// A Material accent swatch shade; an unknown shade (or 0) gives the swatch's own shade 200.
std::optional<QColor> materialAccentColor(QStringView lowerName, int shade = 0);
// The iOS-style table (46 entries); the color grammar uses the light variant.
std::optional<DynamicColor> cupertinoColor(QStringView lowerName);
const QList<std::pair<QLatin1StringView, DynamicColor>> &cupertinoColors();
