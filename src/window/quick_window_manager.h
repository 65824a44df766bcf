#pragma once

// The session's view of the real desktop window: state read from the QQuickWindow.

#include "session/window_manager.h"

#include <QPointer>

class QQuickWindow;

class QuickWindowManager : public WindowManager {
public:
    explicit QuickWindowManager(QQuickWindow *window) : m_window(window) {}
    void setWindow(QQuickWindow *window) { m_window = window; }
    void getWindowState(StateCallback done) override;
    // The snapshot now, or nullopt when the window is gone.
    std::optional<WindowState> state() const;

private:
    QPointer<QQuickWindow> m_window;
};
