#pragma once

// Factories of the page family: the page, its views, the pagelet and an embedded app.

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createPageControl(ControlWidget *widget);
std::unique_ptr<ControlView> createViewControl(ControlWidget *widget);
std::unique_ptr<ControlView> createPageletControl(ControlWidget *widget);
std::unique_ptr<ControlView> createVornAppControl(ControlWidget *widget);
