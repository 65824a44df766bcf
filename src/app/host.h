#pragma once

// The client's start-up from the command line to the root view: settings, start-up state,
// the screens before the page, the Python program in packaged mode, and the end of the process.

#include "app/startup.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QQuickWindow;

namespace vorn::app {

class PythonLauncher;
class StartupScreens;

// The build-time settings of this build (fixed when the application is packaged).
BuildSettings buildSettings();

// Reads "VORN_HIDE_WINDOW_ON_START"; true when the window may be shown once it is ready.
bool setupDesktop(bool hideWindowOnStart);

class AppHost : public QObject {
    Q_OBJECT
public:
    // commandLine: the arguments after the program name, "--debug" included.
    AppHost(const QStringList &commandLine, const PrepareOptions &options, QObject *parent = nullptr);
    ~AppHost() override;

    // Runs start-up from the event loop.
    void start();

    StartupScreens *screens() const { return m_screens; }
    const StartupState &state() const { return m_state; }

signals:
    // Emitted once, when the first frame of the root view has been shown.
    void firstFrameShown();
    // Emitted once, when the first frame after the page arrived has been shown.
    void pageShown();

private:
    void prepare();
    void showRootView();
    void showError(const QString &title, const QString &text);
    void watchPageBuilt();
    void waitUntilListening(std::function<void(const QString &address)> then);

    QStringList m_commandLine;
    PrepareOptions m_options;
    StartupState m_state;
    bool m_showWindow = true;
    bool m_firstFrameSeen = false;
    bool m_pageShownSeen = false;
    bool m_programEnded = false;
    StartupScreens *m_screens = nullptr;
    PythonLauncher *m_launcher = nullptr;
    struct RootView;
    std::unique_ptr<RootView> m_root;
};

} // namespace vorn::app
