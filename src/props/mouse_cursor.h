#pragma once

// Mouse cursors by name ("click", "resizeUpDown", ...), as Qt cursor shapes. Names without a Qt
// shape of their own map to the closest one.

#include "models/value.h"
#include "props/widget_state.h"

#include <Qt>

#include <optional>

class Control;

// The lower-cased name in the cursor table; unknown or absent names give nothing (the control's
// own cursor applies).
std::optional<Qt::CursorShape> parseMouseCursor(const Value &value);
std::optional<WidgetStateFromJSON<Qt::CursorShape>> parseWidgetStateMouseCursor(const Value &value);

std::optional<Qt::CursorShape> getMouseCursor(const Control &control); // "mouse_cursor"
std::optional<WidgetStateFromJSON<Qt::CursorShape>> getWidgetStateMouseCursor(const Control &control);
