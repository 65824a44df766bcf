#pragma once

// The composite style of menus and dropdowns; every entry optional, none with a fallback.

#include "props/button_style.h"

struct MenuStyle {
    StateValue<QColor> backgroundColor;
    StateValue<QColor> shadowColor;
    StateValue<double> elevation;
    StateValue<QMarginsF> padding;
    StateValue<BorderSide> side;
    StateValue<OutlinedBorder> shape;
    StateValue<Qt::CursorShape> mouseCursor;
    StateValue<QSizeF> minimumSize;
    StateValue<QSizeF> maximumSize;
    StateValue<QSizeF> fixedSize;
    std::optional<Alignment> alignment;
    std::optional<VisualDensity> visualDensity;

    bool operator==(const MenuStyle &) const = default;
};

// Null gives nothing; a value that is not a map raises TypeError.
std::optional<MenuStyle> parseMenuStyle(const Value &value, const ColorScheme *scheme);
std::optional<MenuStyle> getMenuStyle(const Control &control, QByteArrayView name, const ColorScheme *scheme);
