/*
 * Declares one factory per dialog control. Each builds a view for the widget it is given and
 * returns it as an owned ControlView; the dialogs family registers them under their type names.
 */
#pragma once

#include <memory>

class ControlView;
class ControlWidget;

/* The caller owns the returned view, and each factory returns a new one per call. */
std::unique_ptr<ControlView> createAlertDialogControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoAlertDialogControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoDialogActionControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoActionSheetActionControl(ControlWidget *widget);
std::unique_ptr<ControlView> createSnackBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createBannerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createBottomSheetControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoBottomSheetControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoActionSheetControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDatePickerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createDateRangePickerControl(ControlWidget *widget);
std::unique_ptr<ControlView> createTimePickerControl(ControlWidget *widget);
