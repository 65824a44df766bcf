#include "controls/buttons/buttons_controls.h"
#include "extensions/control_families.h"
#include "framework/adaptive.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(buttons)
{
    // One view draws the Material buttons (the style comes from the type name); on an iOS or
    // macOS page an adaptive one is drawn as an iOS-style button.
    for (QLatin1StringView name : {"Button"_L1, "AdaptiveButton"_L1, "FilledButton"_L1, "FilledTonalButton"_L1,
                                   "OutlinedButton"_L1, "TextButton"_L1})
        table.add(name, createAdaptiveControl<createButtonControl, createCupertinoButtonControl>);
    for (QLatin1StringView name : {"IconButton"_L1, "FilledIconButton"_L1, "FilledTonalIconButton"_L1,
                                   "OutlinedIconButton"_L1})
        table.add(name, createAdaptiveControl<createIconButtonControl, createCupertinoButtonControl>);
    for (QLatin1StringView name : {"CupertinoButton"_L1, "CupertinoFilledButton"_L1, "CupertinoTintedButton"_L1})
        table.add(name, createCupertinoButtonControl);
    table.add("FloatingActionButton"_L1, createFloatingActionButtonControl);
    table.add("Chip"_L1, createChipControl);
    table.add("SegmentedButton"_L1, createSegmentedButtonControl);
}
