/*
 * Builds the two static type tables the core extension answers from. Each starts as a hard-coded
 * catalogue of name and implementation rows with empty factories; on first access the generated
 * registration function runs over it, and each add() fills the factory of the row whose name
 * matches exactly, recording unmatched names as strays. createWidget and createService scan these
 * tables linearly and return null both for an unlisted name and for a listed name without a
 * factory. The control table is const once built; the service table stays writable for
 * setServiceFactory.
 */
#include "extensions/vorn_core_extension.h"

#include "extensions/control_families.h"
#include "extensions/vorn_service.h"
#include "framework/control_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A function-local static shared by both tables, so it exists before either table is built and
// collects strays from both.
QStringList &strays()
{
    // Names are appended in registration order and never cleared; an unlisted name added twice
    // appears twice.
    static QStringList names;
    return names;
}

// The name column is what createService compares with a control's type; factories start empty and
// are filled by the service units or setServiceFactory.
QList<VornCoreExtension::ServiceType> serviceCatalogue()
{
    return {
        {"BrowserContextMenu"_L1, "BrowserContextMenuService"_L1, {}},
        {"Accelerometer"_L1, "AccelerometerService"_L1, {}},
        {"Barometer"_L1, "BarometerService"_L1, {}},
        {"Battery"_L1, "BatteryService"_L1, {}},
        {"Clipboard"_L1, "ClipboardService"_L1, {}},
        {"Connectivity"_L1, "ConnectivityService"_L1, {}},
        {"Share"_L1, "ShareService"_L1, {}},
        {"FilePicker"_L1, "FilePickerService"_L1, {}},
        {"HapticFeedback"_L1, "HapticFeedbackService"_L1, {}},
        {"Gyroscope"_L1, "GyroscopeService"_L1, {}},
        {"ShakeDetector"_L1, "ShakeDetectorService"_L1, {}},
        {"SharedPreferences"_L1, "SharedPreferencesService"_L1, {}},
        {"SemanticsService"_L1, "SemanticsServiceControl"_L1, {}},
        {"Magnetometer"_L1, "MagnetometerService"_L1, {}},
        {"ScreenBrightness"_L1, "ScreenBrightnessService"_L1, {}},
        {"StoragePaths"_L1, "StoragePaths"_L1, {}},
        {"Window"_L1, "WindowService"_L1, {}},
        {"Tester"_L1, "TesterService"_L1, {}},
        {"UserAccelerometer"_L1, "UserAccelerometerService"_L1, {}},
        {"UrlLauncher"_L1, "UrlLauncherService"_L1, {}},
        {"Wakelock"_L1, "WakelockService"_L1, {}},
    };
}

QList<VornCoreExtension::ServiceType> &mutableServiceTypes()
{
    // Built once, on the first call; the service units run inside this initialiser, so a unit that
    // called serviceTypes() would re-enter a static initialisation still in progress.
    static QList<VornCoreExtension::ServiceType> table = [] {
        QList<VornCoreExtension::ServiceType> rows = serviceCatalogue();
        ServiceTable units(rows);
        // When two units add the same listed name, the later call replaces the earlier factory.
        registerServices(units);
        return rows;
    }();
    return table;
}

// Every control type name in its wire order, with the class that draws it.
QList<VornCoreExtension::ControlType> controlCatalogue()
{
    // Several names share one implementation, for example Button, FilledButton and TextButton all
    // map to AdaptiveButtonControl; rows are matched by name, so each of those names needs its own
    // add() to get a factory.
    return {
        {"AdaptiveAlertDialog"_L1, "AdaptiveAlertDialogControl"_L1, {}},
        {"AdaptiveButton"_L1, "AdaptiveButtonControl"_L1, {}},
        {"FilledButton"_L1, "AdaptiveButtonControl"_L1, {}},
        {"FilledTonalButton"_L1, "AdaptiveButtonControl"_L1, {}},
        {"OutlinedButton"_L1, "AdaptiveButtonControl"_L1, {}},
        {"TextButton"_L1, "AdaptiveButtonControl"_L1, {}},
        {"AdaptiveCheckbox"_L1, "AdaptiveCheckboxControl"_L1, {}},
        {"AdaptiveRadio"_L1, "AdaptiveRadioControl"_L1, {}},
        {"AdaptiveSlider"_L1, "AdaptiveSliderControl"_L1, {}},
        {"AdaptiveSwitch"_L1, "AdaptiveSwitchControl"_L1, {}},
        {"AdaptiveTextField"_L1, "AdaptiveTextFieldControl"_L1, {}},
        {"AlertDialog"_L1, "AdaptiveAlertDialogControl"_L1, {}},
        {"AnimatedSwitcher"_L1, "AnimatedSwitcherControl"_L1, {}},
        {"AppBar"_L1, "AppBarControl"_L1, {}},
        {"AutoComplete"_L1, "AutoCompleteControl"_L1, {}},
        {"AutofillGroup"_L1, "AutofillGroupControl"_L1, {}},
        {"Banner"_L1, "BannerControl"_L1, {}},
        {"BottomAppBar"_L1, "BottomAppBarControl"_L1, {}},
        {"BottomSheet"_L1, "BottomSheetControl"_L1, {}},
        {"Button"_L1, "AdaptiveButtonControl"_L1, {}},
        {"Canvas"_L1, "CanvasControl"_L1, {}},
        {"Card"_L1, "CardControl"_L1, {}},
        {"Checkbox"_L1, "AdaptiveCheckboxControl"_L1, {}},
        {"Chip"_L1, "ChipControl"_L1, {}},
        {"CircleAvatar"_L1, "CircleAvatarControl"_L1, {}},
        {"Column"_L1, "ColumnControl"_L1, {}},
        {"Container"_L1, "ContainerControl"_L1, {}},
        {"ContextMenu"_L1, "ContextMenuControl"_L1, {}},
        {"CupertinoActionSheet"_L1, "CupertinoActionSheetControl"_L1, {}},
        {"CupertinoActionSheetAction"_L1, "CupertinoActionSheetActionControl"_L1, {}},
        {"CupertinoActivityIndicator"_L1, "CupertinoActivityIndicatorControl"_L1, {}},
        {"CupertinoAlertDialog"_L1, "CupertinoAlertDialogControl"_L1, {}},
        {"CupertinoAppBar"_L1, "CupertinoAppBarControl"_L1, {}},
        {"CupertinoBottomSheet"_L1, "CupertinoBottomSheetControl"_L1, {}},
        {"CupertinoButton"_L1, "CupertinoButtonControl"_L1, {}},
        {"CupertinoFilledButton"_L1, "CupertinoButtonControl"_L1, {}},
        {"CupertinoTintedButton"_L1, "CupertinoButtonControl"_L1, {}},
        {"CupertinoCheckbox"_L1, "CupertinoCheckboxControl"_L1, {}},
        {"CupertinoContextMenu"_L1, "CupertinoContextMenuControl"_L1, {}},
        {"CupertinoContextMenuAction"_L1, "CupertinoContextMenuActionControl"_L1, {}},
        {"CupertinoDatePicker"_L1, "CupertinoDatePickerControl"_L1, {}},
        {"CupertinoDialogAction"_L1, "CupertinoDialogActionControl"_L1, {}},
        {"CupertinoListTile"_L1, "CupertinoListTileControl"_L1, {}},
        {"CupertinoNavigationBar"_L1, "CupertinoNavigationBarControl"_L1, {}},
        {"CupertinoPicker"_L1, "CupertinoPickerControl"_L1, {}},
        {"CupertinoRadio"_L1, "CupertinoRadioControl"_L1, {}},
        {"CupertinoSegmentedButton"_L1, "CupertinoSegmentedButtonControl"_L1, {}},
        {"CupertinoSlider"_L1, "CupertinoSliderControl"_L1, {}},
        {"CupertinoSlidingSegmentedButton"_L1, "CupertinoSlidingSegmentedButtonControl"_L1, {}},
        {"CupertinoSwitch"_L1, "CupertinoSwitchControl"_L1, {}},
        {"CupertinoTextField"_L1, "CupertinoTextFieldControl"_L1, {}},
        {"CupertinoTimerPicker"_L1, "CupertinoTimerPickerControl"_L1, {}},
        {"DataTable"_L1, "DataTableControl"_L1, {}},
        {"DatePicker"_L1, "DatePickerControl"_L1, {}},
        {"DateRangePicker"_L1, "DateRangePickerControl"_L1, {}},
        {"Dismissible"_L1, "DismissibleControl"_L1, {}},
        {"Divider"_L1, "DividerControl"_L1, {}},
        {"DragTarget"_L1, "DragTargetControl"_L1, {}},
        {"Draggable"_L1, "DraggableControl"_L1, {}},
        {"Dropdown"_L1, "DropdownControl"_L1, {}},
        {"DropdownM2"_L1, "DropdownM2Control"_L1, {}},
        {"ExpansionPanelList"_L1, "ExpansionPanelListControl"_L1, {}},
        {"ExpansionTile"_L1, "ExpansionTileControl"_L1, {}},
        {"VornApp"_L1, "VornAppControl"_L1, {}},
        {"FloatingActionButton"_L1, "FloatingActionButtonControl"_L1, {}},
        {"GestureDetector"_L1, "GestureDetectorControl"_L1, {}},
        {"GridView"_L1, "GridViewControl"_L1, {}},
        {"Icon"_L1, "IconControl"_L1, {}},
        {"IconButton"_L1, "IconButtonControl"_L1, {}},
        {"FilledIconButton"_L1, "IconButtonControl"_L1, {}},
        {"FilledTonalIconButton"_L1, "IconButtonControl"_L1, {}},
        {"OutlinedIconButton"_L1, "IconButtonControl"_L1, {}},
        {"Image"_L1, "ImageControl"_L1, {}},
        {"InteractiveViewer"_L1, "InteractiveViewerControl"_L1, {}},
        {"KeyboardListener"_L1, "KeyboardListenerControl"_L1, {}},
        {"ListTile"_L1, "ListTileControl"_L1, {}},
        {"ListView"_L1, "ListViewControl"_L1, {}},
        {"Markdown"_L1, "MarkdownControl"_L1, {}},
        {"MenuBar"_L1, "MenuBarControl"_L1, {}},
        {"MenuItemButton"_L1, "MenuItemButtonControl"_L1, {}},
        {"MergeSemantics"_L1, "MergeSemanticsControl"_L1, {}},
        {"NavigationBar"_L1, "NavigationBarControl"_L1, {}},
        {"NavigationBarDestination"_L1, "NavigationBarDestinationControl"_L1, {}},
        {"NavigationDrawer"_L1, "NavigationDrawerControl"_L1, {}},
        {"NavigationRail"_L1, "NavigationRailControl"_L1, {}},
        {"Page"_L1, "PageControl"_L1, {}},
        {"Pagelet"_L1, "PageletControl"_L1, {}},
        {"Placeholder"_L1, "PlaceholderControl"_L1, {}},
        {"PopupMenuButton"_L1, "PopupMenuButtonControl"_L1, {}},
        {"ProgressBar"_L1, "ProgressBarControl"_L1, {}},
        {"ProgressRing"_L1, "ProgressRingControl"_L1, {}},
        {"Radio"_L1, "AdaptiveRadioControl"_L1, {}},
        {"RadioGroup"_L1, "RadioGroupControl"_L1, {}},
        {"RangeSlider"_L1, "RangeSliderControl"_L1, {}},
        {"ReorderableDragHandle"_L1, "ReorderableDragHandleControl"_L1, {}},
        {"ReorderableListView"_L1, "ReorderableListViewControl"_L1, {}},
        {"ResponsiveRow"_L1, "ResponsiveRowControl"_L1, {}},
        {"Row"_L1, "RowControl"_L1, {}},
        {"SafeArea"_L1, "SafeAreaControl"_L1, {}},
        {"Screenshot"_L1, "ScreenshotControl"_L1, {}},
        {"SearchBar"_L1, "SearchBarControl"_L1, {}},
        {"SegmentedButton"_L1, "SegmentedButtonControl"_L1, {}},
        {"SelectionArea"_L1, "SelectionAreaControl"_L1, {}},
        {"Semantics"_L1, "SemanticsControl"_L1, {}},
        {"ShaderMask"_L1, "ShaderMaskControl"_L1, {}},
        {"Shimmer"_L1, "ShimmerControl"_L1, {}},
        {"Slider"_L1, "AdaptiveSliderControl"_L1, {}},
        {"SnackBar"_L1, "SnackBarControl"_L1, {}},
        {"Stack"_L1, "StackControl"_L1, {}},
        {"SubmenuButton"_L1, "SubmenuButtonControl"_L1, {}},
        {"Switch"_L1, "AdaptiveSwitchControl"_L1, {}},
        {"Tab"_L1, "TabControl"_L1, {}},
        {"TabBar"_L1, "TabBarControl"_L1, {}},
        {"TabBarView"_L1, "TabBarViewControl"_L1, {}},
        {"Tabs"_L1, "TabsControl"_L1, {}},
        {"Text"_L1, "TextControl"_L1, {}},
        {"TextField"_L1, "AdaptiveTextFieldControl"_L1, {}},
        {"TimePicker"_L1, "TimePickerControl"_L1, {}},
        {"TransparentPointer"_L1, "TransparentPointerControl"_L1, {}},
        {"VerticalDivider"_L1, "VerticalDividerControl"_L1, {}},
        {"View"_L1, "ViewControl"_L1, {}},
        {"WindowDragArea"_L1, "WindowDragAreaControl"_L1, {}},
    };
}

// Only the first row with an equal name receives the factory; the comparison is exact and
// case-sensitive.
template <typename Row, typename Factory>
void installFactory(QList<Row> &rows, QLatin1StringView name, Factory factory)
{
    for (Row &row : rows) {
        if (row.name == name) {
            row.factory = std::move(factory);
            return;
        }
    }
    // No row matched: the factory is dropped and only the name is kept for strayRegistrations().
    strays().append(name);
}

} // namespace

// Controls and services both go through installFactory, so they follow the same first-match and
// stray rules.
void ControlFamilyTable::add(QLatin1StringView typeName, VornCoreExtension::WidgetFactory factory)
{
    installFactory(m_rows, typeName, std::move(factory));
}

void ServiceTable::add(QLatin1StringView typeName, VornCoreExtension::ServiceFactory factory)
{
    installFactory(m_rows, typeName, std::move(factory));
}

const QList<VornCoreExtension::ControlType> &VornCoreExtension::controlTypes()
{
    // Built once like the service table but held const, so control rows cannot change after
    // registration and there is no control counterpart to setServiceFactory.
    static const QList<ControlType> table = [] {
        QList<ControlType> rows = controlCatalogue();
        ControlFamilyTable families(rows);
        // If registration throws, the static stays uninitialised and the next call to
        // controlTypes() runs the whole build again.
        registerControlFamilies(families);
        return rows;
    }();
    return table;
}

QStringList VornCoreExtension::strayRegistrations()
{
    // Both tables are forced to exist first, because strays are recorded only while they are being
    // built.
    controlTypes();
    serviceTypes();
    return strays();
}

// Returns the same static that setServiceFactory mutates, so a held reference sees later factory
// changes.
const QList<VornCoreExtension::ServiceType> &VornCoreExtension::serviceTypes() { return mutableServiceTypes(); }

// Replaces the factory of an already listed name, including one a service unit installed; an
// unlisted name is neither added nor recorded as a stray, the call just returns false.
bool VornCoreExtension::setServiceFactory(QLatin1StringView name, ServiceFactory factory)
{
    for (ServiceType &type : mutableServiceTypes()) {
        if (type.name == name) {
            type.factory = std::move(factory);
            return true;
        }
    }
    return false;
}

// The key is ignored; lookup goes by the control's type string alone.
std::unique_ptr<ControlView> VornCoreExtension::createWidget(const std::optional<ControlKey> &, ControlWidget *widget)
{
    const QString &type = widget->control()->type();
    for (const ControlType &entry : controlTypes()) {
        // The first row with an equal name decides, so a listed type without a factory yields null
        // exactly as an unlisted one does.
        if (entry.name == type)
            return entry.factory ? entry.factory(widget) : nullptr;
    }
    return nullptr;
}

// A null result lets ServiceBinding ask the next extension; null from all of them makes it throw
// "Unknown service".
std::unique_ptr<VornService> VornCoreExtension::createService(const ControlPtr &control)
{
    for (const ServiceType &entry : serviceTypes()) {
        if (entry.name == control->type())
            return entry.factory ? entry.factory(control) : nullptr;
    }
    return nullptr;
}

// Uses neither table; icon codes go straight to builtinIconGlyph.
std::optional<IconGlyph> VornCoreExtension::createIconData(qint64 code) { return builtinIconGlyph(code); }
