/*
 * Maps integer icon codes to glyphs of bundled icon fonts. A built-in code carries a set number in
 * bits 16 to 23 and an index in the low 16 bits, and the set picks which glyph table is indexed.
 * Callers may pass resolvers; when any are given they replace the built-in lookup entirely. kFonts
 * pairs each font with its family name and file, and a glyph's font number indexes it. The
 * per-state variant applies the same decoding to each state entry of a map.
 */
#include "props/icons.h"

#include "models/control.h"
#include "models/errors.h"

extern const IconGlyph kMaterialIconTable[];
extern const int kMaterialIconTableSize;
extern const IconGlyph kCupertinoIconTable[];
extern const int kCupertinoIconTableSize;

namespace {

// The order of these entries is what IconGlyph::font indexes, so reordering them changes every
// glyph's family.
const IconFontInfo kFonts[] = {
    {IconFont::Material, "Material Icons", "MaterialIcons-Regular.ttf"},
    {IconFont::MaterialOutlined, "Material Icons Outlined", "MaterialIconsOutlined-Regular.ttf"},
    {IconFont::MaterialRound, "Material Icons Round", "MaterialIconsRound-Regular.ttf"},
    {IconFont::MaterialSharp, "Material Icons Sharp", "MaterialIconsSharp-Regular.ttf"},
    {IconFont::Cupertino, "Framework7 Icons", "CupertinoIcons-Regular.ttf"},
};

} // namespace

std::span<const IconFontInfo> iconFonts() { return kFonts; }

QString IconGlyph::fontFamily() const
{
    // A font number past the end of kFonts gives an empty family instead of reading out of bounds.
    return font < std::size(kFonts) ? QString::fromLatin1(kFonts[font].family) : QString();
}

std::span<const IconGlyph> materialIcons() { return {kMaterialIconTable, size_t(kMaterialIconTableSize)}; }
std::span<const IconGlyph> cupertinoIcons() { return {kCupertinoIconTable, size_t(kCupertinoIconTableSize)}; }

std::optional<IconGlyph> builtinIconGlyph(qint64 code)
{
    // A code built as (s << 16) | i gives set s and index i. Bits above 23 are ignored.
    const int set = int(code >> 16 & 0xFF);
    const qint64 index = code & 0xFFFF;
    std::span<const IconGlyph> table;
    if (set == kMaterialIconSet)
        table = materialIcons();
    else if (set == kCupertinoIconSet)
        table = cupertinoIcons();
    else
        return std::nullopt;
    // A known set with an index past its table is treated as a state error, not as a missing icon.
    // An unknown set simply gives nothing.
    if (index >= qint64(table.size()))
        throw StateError(QStringLiteral("Icon index %1 is beyond the end of icon set %2 (%3 icons)")
                             .arg(index)
                             .arg(set)
                             .arg(table.size()));
    return table[index];
}

// Null gives nothing, and a non-integer raises TypeError.
std::optional<IconGlyph> parseIconData(const Value &code, std::span<const IconResolver> resolvers)
{
    if (code.isNil())
        return std::nullopt;
    if (!code.isInt())
        throw TypeError(QStringLiteral("An icon must be an integer code, got %1: %2").arg(code.typeName(), code.toText()));
    if (resolvers.empty())
        return builtinIconGlyph(code.toInt());
    // Empty std::function entries are skipped, and the first resolver that returns a glyph wins.
    // The built-in tables are not consulted once resolvers exist, so if every resolver declines
    // the result is empty.
    for (const IconResolver &resolve : resolvers)
        if (resolve)
            if (auto glyph = resolve(code.toInt()))
                return glyph;
    return std::nullopt;
}

std::optional<IconGlyph> getIconData(const Control &control, QByteArrayView name, std::span<const IconResolver> resolvers)
{
    return parseIconData(control.get(name), resolvers);
}

std::optional<WidgetStateFromJSON<IconGlyph>> parseWidgetStateIcon(const Value &value,
                                                                   std::span<const IconResolver> resolvers)
{
    return getWidgetStateProperty<IconGlyph>(value, [resolvers](const Value &entry) {
        // This check runs before parseIconData, so a null state entry raises TypeError here
        // instead of meaning "no icon".
        if (!entry.isInt())
            throw TypeError(QStringLiteral("A per-state icon must be an integer code, got %1").arg(entry.typeName()));
        return parseIconData(entry, resolvers);
    });
}

std::optional<WidgetStateFromJSON<IconGlyph>> getWidgetStateIcon(const Control &control,
                                                                 std::span<const IconResolver> resolvers)
{
    // The control key is fixed as "thumb_icon".
    return parseWidgetStateIcon(control.get("thumb_icon"), resolvers);
}
