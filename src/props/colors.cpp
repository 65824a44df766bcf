/*
 * Decodes color texts into QColor values and holds the palettes they can name. parseColorText
 * splits off an optional ",opacity" suffix and sends the color part to hexColor for "#" and "0x"
 * forms, or to namedColor otherwise. It returns def whenever no color comes out. namedColor tries
 * the scheme's roles first, then the plain, Material primary, iOS-style and Material accent
 * tables, through the public lookups that scan this file's constant arrays by lower-case name.
 * parseColor and getColor only add the nil check and the raw property read in front of this path.
 */
#include "props/colors.h"

#include "models/errors.h"
#include "props/control_value.h"
#include "props/numbers.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// An entry of kPlain; unlike the swatch tables, argb carries its own alpha and is used as is.
struct Named {
    QLatin1StringView name;
    quint32 argb;
};

// Translucent whites and blacks of the Material palette: the digits are the opacity in percent.
const std::array<Named, 17> kPlain{{
    {"white"_L1, 0xFFFFFFFF},   {"white10"_L1, 0x1AFFFFFF}, {"white12"_L1, 0x1FFFFFFF},
    {"white24"_L1, 0x3DFFFFFF}, {"white30"_L1, 0x4DFFFFFF}, {"white38"_L1, 0x62FFFFFF},
    {"white54"_L1, 0x8AFFFFFF}, {"white60"_L1, 0x99FFFFFF}, {"white70"_L1, 0xB3FFFFFF},
    {"black"_L1, 0xFF000000},   {"black12"_L1, 0x1F000000}, {"black26"_L1, 0x42000000},
    {"black38"_L1, 0x61000000}, {"black45"_L1, 0x73000000}, {"black54"_L1, 0x8A000000},
    {"black87"_L1, 0xDD000000}, {"transparent"_L1, 0x00000000},
}};

// Positions here match the positions in each PrimarySwatch.shades, so a shade number is turned
// into an index by searching this array.
constexpr std::array<int, 10> kPrimaryShades{50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
// Same for AccentSwatch.shades; accent swatches have no 50, 300, 500, 600, 800 or 900 shade.
constexpr std::array<int, 4> kAccentShades{100, 200, 400, 700};

struct PrimarySwatch {
    QLatin1StringView name;
    std::array<quint32, 10> shades; // RGB, in the order of kPrimaryShades
};

struct AccentSwatch {
    QLatin1StringView name;
    std::array<quint32, 4> shades; // RGB, in the order of kAccentShades
};

// Names are lower-case letters only, because namedColor keeps only the leading ASCII letters of a
// piece as the swatch name and lower-cases them.
const std::array<PrimarySwatch, 19> kPrimary{{
    {"red"_L1, {0xFFEBEE, 0xFFCDD2, 0xEF9A9A, 0xE57373, 0xEF5350, 0xF44336, 0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C}},
    {"pink"_L1, {0xFCE4EC, 0xF8BBD0, 0xF48FB1, 0xF06292, 0xEC407A, 0xE91E63, 0xD81B60, 0xC2185B, 0xAD1457, 0x880E4F}},
    {"purple"_L1, {0xF3E5F5, 0xE1BEE7, 0xCE93D8, 0xBA68C8, 0xAB47BC, 0x9C27B0, 0x8E24AA, 0x7B1FA2, 0x6A1B9A, 0x4A148C}},
    {"deeppurple"_L1, {0xEDE7F6, 0xD1C4E9, 0xB39DDB, 0x9575CD, 0x7E57C2, 0x673AB7, 0x5E35B1, 0x512DA8, 0x4527A0, 0x311B92}},
    {"indigo"_L1, {0xE8EAF6, 0xC5CAE9, 0x9FA8DA, 0x7986CB, 0x5C6BC0, 0x3F51B5, 0x3949AB, 0x303F9F, 0x283593, 0x1A237E}},
    {"blue"_L1, {0xE3F2FD, 0xBBDEFB, 0x90CAF9, 0x64B5F6, 0x42A5F5, 0x2196F3, 0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1}},
    {"lightblue"_L1, {0xE1F5FE, 0xB3E5FC, 0x81D4FA, 0x4FC3F7, 0x29B6F6, 0x03A9F4, 0x039BE5, 0x0288D1, 0x0277BD, 0x01579B}},
    {"cyan"_L1, {0xE0F7FA, 0xB2EBF2, 0x80DEEA, 0x4DD0E1, 0x26C6DA, 0x00BCD4, 0x00ACC1, 0x0097A7, 0x00838F, 0x006064}},
    {"teal"_L1, {0xE0F2F1, 0xB2DFDB, 0x80CBC4, 0x4DB6AC, 0x26A69A, 0x009688, 0x00897B, 0x00796B, 0x00695C, 0x004D40}},
    {"green"_L1, {0xE8F5E9, 0xC8E6C9, 0xA5D6A7, 0x81C784, 0x66BB6A, 0x4CAF50, 0x43A047, 0x388E3C, 0x2E7D32, 0x1B5E20}},
    {"lightgreen"_L1, {0xF1F8E9, 0xDCEDC8, 0xC5E1A5, 0xAED581, 0x9CCC65, 0x8BC34A, 0x7CB342, 0x689F38, 0x558B2F, 0x33691E}},
    {"lime"_L1, {0xF9FBE7, 0xF0F4C3, 0xE6EE9C, 0xDCE775, 0xD4E157, 0xCDDC39, 0xC0CA33, 0xAFB42B, 0x9E9D24, 0x827717}},
    {"yellow"_L1, {0xFFFDE7, 0xFFF9C4, 0xFFF59D, 0xFFF176, 0xFFEE58, 0xFFEB3B, 0xFDD835, 0xFBC02D, 0xF9A825, 0xF57F17}},
    {"amber"_L1, {0xFFF8E1, 0xFFECB3, 0xFFE082, 0xFFD54F, 0xFFCA28, 0xFFC107, 0xFFB300, 0xFFA000, 0xFF8F00, 0xFF6F00}},
    {"orange"_L1, {0xFFF3E0, 0xFFE0B2, 0xFFCC80, 0xFFB74D, 0xFFA726, 0xFF9800, 0xFB8C00, 0xF57C00, 0xEF6C00, 0xE65100}},
    {"deeporange"_L1, {0xFBE9E7, 0xFFCCBC, 0xFFAB91, 0xFF8A65, 0xFF7043, 0xFF5722, 0xF4511E, 0xE64A19, 0xD84315, 0xBF360C}},
    {"brown"_L1, {0xEFEBE9, 0xD7CCC8, 0xBCAAA4, 0xA1887F, 0x8D6E63, 0x795548, 0x6D4C41, 0x5D4037, 0x4E342E, 0x3E2723}},
    {"bluegrey"_L1, {0xECEFF1, 0xCFD8DC, 0xB0BEC5, 0x90A4AE, 0x78909C, 0x607D8B, 0x546E7A, 0x455A64, 0x37474F, 0x263238}},
    {"grey"_L1, {0xFAFAFA, 0xF5F5F5, 0xEEEEEE, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121}},
}};

// The "accent" suffix is part of the name, so "redAccent400" splits into name "redaccent" and
// shade 400.
const std::array<AccentSwatch, 16> kAccent{{
    {"redaccent"_L1, {0xFF8A80, 0xFF5252, 0xFF1744, 0xD50000}},
    {"pinkaccent"_L1, {0xFF80AB, 0xFF4081, 0xF50057, 0xC51162}},
    {"purpleaccent"_L1, {0xEA80FC, 0xE040FB, 0xD500F9, 0xAA00FF}},
    {"deeppurpleaccent"_L1, {0xB388FF, 0x7C4DFF, 0x651FFF, 0x6200EA}},
    {"indigoaccent"_L1, {0x8C9EFF, 0x536DFE, 0x3D5AFE, 0x304FFE}},
    {"blueaccent"_L1, {0x82B1FF, 0x448AFF, 0x2979FF, 0x2962FF}},
    {"lightblueaccent"_L1, {0x80D8FF, 0x40C4FF, 0x00B0FF, 0x0091EA}},
    {"cyanaccent"_L1, {0x84FFFF, 0x18FFFF, 0x00E5FF, 0x00B8D4}},
    {"tealaccent"_L1, {0xA7FFEB, 0x64FFDA, 0x1DE9B6, 0x00BFA5}},
    {"greenaccent"_L1, {0xB9F6CA, 0x69F0AE, 0x00E676, 0x00C853}},
    {"lightgreenaccent"_L1, {0xCCFF90, 0xB2FF59, 0x76FF03, 0x64DD17}},
    {"limeaccent"_L1, {0xF4FF81, 0xEEFF41, 0xC6FF00, 0xAEEA00}},
    {"yellowaccent"_L1, {0xFFFF8D, 0xFFFF00, 0xFFEA00, 0xFFD600}},
    {"amberaccent"_L1, {0xFFE57F, 0xFFD740, 0xFFC400, 0xFFAB00}},
    {"orangeaccent"_L1, {0xFFD180, 0xFFAB40, 0xFF9100, 0xFF6D00}},
    {"deeporangeaccent"_L1, {0xFF9E80, 0xFF6E40, 0xFF3D00, 0xDD2C00}},
}};

// dynamicColor copies the four variants into DynamicColor in this order.
struct Dynamic {
    QLatin1StringView name;
    quint32 light, dark, highContrast, darkHighContrast; // AARRGGBB
};

// Matched against the whole lower-cased piece, digits included, so "systemGrey2" finds its own
// entry rather than "systemgrey".
const std::array<Dynamic, 46> kCupertino{{
    {"activeblue"_L1, 0xFF007AFF, 0xFF0A84FF, 0xFF0040DD, 0xFF409CFF},
    {"activegreen"_L1, 0xFF34C759, 0xFF30D158, 0xFF248A3D, 0xFF30DB5B},
    {"activeorange"_L1, 0xFFFF9500, 0xFFFF9F0A, 0xFFC93400, 0xFFFFB340},
    {"cupertinowhite"_L1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {"cupertinoblack"_L1, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
    {"lightbackgroundgray"_L1, 0xFFE5E5EA, 0xFFE5E5EA, 0xFFE5E5EA, 0xFFE5E5EA},
    {"extralightbackgroundgray"_L1, 0xFFEFEFF4, 0xFFEFEFF4, 0xFFEFEFF4, 0xFFEFEFF4},
    {"darkbackgroundgray"_L1, 0xFF171717, 0xFF171717, 0xFF171717, 0xFF171717},
    {"inactivegray"_L1, 0xFF999999, 0xFF757575, 0xFF999999, 0xFF757575},
    {"destructivered"_L1, 0xFFFF3B30, 0xFFFF453A, 0xFFD70015, 0xFFFF6961},
    {"systemblue"_L1, 0xFF007AFF, 0xFF0A84FF, 0xFF0040DD, 0xFF409CFF},
    {"systemgreen"_L1, 0xFF34C759, 0xFF30D158, 0xFF248A3D, 0xFF30DB5B},
    {"systemmint"_L1, 0xFF00C7BE, 0xFF63E6E2, 0xFF0C817B, 0xFF66D4CF},
    {"systemindigo"_L1, 0xFF5856D6, 0xFF5E5CE6, 0xFF3634A3, 0xFF7D7AFF},
    {"systemorange"_L1, 0xFFFF9500, 0xFFFF9F0A, 0xFFC93400, 0xFFFFB340},
    {"systempink"_L1, 0xFFFF2D55, 0xFFFF375F, 0xFFD30F45, 0xFFFF6482},
    {"systembrown"_L1, 0xFFA2845E, 0xFFAC8E68, 0xFF7F6545, 0xFFB59469},
    {"systempurple"_L1, 0xFFAF52DE, 0xFFBF5AF2, 0xFF8944AB, 0xFFDA8FFF},
    {"systemred"_L1, 0xFFFF3B30, 0xFFFF453A, 0xFFD70015, 0xFFFF6961},
    {"systemteal"_L1, 0xFF5AC8FA, 0xFF64D2FF, 0xFF0071A4, 0xFF70D7FF},
    {"systemcyan"_L1, 0xFF32ADE6, 0xFF64D2FF, 0xFF0071A4, 0xFF70D7FF},
    {"systemyellow"_L1, 0xFFFFCC00, 0xFFFFD60A, 0xFFA05A00, 0xFFFFD426},
    {"systemgrey"_L1, 0xFF8E8E93, 0xFF8E8E93, 0xFF6C6C70, 0xFFAEAEB2},
    {"systemgrey2"_L1, 0xFFAEAEB2, 0xFF636366, 0xFF8E8E93, 0xFF7C7C80},
    {"systemgrey3"_L1, 0xFFC7C7CC, 0xFF48484A, 0xFFAEAEB2, 0xFF545456},
    {"systemgrey4"_L1, 0xFFD1D1D6, 0xFF3A3A3C, 0xFFBCBCC0, 0xFF444446},
    {"systemgrey5"_L1, 0xFFE5E5EA, 0xFF2C2C2E, 0xFFD8D8DC, 0xFF363638},
    {"systemgrey6"_L1, 0xFFF2F2F7, 0xFF1C1C1E, 0xFFEBEBF0, 0xFF242426},
    {"label"_L1, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
    {"secondarylabel"_L1, 0x993C3C43, 0x99EBEBF5, 0xAD3C3C43, 0xADEBEBF5},
    {"tertiarylabel"_L1, 0x4C3C3C43, 0x4CEBEBF5, 0x603C3C43, 0x60EBEBF5},
    {"quaternarylabel"_L1, 0x2D3C3C43, 0x28EBEBF5, 0x423C3C43, 0x3DEBEBF5},
    {"systemfill"_L1, 0x33787880, 0x5C787880, 0x47787880, 0x70787880},
    {"secondarysystemfill"_L1, 0x28787880, 0x52787880, 0x3D787880, 0x66787880},
    {"tertiarysystemfill"_L1, 0x1E767680, 0x3D767680, 0x29767680, 0x47767680},
    {"quaternarysystemfill"_L1, 0x14747480, 0x2D767680, 0x1F747480, 0x42767680},
    {"placeholdertext"_L1, 0x4C3C3C43, 0x4CEBEBF5, 0x603C3C43, 0x60EBEBF5},
    {"systembackground"_L1, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
    {"secondarysystembackground"_L1, 0xFFF2F2F7, 0xFF1C1C1E, 0xFFEBEBF0, 0xFF242426},
    {"tertiarysystembackground"_L1, 0xFFFFFFFF, 0xFF2C2C2E, 0xFFFFFFFF, 0xFF363638},
    {"systemgroupedbackground"_L1, 0xFFF2F2F7, 0xFF000000, 0xFFEBEBF0, 0xFF000000},
    {"secondarysystemgroupedbackground"_L1, 0xFFFFFFFF, 0xFF1C1C1E, 0xFFFFFFFF, 0xFF242426},
    {"tertiarysystemgroupedbackground"_L1, 0xFFF2F2F7, 0xFF2C2C2E, 0xFFEBEBF0, 0xFF363638},
    {"separator"_L1, 0x493C3C43, 0x99545458, 0x5E3C3C43, 0xAD545458},
    {"opaqueseparator"_L1, 0xFFC6C6C8, 0xFF38383A, 0xFFC6C6C8, 0xFF38383A},
    {"link"_L1, 0xFF007AFF, 0xFF0984FF, 0xFF007AFF, 0xFF0984FF},
}};

// Swatch entries are 24-bit RGB; OR-ing in full alpha makes every swatch color opaque.
QColor rgb(quint32 v) { return QColor::fromRgba(0xFF000000u | v); }

// Table values already hold alpha (the label and fill entries are translucent), so fromRgba takes
// them unchanged.
DynamicColor dynamicColor(const Dynamic &d)
{
    return {QColor::fromRgba(d.light), QColor::fromRgba(d.dark), QColor::fromRgba(d.highContrast),
            QColor::fromRgba(d.darkHighContrast)};
}

// ASCII only: a non-ASCII letter ends the name part, and since it is not a digit either,
// namedColor then rejects the whole piece.
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "#..." / "0x..." body: 6 digits are opaque RGB, anything else is one number whose low 32 bits
// are AARRGGBB (so "fff" is a blue of alpha 0, not white).
QColor hexColor(QStringView hex, QStringView whole)
{
    // The message quotes the piece with its "#" or "0x" prefix, not just the digits.
    auto malformed = [&] {
        return FormatError(QStringLiteral("Invalid hex color \"%1\": not a hexadecimal number").arg(whole));
    };
    // Sixteen hex digits fill the 64-bit accumulator; more would shift digits out, so such texts
    // are rejected like non-hex ones.
    if (hex.isEmpty() || hex.size() > 16)
        throw malformed();
    quint64 n = 0;
    for (QChar c : hex) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            throw malformed();
        // Digits are accumulated most significant first and only the low 32 bits survive, so
        // "#00FF112233" gives 0xFF112233.
        n = (n << 4) | quint64(d);
    }
    // Exactly six digits count as RGB with no alpha: "#FF0000" becomes opaque red, while
    // "#80FF0000" keeps alpha 0x80.
    if (hex.size() == 6)
        n |= 0xFF000000u;
    return QColor::fromRgba(quint32(n & 0xFFFFFFFFu));
}

// Returns an invalid QColor unless the piece is ASCII letters followed only by digits; "700red"
// and "red7a" both give nothing.
QColor namedColor(QStringView piece, const ColorScheme *scheme)
{
    qsizetype letters = 0;
    while (letters < piece.size() && isAsciiLetter(piece[letters]))
        ++letters;
    if (letters == 0)
        return {};
    for (qsizetype i = letters; i < piece.size(); ++i)
        if (!isAsciiDigit(piece[i]))
            return {};
    // name is the letters part, used for the role and swatch lookups; whole keeps the digits for
    // the plain and iOS-style tables, whose names can end in digits ("white10", "systemgrey2").
    const QString name = piece.left(letters).toString().toLower();
    const QString whole = piece.toString().toLower();
    bool shadeOk = true;
    // No digits means shade 0, which the swatch lookups treat as their default shade.
    int shade = letters < piece.size() ? piece.mid(letters).toInt(&shadeOk) : 0;
    if (!shadeOk)
        shade = 0; // too many digits for a shade: the swatch's own color

    // Scheme roles are tried first and see only the letters, so with a scheme "primary700"
    // resolves to the primary role and the digits are ignored; without a scheme, role names fall
    // through to the tables.
    if (scheme) {
        if (auto c = scheme->role(name))
            return *c;
    }
    // Where names overlap, the first table that matches wins; "grey2" misses the plain table and
    // gives Material grey at its default shade, because shade 2 is unknown.
    if (auto c = plainColor(whole))
        return *c;
    if (auto c = materialColor(name, shade))
        return *c;
    // Only the light variant is used, whatever the scheme's brightness.
    if (auto c = cupertinoColor(whole))
        return c->light;
    if (auto c = materialAccentColor(name, shade))
        return *c;
    return {};
}

} // namespace

// The comparison is exact, so callers must lower-case first; a mixed-case name is not found.
std::optional<QColor> plainColor(QStringView lowerName)
{
    for (const Named &n : kPlain)
        if (lowerName == n.name)
            return QColor::fromRgba(n.argb);
    return std::nullopt;
}

// A known swatch with an unknown shade still succeeds: "red750" gives the red 500 entry, and only
// an unknown swatch name gives nullopt.
std::optional<QColor> materialColor(QStringView lowerName, int shade)
{
    for (const PrimarySwatch &s : kPrimary) {
        if (lowerName != s.name)
            continue;
        for (size_t i = 0; i < kPrimaryShades.size(); ++i)
            if (kPrimaryShades[i] == shade)
                return rgb(s.shades[i]);
        return rgb(s.shades[5]);
    }
    return std::nullopt;
}

// Works like materialColor, with index 1 (shade 200) as the fallback: "blueaccent300" gives the
// blue accent 200 entry.
std::optional<QColor> materialAccentColor(QStringView lowerName, int shade)
{
    for (const AccentSwatch &s : kAccent) {
        if (lowerName != s.name)
            continue;
        for (size_t i = 0; i < kAccentShades.size(); ++i)
            if (kAccentShades[i] == shade)
                return rgb(s.shades[i]);
        return rgb(s.shades[1]);
    }
    return std::nullopt;
}

// Linear scan over the 46 entries; the first exact match wins.
std::optional<DynamicColor> cupertinoColor(QStringView lowerName)
{
    for (const Dynamic &d : kCupertino)
        if (lowerName == d.name)
            return dynamicColor(d);
    return std::nullopt;
}

// Built once on the first call from kCupertino in table order and kept for the program's lifetime;
// C++ guarantees the static is initialised only once, even when first calls run concurrently.
const QList<std::pair<QLatin1StringView, DynamicColor>> &cupertinoColors()
{
    static const QList<std::pair<QLatin1StringView, DynamicColor>> all = [] {
        QList<std::pair<QLatin1StringView, DynamicColor>> out;
        for (const Dynamic &d : kCupertino)
            out.append({d.name, dynamicColor(d)});
        return out;
    }();
    return all;
}

// High contrast only picks between the two variants of the given brightness: Dark with
// highContrastMode gives darkHighContrast, Light without it gives light.
QColor DynamicColor::resolve(Brightness brightness, bool highContrastMode) const
{
    if (brightness == Brightness::Dark)
        return highContrastMode ? darkHighContrast : dark;
    return highContrastMode ? highContrast : light;
}

// Only the first comma separates color from opacity, and anything after a second comma is ignored:
// "red,0.5,x" is red at half opacity.
QColor parseColorText(QStringView text, const ColorScheme *scheme, const QColor &def)
{
    if (text.isEmpty())
        return def;
    const qsizetype comma = text.indexOf(u',');
    const QStringView piece = comma < 0 ? text : text.left(comma);

    QColor color;
    // An empty piece (text starting with a comma) reaches namedColor, finds no letters and so
    // gives def.
    if (piece.startsWith(u'#'))
        color = hexColor(piece.mid(1), piece);
    else if (piece.startsWith(u"0x"))
        color = hexColor(piece.mid(2), piece);
    else
        color = namedColor(piece, scheme);
    // An unknown name returns def before the opacity is read, so the opacity never applies to def.
    if (!color.isValid())
        return def;

    if (comma >= 0) {
        QStringView opacity = text.mid(comma + 1);
        const qsizetype next = opacity.indexOf(u',');
        if (next >= 0)
            opacity = opacity.left(next);
        // The opacity replaces the color's alpha rather than scaling it: "#80FF0000,1" comes out
        // fully opaque.
        double alpha = parseDouble(Value(opacity.toString()), 1.0);
        // std::clamp passes NaN through unchanged, so NaN is mapped to 1.0 first; values outside
        // 0..1 are clamped, so "blue,2" gives opaque blue.
        if (std::isnan(alpha))
            alpha = 1.0;
        color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    }
    return color;
}

// Nil short-circuits to def; any other value is turned into text and follows parseColorText.
QColor parseColor(const Value &value, const ColorScheme *scheme, const QColor &def)
{
    if (value.isNil())
        return def;
    return parseColorText(valueText(value), scheme, def);
}

// Adds only the property read; scheme and def pass through unchanged.
QColor getColor(const Control &control, QByteArrayView name, const ColorScheme *scheme, const QColor &def)
{
    return parseColor(controlValue(control, name), scheme, def);
}
