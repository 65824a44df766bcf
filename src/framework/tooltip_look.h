#pragma once

// The properties of the ToolTipArea look for a "tooltip" value (a text, or a map with "message"
// and the bubble's parts) of control: empty when there is nothing to show.

#include <QVariantMap>

class Control;
class Value;
struct UiTheme;

QVariantMap tooltipLook(const Value &tooltip, const Control &control, const UiTheme &theme);
