#pragma once

// What the views of the menus family share: a color at a fraction of its opacity, the iOS-style
// system colors by name, and a filter of one window's key events.

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QQuickWindow;

namespace menus {

QColor faded(QColor color, qreal opacity);
// An iOS-style system color ("tertiarysystemfill", "separator", "systemred"...) in the brightness.
QColor systemColor(const char *name, bool dark);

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
