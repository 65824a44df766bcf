/*
 * Registers the input family's control names with their view factories. TextField and
 * AdaptiveTextField share one adaptive factory that picks between the Material and Cupertino text
 * field factories; every other name maps to a single factory.
 */
#include "controls/input/input_controls.h"
#include "extensions/control_families.h"
#include "framework/adaptive.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(input)
{
    for (QLatin1StringView name : {"TextField"_L1, "AdaptiveTextField"_L1})
        table.add(name, createAdaptiveControl<createTextFieldControl, createCupertinoTextFieldControl>);
    table.add("CupertinoTextField"_L1, createCupertinoTextFieldControl);
    table.add("AutofillGroup"_L1, createAutofillGroupControl);
    table.add("AutoComplete"_L1, createAutoCompleteControl);
    table.add("SearchBar"_L1, createSearchBarControl);
}
