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

// A pressable TileSurface look under a "style" (a button style): its colors by state, the corner
// radius (negative: a stadium), and what the caller lays out (foreground and icon colors, icon
// size, padding, least height). styled() keeps what the style leaves out.
struct StyledLook {
    QColor foreground, icon;
    QColor tile = Qt::transparent, hover, focus, splash;
    qreal radius = 0;
    qreal iconSize = 24;
    QMarginsF padding;
    qreal minHeight = 0;
};
StyledLook styled(StyledLook look, const std::optional<ButtonStyle> &style, bool enabled);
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
