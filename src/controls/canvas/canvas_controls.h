/*
 * Declares the factory function that builds the view for Canvas controls.
 */
#pragma once

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createCanvasControl(ControlWidget *widget);
