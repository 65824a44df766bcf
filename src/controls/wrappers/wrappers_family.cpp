/*
 * Installs the wrapper family's factories under their catalogue names; the macro defines
 * vornRegisterControlFamily_wrappers, which the generated registerControlFamilies calls with the
 * table.
 */
#include "controls/wrappers/wrappers_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(wrappers)
{
    // A misspelt name here matches no catalogue row, so that type keeps no factory and the name
    // becomes a stray.
    table.add("Divider"_L1, createDividerControl);
    table.add("VerticalDivider"_L1, createVerticalDividerControl);
    table.add("Placeholder"_L1, createPlaceholderControl);
    table.add("SafeArea"_L1, createSafeAreaControl);
    table.add("Card"_L1, createCardControl);
    table.add("SelectionArea"_L1, createSelectionAreaControl);
    table.add("Semantics"_L1, createSemanticsControl);
    table.add("MergeSemantics"_L1, createMergeSemanticsControl);
    table.add("TransparentPointer"_L1, createTransparentPointerControl);
    table.add("ShaderMask"_L1, createShaderMaskControl);
    table.add("AnimatedSwitcher"_L1, createAnimatedSwitcherControl);
}
