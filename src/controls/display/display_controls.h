/*
 * Declares one factory per display control; each builds a view for the given widget, and the
 * caller owns the returned view.
 */
#pragma once

// Factories of the display family: texts, icons, images, progress indicators.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createTextControl(ControlWidget *widget);
std::unique_ptr<ControlView> createIconControl(ControlWidget *widget);
std::unique_ptr<ControlView> createImageControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCircleAvatarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createProgressBarControl(ControlWidget *widget);
std::unique_ptr<ControlView> createProgressRingControl(ControlWidget *widget);
std::unique_ptr<ControlView> createCupertinoActivityIndicatorControl(ControlWidget *widget);
std::unique_ptr<ControlView> createShimmerControl(ControlWidget *widget);
