#pragma once

// The composite "style" of buttons, the placement of the floating action button and the size
// of iOS-style buttons.
//
// Most entries may differ per interaction state; an entry the map does not give is left unset,
// except those with a fallback from the calling control, which then apply in every state.

#include "models/value.h"
#include "props/borders.h"
#include "props/color_scheme.h"
#include "props/geometry.h"
#include "props/text_style.h"
#include "props/theme_types.h"
#include "props/widget_state.h"

#include <QColor>
#include <QMarginsF>
#include <QSizeF>

#include <optional>

class Control;

template <typename T>
using StateValue = std::optional<WidgetStateFromJSON<T>>;

struct ButtonStyle {
    StateValue<QColor> foregroundColor;
    StateValue<QColor> backgroundColor;
    StateValue<QColor> overlayColor;
    StateValue<QColor> shadowColor;
    StateValue<QColor> iconColor;
    StateValue<double> elevation;
    StateValue<QMarginsF> padding;
    StateValue<BorderSide> side;
    StateValue<OutlinedBorder> shape;
    StateValue<TextStyle> textStyle; // resolved styles do not inherit
    StateValue<double> iconSize;
    StateValue<Qt::CursorShape> mouseCursor;
    StateValue<QSizeF> fixedSize;
    StateValue<QSizeF> minimumSize;
    StateValue<QSizeF> maximumSize;
    std::optional<Alignment> alignment;
    std::optional<VisualDensity> visualDensity;
    std::optional<Duration> animationDuration;
    std::optional<bool> enableFeedback;

    bool operator==(const ButtonStyle &) const = default;
};

// What the calling control uses where the style map says nothing.
struct ButtonStyleDefaults {
    std::optional<QColor> foregroundColor;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> overlayColor;
    std::optional<QColor> shadowColor;
    std::optional<double> elevation;
    std::optional<QMarginsF> padding;
    std::optional<BorderSide> borderSide;
    std::optional<OutlinedBorder> shape;
};

// Null gives nothing; a value that is not a map raises TypeError.
std::optional<ButtonStyle> parseButtonStyle(const Value &value, const ColorScheme *scheme,
                                            const ButtonStyleDefaults &defaults = {});
std::optional<ButtonStyle> getButtonStyle(const Control &control, const ColorScheme *scheme,
                                          const ButtonStyleDefaults &defaults = {}); // "style"

// The side color a style's border sides take when their map gives none: the scheme's outline
// (which itself falls back to the on-surface color), black without a scheme.
QColor defaultSideColor(const ColorScheme *scheme);

// Where the floating action button sits on the page frame.
struct CustomFloatingActionButtonLocation {
    double dx = 0;
    double dy = 0;
    // The button's top-left corner inside a frame of the given size: dx from the right edge, dy
    // from the bottom edge.
    QPointF topLeftIn(const QSizeF &frame) const { return {frame.width() - dx, frame.height() - dy}; }
    QString toString() const;
    bool operator==(const CustomFloatingActionButtonLocation &) const = default;
};
size_t qHash(const CustomFloatingActionButtonLocation &location, size_t seed = 0);

enum class FloatingActionButtonPlacement {
    CenterDocked, CenterFloat, CenterTop, EndContained, EndDocked, EndFloat, EndTop, MiniCenterDocked,
    MiniCenterFloat, MiniCenterTop, MiniEndFloat, MiniEndTop, MiniStartDocked, MiniStartFloat, MiniStartTop,
    StartDocked, StartFloat, StartTop, Custom
};

struct FloatingActionButtonLocation {
    FloatingActionButtonPlacement placement = FloatingActionButtonPlacement::EndFloat;
    CustomFloatingActionButtonLocation custom; // for Custom
    bool operator==(const FloatingActionButtonLocation &) const = default;
};
// An offset (map or two-element list) gives a custom placement; null and unknown names end-float.
FloatingActionButtonLocation parseFloatingActionButtonLocation(const Value &value);
FloatingActionButtonLocation getFloatingActionButtonLocation(const Control &control);

CupertinoButtonSize getCupertinoButtonSize(const Control &control); // "size", large by default
