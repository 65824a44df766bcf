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

class EarlyProgram;
class PythonLauncher;
class StartupScreens;

// A packaged start begun before the application object exists: its start-up state and its
// program, already running.
struct EarlyStart {
    StartupState state;
    std::shared_ptr<EarlyProgram> program;
};

// Prepares a packaged app whose archive is unpacked already and starts its program, from main()
// before the QGuiApplication is made, so that the interpreter's start and the program's imports
// overlap Qt's start, the window's and the QML engine's. Null when the start waits for the
// application object as before: developer mode or other arguments, a boot screen, an archive to
// unpack, or any failure (the usual start then meets it and shows it).
std::shared_ptr<EarlyStart> startEarly(int argc, char **argv, const BuildSettings &settings);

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

    // Takes over a start begun before the application object (call it before start()).
    void setEarlyStart(std::shared_ptr<EarlyStart> early) { m_early = std::move(early); }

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
    void startLauncher(const std::function<void(PythonLauncher *)> &run);
    void showRootView();
    void showError(const QString &title, const QString &text);
    void watchPageBuilt();
    void waitUntilListening(std::function<void(const QString &address)> then);

    QStringList m_commandLine;
    PrepareOptions m_options;
    StartupState m_state;
    std::shared_ptr<EarlyStart> m_early;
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
