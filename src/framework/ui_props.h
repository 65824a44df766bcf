#pragma once

// The few property readers the first views need, kept here until the shared grammars of the
// props layer cover them (then these forward to those). Every reader returns its default for
// a value it does not understand; none throws.

#include "layout/flex_layout.h"
#include "models/value.h"
#include "props/color_scheme.h"

#include <QColor>
#include <QEasingCurve>
#include <QMarginsF>

#include <optional>

class Control;

namespace ui {

std::optional<QColor> color(const Value &value, const ColorScheme *scheme);
QMarginsF insets(const Value &value, const QMarginsF &def = {});
std::optional<LayoutAlignment> alignment(const Value &value);
std::optional<qreal> number(const Value &value);
// A uniform corner radius (the largest corner when they differ).
qreal borderRadius(const Value &value);
MainAxisAlignment mainAxisAlignment(const Value &value, MainAxisAlignment def);
CrossAxisAlignment crossAxisAlignment(const Value &value, CrossAxisAlignment def);

struct Animation {
    int durationMs = 0;
    QEasingCurve curve{QEasingCurve::Linear};
};
// true: one second linear; an integer: that many ms; a map: "duration" and "curve".
std::optional<Animation> animation(const Value &value);
QEasingCurve curve(const Value &value);
int durationMs(const Value &value, int def);

// The tap step of controls with a "url": hands the address to the shared opener, not waiting.
// An address that does not parse is only logged, so the tap's own event still goes out; a map
// whose "url" is not a text raises TypeError before anything opens.
void openTapUrl(const Control &control);

} // namespace ui
