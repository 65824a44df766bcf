#include "window/quick_window_manager.h"

#include <QQuickWindow>

std::optional<WindowState> QuickWindowManager::state() const
{
    if (!m_window)
        return std::nullopt;
    const QQuickWindow &w = *m_window;
    const Qt::WindowStates states = w.windowStates();
    const Qt::WindowFlags flags = w.flags();
    WindowState s;
    s.maximized = states.testFlag(Qt::WindowMaximized);
    s.minimized = states.testFlag(Qt::WindowMinimized);
    s.fullScreen = states.testFlag(Qt::WindowFullScreen);
    s.alwaysOnTop = flags.testFlag(Qt::WindowStaysOnTopHint);
    s.focused = w.isActive();
    s.visible = w.isVisible();
    s.minimizable = !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMinimizeButtonHint);
    s.maximizable = !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMaximizeButtonHint);
    s.resizable = w.minimumSize() != w.maximumSize();
    s.width = w.width();
    s.height = w.height();
    s.left = w.x();
    s.top = w.y();
    s.opacity = w.opacity();
    return s;
}

void QuickWindowManager::getWindowState(StateCallback done)
{
    const auto s = state();
    if (s)
        done(s, {});
    else
        done(std::nullopt, QStringLiteral("The window is gone"));
}
