#include "controls/navigation/navigation_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(navigation)
{
    // One view draws both app bars: the iOS-style bar for its own type and on iOS-style pages.
    table.add("AppBar"_L1, createAppBarControl);
    table.add("CupertinoAppBar"_L1, createAppBarControl);
    table.add("BottomAppBar"_L1, createBottomAppBarControl);
    table.add("NavigationBar"_L1, createNavigationBarControl);
    table.add("CupertinoNavigationBar"_L1, createCupertinoNavigationBarControl);
    table.add("NavigationBarDestination"_L1, createNavigationBarDestinationControl);
    table.add("NavigationRail"_L1, createNavigationRailControl);
    table.add("NavigationDrawer"_L1, createNavigationDrawerControl);
}
