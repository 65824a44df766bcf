// Prints reference role colors of the tonal-spot scheme for a few seeds, computed by the
// published Material color utilities, for tests/theme/test_material_color.cpp.
//
// Run by hand only:
//   mkdir -p /tmp/mcu-npm && cd /tmp/mcu-npm && npm init -y
//   npm install @material/material-color-utilities@0.3.0
//   NODE_PATH=/tmp/mcu-npm/node_modules node tools/material_color/reference.mjs
import { createRequire } from 'module';
const require = createRequire(process.env.NODE_PATH + '/');
const mcu = await import(require.resolve('@material/material-color-utilities'));
const { Hct, SchemeTonalSpot, MaterialDynamicColors } = mcu;

const seeds = [0xFF2196F3, 0xFF4CAF50, 0xFFF44336, 0xFF6750A4, 0xFFFFEB3B, 0xFF000000, 0xFF795548];
const roles = {
  primary: 'primary', on_primary: 'onPrimary', primary_container: 'primaryContainer',
  on_primary_container: 'onPrimaryContainer', primary_fixed: 'primaryFixed',
  primary_fixed_dim: 'primaryFixedDim', on_primary_fixed: 'onPrimaryFixed',
  on_primary_fixed_variant: 'onPrimaryFixedVariant', secondary: 'secondary',
  on_secondary: 'onSecondary', secondary_container: 'secondaryContainer',
  on_secondary_container: 'onSecondaryContainer', secondary_fixed: 'secondaryFixed',
  secondary_fixed_dim: 'secondaryFixedDim', on_secondary_fixed: 'onSecondaryFixed',
  on_secondary_fixed_variant: 'onSecondaryFixedVariant', tertiary: 'tertiary',
  on_tertiary: 'onTertiary', tertiary_container: 'tertiaryContainer',
  on_tertiary_container: 'onTertiaryContainer', tertiary_fixed: 'tertiaryFixed',
  tertiary_fixed_dim: 'tertiaryFixedDim', on_tertiary_fixed: 'onTertiaryFixed',
  on_tertiary_fixed_variant: 'onTertiaryFixedVariant', error: 'error', on_error: 'onError',
  error_container: 'errorContainer', on_error_container: 'onErrorContainer', surface: 'surface',
  on_surface: 'onSurface', surface_bright: 'surfaceBright', surface_dim: 'surfaceDim',
  surface_container: 'surfaceContainer', surface_container_high: 'surfaceContainerHigh',
  surface_container_low: 'surfaceContainerLow',
  surface_container_lowest: 'surfaceContainerLowest',
  surface_container_highest: 'surfaceContainerHighest', outline: 'outline',
  outline_variant: 'outlineVariant', shadow: 'shadow', scrim: 'scrim',
  on_surface_variant: 'onSurfaceVariant', surface_tint: 'surfaceTint',
  inverse_surface: 'inverseSurface', on_inverse_surface: 'inverseOnSurface',
  inverse_primary: 'inversePrimary',
};
const hex = (v) => (v >>> 0).toString(16).toUpperCase().padStart(8, '0');
for (const seed of seeds) {
  for (const dark of [false, true]) {
    const scheme = new SchemeTonalSpot(Hct.fromInt(seed), dark, 0.0);
    const values = Object.entries(roles).map(([key, name]) => `0x${hex(MaterialDynamicColors[name].getArgb(scheme))}`);
    console.log(`    {0x${hex(seed)}, ${dark}, {${values.join(', ')}}},`);
  }
}
