/*
 * Keeps the table of color scheme roles, resolves unset roles through fallback chains, and builds
 * the two baseline schemes. Each kRoles entry ties a snake-case name and a compact lower-case key
 * to a ColorScheme field and the field it falls back to. Lookups by name, by key and by field
 * pointer scan this table linearly, and resolve walks fallbacks until it meets a valid color.
 * Equality and resolved() iterate the same table, so only fields listed in it take part.
 */
#include "props/color_scheme.h"

#include <array>

namespace {

using S = ColorScheme;
using R = ColorScheme::Role;
using namespace Qt::Literals::StringLiterals;

// Fallbacks follow the Material color scheme: containers and fixed roles to their base role,
// tertiary to secondary, the surface family to surface, outlines to the on-surface color.
const std::array<R, 46> kRoles{{
    {"primary"_L1, "primary"_L1, &S::primary, nullptr},
    {"on_primary"_L1, "onprimary"_L1, &S::onPrimary, nullptr},
    {"primary_container"_L1, "primarycontainer"_L1, &S::primaryContainer, &S::primary},
    {"on_primary_container"_L1, "onprimarycontainer"_L1, &S::onPrimaryContainer, &S::onPrimary},
    {"primary_fixed"_L1, "primaryfixed"_L1, &S::primaryFixed, &S::primary},
    {"primary_fixed_dim"_L1, "primaryfixeddim"_L1, &S::primaryFixedDim, &S::primary},
    {"on_primary_fixed"_L1, "onprimaryfixed"_L1, &S::onPrimaryFixed, &S::onPrimary},
    {"on_primary_fixed_variant"_L1, "onprimaryfixedvariant"_L1, &S::onPrimaryFixedVariant, &S::onPrimary},
    {"secondary"_L1, "secondary"_L1, &S::secondary, nullptr},
    {"on_secondary"_L1, "onsecondary"_L1, &S::onSecondary, nullptr},
    {"secondary_container"_L1, "secondarycontainer"_L1, &S::secondaryContainer, &S::secondary},
    {"on_secondary_container"_L1, "onsecondarycontainer"_L1, &S::onSecondaryContainer, &S::onSecondary},
    {"secondary_fixed"_L1, "secondaryfixed"_L1, &S::secondaryFixed, &S::secondary},
    {"secondary_fixed_dim"_L1, "secondaryfixeddim"_L1, &S::secondaryFixedDim, &S::secondary},
    {"on_secondary_fixed"_L1, "onsecondaryfixed"_L1, &S::onSecondaryFixed, &S::onSecondary},
    {"on_secondary_fixed_variant"_L1, "onsecondaryfixedvariant"_L1, &S::onSecondaryFixedVariant, &S::onSecondary},
    {"tertiary"_L1, "tertiary"_L1, &S::tertiary, &S::secondary},
    {"on_tertiary"_L1, "ontertiary"_L1, &S::onTertiary, &S::onSecondary},
    {"tertiary_container"_L1, "tertiarycontainer"_L1, &S::tertiaryContainer, &S::tertiary},
    {"on_tertiary_container"_L1, "ontertiarycontainer"_L1, &S::onTertiaryContainer, &S::onTertiary},
    {"tertiary_fixed"_L1, "tertiaryfixed"_L1, &S::tertiaryFixed, &S::tertiary},
    {"tertiary_fixed_dim"_L1, "tertiaryfixeddim"_L1, &S::tertiaryFixedDim, &S::tertiary},
    {"on_tertiary_fixed"_L1, "ontertiaryfixed"_L1, &S::onTertiaryFixed, &S::onTertiary},
    {"on_tertiary_fixed_variant"_L1, "ontertiaryfixedvariant"_L1, &S::onTertiaryFixedVariant, &S::onTertiary},
    {"error"_L1, "error"_L1, &S::error, nullptr},
    {"on_error"_L1, "onerror"_L1, &S::onError, nullptr},
    {"error_container"_L1, "errorcontainer"_L1, &S::errorContainer, &S::error},
    {"on_error_container"_L1, "onerrorcontainer"_L1, &S::onErrorContainer, &S::onError},
    {"surface"_L1, "surface"_L1, &S::surface, nullptr},
    {"on_surface"_L1, "onsurface"_L1, &S::onSurface, nullptr},
    {"surface_bright"_L1, "surfacebright"_L1, &S::surfaceBright, &S::surface},
    {"surface_dim"_L1, "surfacedim"_L1, &S::surfaceDim, &S::surface},
    {"surface_container"_L1, "surfacecontainer"_L1, &S::surfaceContainer, &S::surface},
    {"surface_container_high"_L1, "surfacecontainerhigh"_L1, &S::surfaceContainerHigh, &S::surface},
    {"surface_container_low"_L1, "surfacecontainerlow"_L1, &S::surfaceContainerLow, &S::surface},
    {"surface_container_lowest"_L1, "surfacecontainerlowest"_L1, &S::surfaceContainerLowest, &S::surface},
    {"surface_container_highest"_L1, "surfacecontainerhighest"_L1, &S::surfaceContainerHighest, &S::surface},
    {"outline"_L1, "outline"_L1, &S::outline, &S::onSurface},
    {"outline_variant"_L1, "outlinevariant"_L1, &S::outlineVariant, &S::onSurface},
    {"shadow"_L1, "shadow"_L1, &S::shadow, nullptr},
    {"scrim"_L1, "scrim"_L1, &S::scrim, nullptr},
    {"on_surface_variant"_L1, "onsurfacevariant"_L1, &S::onSurfaceVariant, &S::onSurface},
    {"surface_tint"_L1, "surfacetint"_L1, &S::surfaceTint, &S::primary},
    {"inverse_surface"_L1, "inversesurface"_L1, &S::inverseSurface, &S::onSurface},
    {"on_inverse_surface"_L1, "oninversesurface"_L1, &S::onInverseSurface, &S::surface},
    {"inverse_primary"_L1, "inverseprimary"_L1, &S::inversePrimary, &S::onPrimary},
}};

// Linear search comparing member pointers; a field absent from the table gives nullptr, which ends
// resolve's walk.
const R *findRole(QColor ColorScheme::*field)
{
    for (const R &r : kRoles)
        if (r.field == field)
            return &r;
    return nullptr;
}

// QColor::fromRgba reads the value as 0xAARRGGBB, alpha in the top byte.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

struct Fill {
    QColor ColorScheme::*field;
    quint32 value;
};

// Fields not listed in fills keep their default values, so they resolve through their fallbacks.
ColorScheme make(Brightness b, std::initializer_list<Fill> fills)
{
    ColorScheme s;
    s.brightness = b;
    for (const Fill &f : fills)
        s.*(f.field) = argb(f.value);
    return s;
}

} // namespace

// Exposes the table itself; the span's length is the array size, 46, which must match the entries
// written.
std::span<const ColorScheme::Role> ColorScheme::roles() { return kRoles; }

QColor ColorScheme::resolve(QColor ColorScheme::*field) const
{
    // Chains are at most three long (onTertiaryContainer -> onTertiary -> onSecondary).
    for (int guard = 0; guard < 8 && field; ++guard) {
        // The guard caps the walk at eight steps, above the longest chain in the table.
        const QColor &c = this->*field;
        if (c.isValid())
            return c;
        // Shadow and scrim have no fallback in the table, so when unset they give opaque black
        // rather than an invalid color.
        if (field == &S::shadow || field == &S::scrim)
            return QColor(0, 0, 0);
        const R *r = findRole(field);
        // Example: an unset surfaceTint moves on to primary; if primary is unset too, its null
        // fallback ends the loop and an invalid QColor is returned.
        field = r ? r->fallback : nullptr;
    }
    return QColor();
}

std::optional<QColor> ColorScheme::role(QStringView name) const
{
    // Matches the snake-case name ignoring case, so "Primary_Container" finds primaryContainer
    // while "primarycontainer" does not; the result is resolved.
    for (const R &r : kRoles)
        if (name.compare(r.name, Qt::CaseInsensitive) == 0)
            return resolve(r.field);
    return std::nullopt;
}

std::optional<QColor> ColorScheme::roleByKey(QStringView key) const
{
    // Matches the compact key exactly and with case, so "onsurface" finds onSurface but
    // "onSurface" and "on_surface" do not.
    for (const R &r : kRoles)
        if (key == r.key)
            return resolve(r.field);
    return std::nullopt;
}

bool ColorScheme::setRoleByKey(QStringView key, const QColor &color)
{
    // Stores the color raw, without resolving, so an invalid color unsets the role and later
    // lookups fall back again. An unknown key returns false and leaves the scheme unchanged.
    for (const R &r : kRoles)
        if (key == r.key) {
            this->*(r.field) = color;
            return true;
        }
    return false;
}

ColorScheme ColorScheme::resolved() const
{
    ColorScheme out = *this;
    // Copying first keeps brightness and any field outside the table. resolve reads from this, not
    // out, so the table's order does not change the result; a chain that ends unset stays invalid.
    for (const R &r : kRoles)
        out.*(r.field) = resolve(r.field);
    return out;
}

bool ColorScheme::operator==(const ColorScheme &other) const
{
    // Raw fields are compared, so a scheme with surfaceTint unset differs from one with
    // surfaceTint set to the primary color, though both resolve alike.
    if (brightness != other.brightness)
        return false;
    for (const R &r : kRoles)
        if (this->*(r.field) != other.*(r.field))
            return false;
    return true;
}

const ColorScheme &ColorScheme::baselineLight()
{
    // Built once on first call as a function-local static and returned by reference for the rest
    // of the program.
    static const ColorScheme s = make(Brightness::Light, {
        {&S::primary, 0xFF6750A4}, {&S::onPrimary, 0xFFFFFFFF},
        {&S::primaryContainer, 0xFFEADDFF}, {&S::onPrimaryContainer, 0xFF21005D},
        {&S::primaryFixed, 0xFFEADDFF}, {&S::primaryFixedDim, 0xFFD0BCFF},
        {&S::onPrimaryFixed, 0xFF21005D}, {&S::onPrimaryFixedVariant, 0xFF4F378B},
        {&S::secondary, 0xFF625B71}, {&S::onSecondary, 0xFFFFFFFF},
        {&S::secondaryContainer, 0xFFE8DEF8}, {&S::onSecondaryContainer, 0xFF1D192B},
        {&S::secondaryFixed, 0xFFE8DEF8}, {&S::secondaryFixedDim, 0xFFCCC2DC},
        {&S::onSecondaryFixed, 0xFF1D192B}, {&S::onSecondaryFixedVariant, 0xFF4A4458},
        {&S::tertiary, 0xFF7D5260}, {&S::onTertiary, 0xFFFFFFFF},
        {&S::tertiaryContainer, 0xFFFFD8E4}, {&S::onTertiaryContainer, 0xFF31111D},
        {&S::tertiaryFixed, 0xFFFFD8E4}, {&S::tertiaryFixedDim, 0xFFEFB8C8},
        {&S::onTertiaryFixed, 0xFF31111D}, {&S::onTertiaryFixedVariant, 0xFF633B48},
        {&S::error, 0xFFB3261E}, {&S::onError, 0xFFFFFFFF},
        {&S::errorContainer, 0xFFF9DEDC}, {&S::onErrorContainer, 0xFF410E0B},
        {&S::surface, 0xFFFEF7FF}, {&S::onSurface, 0xFF1D1B20},
        {&S::surfaceBright, 0xFFFEF7FF}, {&S::surfaceDim, 0xFFDED8E1},
        {&S::surfaceContainer, 0xFFF3EDF7}, {&S::surfaceContainerHigh, 0xFFECE6F0},
        {&S::surfaceContainerLow, 0xFFF7F2FA}, {&S::surfaceContainerLowest, 0xFFFFFFFF},
        {&S::surfaceContainerHighest, 0xFFE6E0E9},
        {&S::outline, 0xFF79747E}, {&S::outlineVariant, 0xFFCAC4D0},
        {&S::shadow, 0xFF000000}, {&S::scrim, 0xFF000000},
        {&S::onSurfaceVariant, 0xFF49454F}, {&S::surfaceTint, 0xFF6750A4},
        {&S::inverseSurface, 0xFF322F35}, {&S::onInverseSurface, 0xFFF5EFF7},
        {&S::inversePrimary, 0xFFD0BCFF},
    });
    return s;
}

const ColorScheme &ColorScheme::baselineDark()
{
    // Built the same way as baselineLight with Dark brightness; the fixed roles take the same
    // values in both schemes, while the other roles differ.
    static const ColorScheme s = make(Brightness::Dark, {
        {&S::primary, 0xFFD0BCFF}, {&S::onPrimary, 0xFF381E72},
        {&S::primaryContainer, 0xFF4F378B}, {&S::onPrimaryContainer, 0xFFEADDFF},
        {&S::primaryFixed, 0xFFEADDFF}, {&S::primaryFixedDim, 0xFFD0BCFF},
        {&S::onPrimaryFixed, 0xFF21005D}, {&S::onPrimaryFixedVariant, 0xFF4F378B},
        {&S::secondary, 0xFFCCC2DC}, {&S::onSecondary, 0xFF332D41},
        {&S::secondaryContainer, 0xFF4A4458}, {&S::onSecondaryContainer, 0xFFE8DEF8},
        {&S::secondaryFixed, 0xFFE8DEF8}, {&S::secondaryFixedDim, 0xFFCCC2DC},
        {&S::onSecondaryFixed, 0xFF1D192B}, {&S::onSecondaryFixedVariant, 0xFF4A4458},
        {&S::tertiary, 0xFFEFB8C8}, {&S::onTertiary, 0xFF492532},
        {&S::tertiaryContainer, 0xFF633B48}, {&S::onTertiaryContainer, 0xFFFFD8E4},
        {&S::tertiaryFixed, 0xFFFFD8E4}, {&S::tertiaryFixedDim, 0xFFEFB8C8},
        {&S::onTertiaryFixed, 0xFF31111D}, {&S::onTertiaryFixedVariant, 0xFF633B48},
        {&S::error, 0xFFF2B8B5}, {&S::onError, 0xFF601410},
        {&S::errorContainer, 0xFF8C1D18}, {&S::onErrorContainer, 0xFFF9DEDC},
        {&S::surface, 0xFF141218}, {&S::onSurface, 0xFFE6E0E9},
        {&S::surfaceBright, 0xFF3B383E}, {&S::surfaceDim, 0xFF141218},
        {&S::surfaceContainer, 0xFF211F26}, {&S::surfaceContainerHigh, 0xFF2B2930},
        {&S::surfaceContainerLow, 0xFF1D1B20}, {&S::surfaceContainerLowest, 0xFF0F0D13},
        {&S::surfaceContainerHighest, 0xFF36343B},
        {&S::outline, 0xFF938F99}, {&S::outlineVariant, 0xFF49454F},
        {&S::shadow, 0xFF000000}, {&S::scrim, 0xFF000000},
        {&S::onSurfaceVariant, 0xFFCAC4D0}, {&S::surfaceTint, 0xFFD0BCFF},
        {&S::inverseSurface, 0xFFE6E0E9}, {&S::onInverseSurface, 0xFF322F35},
        {&S::inversePrimary, 0xFF6750A4},
    });
    return s;
}
