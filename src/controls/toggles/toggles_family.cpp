/*
 * Registers the toggle control names with their factories. Each plain name and its Adaptive alias
 * map to the same adaptive factory, which picks the Material or iOS-style view; the Cupertino
 * names always get the iOS-style view.
 */
#include "controls/toggles/toggles_controls.h"
#include "extensions/control_families.h"
#include "framework/adaptive.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(toggles)
{
    for (QLatin1StringView name : {"Checkbox"_L1, "AdaptiveCheckbox"_L1})
        table.add(name, createAdaptiveControl<createCheckboxControl, createCupertinoCheckboxControl>);
    for (QLatin1StringView name : {"Radio"_L1, "AdaptiveRadio"_L1})
        table.add(name, createAdaptiveControl<createRadioControl, createCupertinoRadioControl>);
    for (QLatin1StringView name : {"Switch"_L1, "AdaptiveSwitch"_L1})
        table.add(name, createAdaptiveControl<createSwitchControl, createCupertinoSwitchControl>);
    for (QLatin1StringView name : {"Slider"_L1, "AdaptiveSlider"_L1})
        table.add(name, createAdaptiveControl<createSliderControl, createCupertinoSliderControl>);
    table.add("CupertinoCheckbox"_L1, createCupertinoCheckboxControl);
    table.add("CupertinoRadio"_L1, createCupertinoRadioControl);
    table.add("CupertinoSwitch"_L1, createCupertinoSwitchControl);
    table.add("CupertinoSlider"_L1, createCupertinoSliderControl);
    // These two names have a single view, with no iOS-style counterpart here.
    table.add("RadioGroup"_L1, createRadioGroupControl);
    table.add("RangeSlider"_L1, createRangeSliderControl);
}
