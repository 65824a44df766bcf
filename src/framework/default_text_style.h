#pragma once

// The text style that Text controls below a widget start from, before their own (an app bar's
// "toolbar_text_style" for the texts of its leading element and actions). A view sets it for
// its own widget; a text takes the one of the nearest widget above it that set one. Its color
// gives way to a content color set between the two (a button's label color). Pages that set
// none pay nothing.

#include "props/text_style.h"

#include <optional>

class ControlWidget;

// Sets or clears (none) the style for the widget's descendants; those already shown rebuild
// when it changed. Call it in build() before building the children.
void setDefaultTextStyle(ControlWidget *owner, std::optional<TextStyle> style);
// Forgets the widget's style without rebuilding anything (its view goes away).
void dropDefaultTextStyle(const ControlWidget *owner);
// The style in force for a text at the widget, if any.
std::optional<TextStyle> defaultTextStyle(const ControlWidget *widget);
