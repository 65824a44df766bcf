/*
 * Reads a menu style from a control's raw property value. The value must be a map; each key goes
 * through its own parser, and the results are collected into a MenuStyle. Most parsers take
 * per-widget-state values, and the color and shape parsers also receive the color scheme.
 * getMenuStyle only fetches the named property and hands it on.
 */
#include "props/menu_style.h"

#include "models/control.h"
#include "models/errors.h"
#include "props/mouse_cursor.h"

std::optional<MenuStyle> parseMenuStyle(const Value &value, const ColorScheme *scheme)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a menu style");
    // The default border color is worked out from the scheme once, before any entry is read, and
    // captured by the side lambda so it reaches parseBorderSide for every state's side.
    const QColor sideColor = defaultSideColor(scheme);
    MenuStyle s;
    s.backgroundColor = parseWidgetStateColor(m.value("bgcolor"), scheme);
    s.shadowColor = parseWidgetStateColor(m.value("shadow_color"), scheme);
    s.elevation = parseWidgetStateDouble(m.value("elevation"));
    s.padding = parseWidgetStatePadding(m.value("padding"));
    s.side = getWidgetStateProperty<BorderSide>(m.value("side"), [scheme, sideColor](const Value &v) {
        return parseBorderSide(v, scheme, sideColor);
    });
    s.shape = parseWidgetStateOutlinedBorder(m.value("shape"), scheme);
    s.mouseCursor = parseWidgetStateMouseCursor(m.value("mouse_cursor"));
    s.minimumSize = parseWidgetStateSize(m.value("min_size"));
    s.maximumSize = parseWidgetStateSize(m.value("max_size"));
    s.fixedSize = parseWidgetStateSize(m.value("fixed_size"));
    // Alignment and visual density hold one value for all states, unlike the state-keyed entries
    // above.
    s.alignment = parseAlignment(m.value("alignment"));
    s.visualDensity = parseVisualDensity(m.value("visual_density"));
    return s;
}

std::optional<MenuStyle> getMenuStyle(const Control &control, QByteArrayView name, const ColorScheme *scheme)
{
    return parseMenuStyle(control.get(name), scheme);
}
