/*
 * Implements what the menus views share for building and applying an entry's look, along with a
 * few color and event utilities. The usual path has three steps. It starts from menuEntry() or a
 * hand-built StyledLook. styled() then folds in an optional ButtonStyle, resolved with the entry's
 * base states. applySurface() finally pushes the result onto a pressable item as named properties.
 * Because the base states are added to every state lookup, a disabled or selected entry picks the
 * style's values for those states.
 */
#include "controls/menus/menus_support.h"

#include "props/colors.h"

#include <QCursor>
#include <QQuickItem>
#include <QQuickWindow>

namespace menus {

// Multiplies the existing alpha instead of replacing it: a color at alpha 0.5 faded by 0.38 ends
// at 0.19, and an opaque one ends at 0.38.
QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

WidgetStates entryStates(bool enabled, bool selected)
{
    WidgetStates states;
    if (!enabled)
        states |= WidgetState::Disabled;
    if (selected)
        states |= WidgetState::Selected;
    return states;
}

StyledLook menuEntry(const ColorScheme &s, const TextStyle &label, bool enabled)
{
    StyledLook look;
    look.foreground = enabled ? s.onSurface : faded(s.onSurface, 0.38);
    look.icon = enabled ? s.onSurfaceVariant : faded(s.onSurface, 0.38);
    look.hover = faded(s.onSurface, 0.08);
    look.focus = look.splash = faded(s.onSurface, 0.10);
    look.padding = QMarginsF(12, 0, 12, 0);
    look.minHeight = 48;
    look.label = label;
    return look;
}

StyledLook styled(StyledLook look, const std::optional<ButtonStyle> &style, WidgetStates base)
{
    // The label color is set here and again at the end, so the early return for a missing style
    // still gives a label in the foreground color.
    look.label.color = look.foreground;
    if (!style)
        return look;
    // Resolves a state value with the entry's base states added to the requested state; an absent
    // value returns the fallback unchanged.
    auto pick = [&]<typename T>(const StateValue<T> &entry, WidgetStates states, T fallback) {
        return entry ? entry->resolve(states | base, fallback) : fallback;
    };
    if (style->foregroundColor) {
        look.foreground = pick(style->foregroundColor, {}, look.foreground);
        look.icon = look.foreground; // icons follow the foreground unless the style names their color
    }
    look.icon = pick(style->iconColor, {}, look.icon);
    look.iconSize = pick(style->iconSize, {}, look.iconSize);
    look.tile = pick(style->backgroundColor, {}, look.tile);
    // A per-state tile is kept only when it differs from the resting tile. For example, a
    // background that is red at rest and on hover but blue when pressed fills only pressTile.
    auto tileIn = [&](WidgetState state) -> std::optional<QColor> {
        const QColor c = pick(style->backgroundColor, state, look.tile);
        return c != look.tile ? std::optional(c) : std::nullopt;
    };
    look.hoverTile = tileIn(WidgetState::Hovered);
    look.focusTile = tileIn(WidgetState::Focused);
    look.pressTile = tileIn(WidgetState::Pressed);
    look.hover = pick(style->overlayColor, WidgetState::Hovered, look.hover);
    look.focus = pick(style->overlayColor, WidgetState::Focused, look.focus);
    look.splash = pick(style->overlayColor, WidgetState::Pressed, look.splash);
    look.padding = pick(style->padding, {}, look.padding);
    if (style->minimumSize)
        look.minHeight = pick(style->minimumSize, {}, QSizeF(0, look.minHeight)).height();
    if (style->shape) {
        // Stadium and circle shapes become radius -1; any other shape keeps only its top-left
        // corner radius.
        if (const auto shape = style->shape->resolve(base))
            look.radius = shape->kind == ShapeKind::Stadium || shape->kind == ShapeKind::Circle ? -1 : shape->radius.topLeft;
    }
    if (style->side) {
        const BorderSide side = style->side->resolve(base, BorderSide::none());
        look.border = side.isNone() ? QColor(Qt::transparent) : side.color;
        look.borderWidth = side.isNone() ? 0 : side.width;
    }
    if (style->mouseCursor)
        look.cursor = style->mouseCursor->resolve(base);
    if (style->textStyle)
        if (const auto text = style->textStyle->resolve(base))
            look.label = look.label.merge(*text);
    // Reassigned after the merge, so a color named in the style's textStyle is always replaced by
    // the resolved foreground.
    look.label.color = look.foreground;
    return look;
}

void applySurface(QQuickItem *surface, const StyledLook &look)
{
    // Missing hover and focus tiles are sent as invalid QVariants, while a missing pressed tile
    // becomes transparent.
    surface->setProperty("tileColor", look.tile);
    surface->setProperty("hoveredTileColor", look.hoverTile ? QVariant(*look.hoverTile) : QVariant());
    surface->setProperty("focusedTileColor", look.focusTile ? QVariant(*look.focusTile) : QVariant());
    surface->setProperty("pressedColor", look.pressTile.value_or(QColor(Qt::transparent)));
    surface->setProperty("hoverColor", look.hover);
    surface->setProperty("focusColor", look.focus);
    surface->setProperty("splashColor", look.splash);
    surface->setProperty("radius", look.radius);
    surface->setProperty("borderColor", look.border);
    surface->setProperty("borderWidth", look.borderWidth);
    if (look.cursor)
        surface->setCursor(QCursor(*look.cursor));
    else
        surface->unsetCursor();
}

QColor systemColor(const char *name, bool dark)
{
    const auto c = cupertinoColor(QString::fromLatin1(name));
    return c ? (dark ? c->dark : c->light) : QColor(Qt::gray);
}

void WindowKeyFilter::watch(QQuickWindow *window)
{
    // Watching the same window again does nothing, so repeated calls never stack filters. The old
    // window, held by a QPointer so a destroyed one is skipped, loses the filter before the new
    // one gets it. Passing null only detaches.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

} // namespace menus
