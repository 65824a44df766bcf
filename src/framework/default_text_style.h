#pragma once

// The text style that Text controls at and below a widget start from, before their own (an app
// bar's "toolbar_text_style" for the texts of its leading element and actions, its title style
// for a title given as a control). A text takes the one of the nearest widget (itself or above)
// that has one. Its color
// gives way to a content color set between the two (a button's label color). Pages that set
// none pay nothing.

#include "props/text_style.h"

#include <optional>

class ControlWidget;

// Sets or clears (none) the style for the widget and its descendants; those already shown
// rebuild when it changed. Call it in build() before building the children, or on a child
// widget just built (a title given as a control takes the title style).
void setDefaultTextStyle(ControlWidget *owner, std::optional<TextStyle> style);
// Forgets the widget's style without rebuilding anything (its view goes away).
void dropDefaultTextStyle(const ControlWidget *owner);
// The style in force for a text at the widget, if any.
std::optional<TextStyle> defaultTextStyle(const ControlWidget *widget);
