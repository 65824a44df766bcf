/*
 * Registers the dialogs family's type names, each mapped to a factory that builds its view. The
 * adaptive entries pick their Material or Cupertino factory through createAdaptiveControl; every
 * other name maps straight to a single factory.
 */
#include "controls/dialogs/dialogs_controls.h"
#include "extensions/control_families.h"
#include "framework/adaptive.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(dialogs)
{
    // Both names choose by the adaptive rule (the iOS-style alert on iOS and macOS pages).
    table.add("AlertDialog"_L1, createAdaptiveControl<createAlertDialogControl, createCupertinoAlertDialogControl>);
    // Same pair as "AlertDialog", so either name opens the same view on every platform.
    table.add("AdaptiveAlertDialog"_L1,
              createAdaptiveControl<createAlertDialogControl, createCupertinoAlertDialogControl>);
    // Unlike the two names above, this one builds the iOS-style alert on every platform.
    table.add("CupertinoAlertDialog"_L1, createCupertinoAlertDialogControl);
    table.add("CupertinoDialogAction"_L1, createCupertinoDialogActionControl);
    table.add("CupertinoActionSheetAction"_L1, createCupertinoActionSheetActionControl);
    table.add("SnackBar"_L1, createSnackBarControl);
    table.add("Banner"_L1, createBannerControl);
    table.add("BottomSheet"_L1, createBottomSheetControl);
    table.add("CupertinoBottomSheet"_L1, createCupertinoBottomSheetControl);
    table.add("CupertinoActionSheet"_L1, createCupertinoActionSheetControl);
    table.add("DatePicker"_L1, createDatePickerControl);
    table.add("DateRangePicker"_L1, createDateRangePickerControl);
    table.add("TimePicker"_L1, createTimePickerControl);
}
