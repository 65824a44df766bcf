/*
 * Declares the factories that build the view for a ListView, GridView, ReorderableListView or
 * ReorderableDragHandle widget; each factory hands ownership of the new view to its caller.
 */
#pragma once

#include <memory>

class ControlView;
class ControlWidget;

std::unique_ptr<ControlView> createListViewControl(ControlWidget *widget);
std::unique_ptr<ControlView> createGridViewControl(ControlWidget *widget);
std::unique_ptr<ControlView> createReorderableListViewControl(ControlWidget *widget);
std::unique_ptr<ControlView> createReorderableDragHandleControl(ControlWidget *widget);
