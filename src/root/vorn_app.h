#pragma once

// The root window of the client: a Qt Quick window whose content is `VornApp`, which creates
// the one session for the page address and renders the session's page through ControlWidget.
//
// Requirements: a QGuiApplication must exist before a VornAppWindow is constructed, and the
// window must be created, shown and destroyed on the GUI thread. Construction creates the
// window and its QML engine but does not connect: the session connects once the window has
// reported its first size and route (after show()). Destroying the VornAppWindow disposes the
// session (no reconnect afterwards) and closes the window.

#include <QQuickItem>
#include <QSize>
#include <QString>

#include "session/vorn_backend.h"

#include <functional>
#include <memory>
#include <optional>

class QQuickWindow;
class QQmlEngine;
class ControlWidget;
class LayoutRoot;
class RenderContext;

struct VornAppOptions {
    // The session's settings: page address, assets folder, start-up screen, error template,
    // reconnect interval and timeout, app extensions (asked before the built-in one). The window
    // fills in the errors handler, the window manager and the built-in extension itself.
    VornBackendOptions session;
    // Initial window size in logical pixels; the window service may change it later.
    QSize initialSize = QSize(1280, 720);
    QString title = QStringLiteral("Vorn");
    // Start hidden (VORN_HIDE_WINDOW_ON_START); the window service shows it later.
    bool hideWindowOnStart = false;
    // Called with the session's fatal error text (for example when the Python side is gone).
    std::function<void(const QString &)> onError;
};

class VornAppWindow {
public:
    explicit VornAppWindow(const VornAppOptions &options);
    ~VornAppWindow();
    VornAppWindow(const VornAppWindow &) = delete;
    VornAppWindow &operator=(const VornAppWindow &) = delete;

    QQuickWindow *window() const;
    QQmlEngine *engine() const;
    // The session, or null when none could be created (for example an empty page address).
    VornBackend *backend() const;

    // Shows the window (unless hideWindowOnStart) and starts the session.
    void show();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The root view: fills its parent item and renders the session's page through ControlWidget,
// re-creating the page view only when the session's page object changes.
class VornApp : public QQuickItem {
    Q_OBJECT
public:
    VornApp(RenderContext *context, VornBackend *backend, QQuickItem *parent = nullptr);
    ~VornApp() override;
    ControlWidget *pageWidget() const { return m_page; }

private:
    void selectPage();

    RenderContext *m_context;
    VornBackend *m_backend;
    LayoutRoot *m_root;
    ControlWidget *m_page = nullptr;
};
