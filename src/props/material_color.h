#pragma once

// The Material 3 color system: the HCT color space (hue and chroma of the CAM16 appearance
// model, tone = L* of CIELAB), tonal palettes, and the tonal-spot scheme that turns one seed
// color into the 46 roles of a ColorScheme.
//
// Colors are 0xAARRGGBB integers here, as the scheme algorithm rounds through 8-bit sRGB at
// every step; converting to QColor happens only when the scheme is assembled.

#include "props/color_scheme.h"

#include <QColor>

#include <map>

namespace material_color {

// Hue (degrees, 0 to 360), chroma and tone (0 to 100) of a color.
struct Hct {
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromArgb(quint32 argb);
    // The sRGB color closest to the given hue and chroma at exactly the given tone (chroma is
    // reduced until the color fits in sRGB).
    static quint32 toArgb(double hue, double chroma, double tone);
};

double lstarFromArgb(quint32 argb);
double yFromLstar(double lstar);
double lstarFromY(double y);

// Contrast ratio (1 to 21) between two tones.
double contrastRatioOfTones(double toneA, double toneB);

// All tones of one hue and chroma.
class TonalPalette {
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    static TonalPalette fromArgb(quint32 argb);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    quint32 tone(double tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
    mutable std::map<double, quint32> m_cache;
};

// The palettes of the tonal-spot scheme for one seed, and the tones of every role for one
// brightness at the standard contrast level.
struct TonalSpotScheme {
    TonalSpotScheme(quint32 seedArgb, bool dark);

    Hct source;
    bool dark;
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    // The role's color by its theme-map key ("on_primary_container"); 0 for an unknown key.
    quint32 role(QStringView key) const;
};

} // namespace material_color

// The Material color scheme generated from a seed color for one brightness.
ColorScheme colorSchemeFromSeed(const QColor &seed, Brightness brightness);
