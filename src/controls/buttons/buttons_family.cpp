#include "controls/buttons/buttons_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(buttons)
{
    // One view draws the Material buttons; the style comes from the type name.
    for (QLatin1StringView name : {"Button"_L1, "AdaptiveButton"_L1, "FilledButton"_L1, "FilledTonalButton"_L1,
                                   "OutlinedButton"_L1, "TextButton"_L1})
        table.add(name, createButtonControl);
}
