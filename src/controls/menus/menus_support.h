#pragma once

// What the views of the menus family share: a color at a fraction of its opacity, the iOS-style
// system colors by name, and a filter of one window's key events.

#include "props/button_style.h"

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QPointer>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace menus {

QColor faded(QColor color, qreal opacity);
// An iOS-style system color ("tertiarysystemfill", "separator", "systemred"...) in the brightness.
QColor systemColor(const char *name, bool dark);

// A pressable TileSurface look under a "style" (a button style), resolved in the entry's states
// (disabled, selected): its colors by interaction state, the border side, the corner radius
// (negative: a stadium), the cursor, and what the caller lays out (foreground and icon colors,
// icon size, the label's text style in the foreground color, padding, least height). styled()
// keeps what the style leaves out.
struct StyledLook {
    QColor foreground, icon;
    QColor tile = Qt::transparent, hover, focus, splash;
    // The tile while hovered, focused or pressed, where the style gives it a color of its own.
    std::optional<QColor> hoverTile, focusTile, pressTile;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    qreal radius = 0;
    qreal iconSize = 24;
    QMarginsF padding;
    qreal minHeight = 0;
    TextStyle label;
    std::optional<Qt::CursorShape> cursor;
};
// The states of a menu entry: disabled unless enabled, selected when selected.
WidgetStates entryStates(bool enabled, bool selected = false);
StyledLook styled(StyledLook look, const std::optional<ButtonStyle> &style, WidgetStates states);
// A menu entry (an item of a menu or a bar, a dropdown option) before its style: the menu's
// colors and the label large text, 12 on either side, 48 high.
StyledLook menuEntry(const ColorScheme &scheme, const TextStyle &label, bool enabled);
void applySurface(QQuickItem *surface, const StyledLook &look);

// Hears the events of one window before its items do (moved along with watch() when the view's
// window changes); onEvent returns true to take an event.
class WindowKeyFilter : public QObject {
public:
    ~WindowKeyFilter() override { watch(nullptr); }
    std::function<bool(QEvent *)> onEvent;
    void watch(QQuickWindow *window);

protected:
    bool eventFilter(QObject *, QEvent *event) override { return onEvent && onEvent(event); }

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace menus
