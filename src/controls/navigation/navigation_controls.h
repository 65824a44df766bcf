#pragma once

// Factories of the navigation family: the bars, the rail and the drawer that frame a view.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createAppBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createBottomAppBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createNavigationBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoNavigationBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createNavigationBarDestinationControl(ControlWidget *widget);
std::unique_ptr<ControlView> createNavigationRailControl(ControlWidget *widget);
std::unique_ptr<ControlView> createNavigationDrawerControl(ControlWidget *widget);
