#include "app/host.h"

#include "app/python_launcher.h"
#include "app/screens.h"
#include "app/timeline.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#ifdef VORN_HAVE_UI
#include "models/control_build.h"
#include "root/vorn_app.h"
#include "session/vorn_backend.h"
#endif

#include <atomic>
#include <cstring>

#ifndef VORN_SHOW_APP_BOOT_SCREEN
#define VORN_SHOW_APP_BOOT_SCREEN "false"
#endif
#ifndef VORN_SHOW_APP_STARTUP_SCREEN
#define VORN_SHOW_APP_STARTUP_SCREEN "false"
#endif
#ifndef VORN_HIDE_WINDOW_ON_START
#define VORN_HIDE_WINDOW_ON_START "false"
#endif

namespace vorn::app {

BuildSettings buildSettings()
{
    BuildSettings settings;
    settings.showAppBootScreen = parseSettingBool(QStringLiteral(VORN_SHOW_APP_BOOT_SCREEN));
    settings.showAppStartupScreen = parseSettingBool(QStringLiteral(VORN_SHOW_APP_STARTUP_SCREEN));
    settings.hideWindowOnStart = parseSettingBool(QStringLiteral(VORN_HIDE_WINDOW_ON_START));
    return settings;
}

bool setupDesktop(bool hideWindowOnStart)
{
    const bool hiddenByEnv = qEnvironmentVariableIsSet("VORN_HIDE_WINDOW_ON_START");
    VORN_DEBUG(QStringLiteral("hideWindowOnStart: ") + (hideWindowOnStart ? QStringLiteral("true") : QStringLiteral("false")));
    VORN_DEBUG(QStringLiteral("hideWindowOnStartEnv: ")
               + (hiddenByEnv ? qEnvironmentVariable("VORN_HIDE_WINDOW_ON_START") : QStringLiteral("null")));
    return !hiddenByEnv && !hideWindowOnStart;
}

struct AppHost::RootView {
#ifdef VORN_HAVE_UI
    std::unique_ptr<VornAppWindow> app;
#endif
    QQuickWindow *window = nullptr;
};

AppHost::AppHost(const QStringList &commandLine, const PrepareOptions &options, QObject *parent)
    : QObject(parent), m_commandLine(commandLine), m_options(options), m_screens(new StartupScreens(this))
{
}

AppHost::~AppHost()
{
    if (!m_state.privateDir.isEmpty())
        QDir(m_state.privateDir).removeRecursively();
}

void AppHost::start()
{
    m_showWindow = setupDesktop(m_options.settings.hideWindowOnStart);
    m_screens->setVisibleOnStart(m_showWindow);
    if (!m_options.settings.showAppBootScreen) {
        // The blank screen: nothing is drawn until the root view has its first frame.
        QTimer::singleShot(0, this, &AppHost::prepare);
        return;
    }
    m_screens->showBoot();
    // Start-up blocks this thread for a moment: let the boot screen reach the screen first.
    QQuickWindow *window = m_screens->window();
    if (!window->isVisible()) {
        QTimer::singleShot(0, this, &AppHost::prepare);
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(window, &QQuickWindow::frameSwapped, this, [this, once] {
        if (!disconnect(*once))
            return;
        QTimer::singleShot(0, this, &AppHost::prepare);
    });
}

std::shared_ptr<EarlyStart> startEarly(int argc, char **argv, const BuildSettings &settings)
{
    QStringList commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine.append(QString::fromLocal8Bit(argv[i]));
    QStringList rest = commandLine;
    takeDebugFlag(rest);
    if (!rest.isEmpty() || settings.showAppBootScreen || argc < 1)
        return nullptr;
    // What the application object would give: the executable's folder and its file name.
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (executable.isEmpty())
        return nullptr;
    const char *slash = std::strrchr(argv[0], '/');
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(slash ? slash + 1 : argv[0]));
    PrepareOptions options;
    options.settings = settings;
    options.assetsRoot = QDir(QFileInfo(executable).absolutePath()).filePath(QStringLiteral("app"));
    options.extractDir = defaultExtractDirectory(packagedAppName(options.assetsRoot));
    if (!archiveIsUnpacked(options.assetsRoot, options.extractDir))
        return nullptr;
    auto early = std::make_shared<EarlyStart>();
    try {
        early->state = prepareApp(commandLine, options);
    } catch (const std::exception &) {
        return nullptr;
    }
    timeline::mark("prepared");
    PythonLauncher::Options launch;
    launch.arguments = commandLine;
    launch.appDir = early->state.appDir;
    launch.consoleLogPath = early->state.consoleLogPath;
    launch.environment = early->state.environmentVariables;
    early->program = EarlyProgram::start(launch);
    if (!early->program) {
        QDir(early->state.privateDir).removeRecursively();
        return nullptr;
    }
    timeline::mark("python_launched");
    VORN_DEBUG(QStringLiteral("The program starts before the window"));
    return early;
}

void AppHost::prepare()
{
    if (m_early) {
        m_state = m_early->state;
        startLauncher([this](PythonLauncher *launcher) { launcher->adopt(m_early->program); });
        m_early.reset();
        showRootView();
        return;
    }
    PrepareOptions options = m_options;
    // Unpacking a big archive takes a while: say how far it got (and keep the screen alive).
    QElapsedTimer sinceShown;
    options.unpackProgress = [this, &sinceShown](qint64 done, qint64 total) {
        if (sinceShown.isValid() && sinceShown.elapsed() < 100)
            return;
        sinceShown.start();
        const int percent = total > 0 ? int(done * 100 / total) : 0;
        m_screens->showProgress(QStringLiteral("Unpacking the app\u2026 %1%").arg(percent));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        m_state = prepareApp(m_commandLine, options);
        timeline::mark("prepared");
    } catch (const VornError &error) {
        showError(QStringLiteral("Error starting app"), error.message());
        return;
    } catch (const std::exception &error) {
        showError(QStringLiteral("Error starting app"), QString::fromLocal8Bit(error.what()));
        return;
    }

    if (!m_state.developerMode) {
        startLauncher([this](PythonLauncher *launcher) {
            PythonLauncher::Options launch;
            launch.arguments = m_commandLine;
            launch.appDir = m_state.appDir;
            launch.consoleLogPath = m_state.consoleLogPath;
            launch.environment = m_state.environmentVariables;
            launcher->start(launch);
            timeline::mark("python_launched");
        });
    }
    showRootView();
}

void AppHost::startLauncher(const std::function<void(PythonLauncher *)> &run)
{
    m_launcher = new PythonLauncher(this);
    connect(m_launcher, &PythonLauncher::exitRequested, this, [](int code) {
        QCoreApplication::exit(code);
    });
    connect(m_launcher, &PythonLauncher::failed, this, [this](const QString &text) {
        m_programEnded = true;
        showError(QStringLiteral("Error running app"), text);
    });
    run(m_launcher);
}

void AppHost::showRootView()
{
    m_root = std::make_unique<RootView>();
#ifdef VORN_HAVE_UI
    VornAppOptions options;
    options.session.pageUrl = m_state.pageUrl;
    options.session.assetsDir = m_state.assetsDir;
    options.session.showAppStartupScreen = m_options.settings.showAppStartupScreen;
    options.session.appStartupScreenMessage = QStringLiteral("Getting things ready\u2026");
    options.hideWindowOnStart = !m_showWindow;
    // The packaged program's server starts in this process a moment after the page does: retry
    // soon rather than after the default half second of a remote backend.
    if (!m_state.developerMode)
        options.session.reconnectIntervalMs = 50;
    options.title = QGuiApplication::applicationDisplayName();
    m_root->app = std::make_unique<VornAppWindow>(options);
    m_root->window = m_root->app->window();
    timeline::mark("root_view_created");
    if (m_screens->hasWindow() && m_screens->window()->isVisible()) {
        m_root->window->setGeometry(m_screens->window()->geometry());
        m_screens->window()->hide();
    }
    if (m_showWindow) {
        m_root->window->show();
        m_root->window->requestActivate();
    }
    // The page's first route starts the session, while the packaged program may still be
    // starting: its first tries fail and wait to retry. Once the program listens, the session
    // is told the address and tries it at once.
    if (m_state.developerMode) {
        m_root->app->show();
    } else {
        waitUntilListening([this](const QString &address) {
            if (!m_root || !m_root->app)
                return;
            if (VornBackend *backend = m_root->app->backend())
                backend->setPageUrl(address);
            m_root->app->show();
        });
    }
#else
    // This build has no page view: the blank screen stands in for it.
    VORN_DEBUG(QStringLiteral("Page address: ") + m_state.pageUrl);
    m_screens->showBlank();
    m_root->window = m_screens->window();
#endif
    // frameSwapped may come from the render thread: several can be queued before the first
    // one is handled, so a flag (not only the disconnect) makes these one-shot.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_root->window, &QQuickWindow::frameSwapped, this, [this, once] {
        disconnect(*once);
        if (m_firstFrameSeen)
            return;
        m_firstFrameSeen = true;
        timeline::mark("first_frame");
        VORN_DEBUG(QStringLiteral("First frame shown"));
        emit firstFrameShown();
    });
#ifdef VORN_HAVE_UI
    // The first frame that holds the program's page (start-up time as the user sees it).
    if (VornBackend *backend = m_root->app->backend()) {
        auto loaded = std::make_shared<QMetaObject::Connection>();
        *loaded = connect(backend, &VornBackend::loadingStateChanged, this, [this, backend, loaded] {
            if (backend->isLoading())
                return;
            disconnect(*loaded);
            timeline::mark("page_received");
            watchPageBuilt();
            auto frame = std::make_shared<QMetaObject::Connection>();
            *frame = connect(m_root->window, &QQuickWindow::frameSwapped, this, [this, frame] {
                disconnect(*frame);
                if (m_pageShownSeen)
                    return;
                m_pageShownSeen = true;
                timeline::mark("page_shown");
                VORN_DEBUG(QStringLiteral("Page shown"));
                emit pageShown();
            });
            m_root->window->update();
        });
    }
#endif
}

void AppHost::watchPageBuilt()
{
#ifdef VORN_HAVE_UI
    // A big page is built in steps after its first screenful: "page_built" marks the first frame
    // drawn once no step is waiting. A frame's animation pass (on this thread) sees whether
    // anything still waits; its sync (this thread blocked, on whichever thread renders) hands
    // that on to the swap of the same frame, even when the swap of the frame before comes late.
    struct Watch {
        std::atomic<bool> complete{false};
        std::atomic<bool> synced{false};
        std::atomic<bool> marked{false};
        QMetaObject::Connection animating, syncing, swapped;
    };
    auto watch = std::make_shared<Watch>();
    QQuickWindow *window = m_root->window;
    watch->animating = connect(window, &QQuickWindow::afterAnimating, this, [watch] {
        if (deferredBuildCount() == 0)
            watch->complete = true;
    });
    watch->syncing = connect(window, &QQuickWindow::beforeSynchronizing, this, [watch] {
        if (watch->complete)
            watch->synced = true;
    }, Qt::DirectConnection);
    watch->swapped = connect(window, &QQuickWindow::frameSwapped, this, [watch] {
        if (watch->synced && !watch->marked.exchange(true)) {
            timeline::mark("page_built");
            QObject::disconnect(watch->animating);
            QObject::disconnect(watch->syncing);
            QObject::disconnect(watch->swapped);
        }
    }, Qt::DirectConnection);
    window->update();
#endif
}

void AppHost::waitUntilListening(std::function<void(const QString &address)> then)
{
    // The page address is the program's own server, never what another local process may have
    // put in its place: our Python side listens on the socket path in our private folder (only
    // we can create it); a program that listens on VORN_SERVER_PORT counts once a socket of this
    // process (the program runs inside it) listens there. Polled: no probe connection reaches
    // the program. Gives up after a while and lets the session try the socket path.
    constexpr int kRetryMs = 5;
    constexpr int kGiveUpMs = 10000;
    const QString socketPath = m_state.serverSocketPath;
    const quint16 port = m_state.serverPort;
    auto *timer = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(kRetryMs);
    connect(timer, &QTimer::timeout, this, [this, timer, clock, socketPath, port, then] {
        QString address;
        if (QFileInfo::exists(socketPath))
            address = socketPath;
        else if (processListensOn(port))
            address = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        else if (m_programEnded || clock->elapsed() > kGiveUpMs)
            address = socketPath;
        else
            return;
        timer->stop();
        timer->deleteLater();
        VORN_DEBUG(QStringLiteral("Page address: ") + address);
        timeline::mark("program_listening");
        then(address);
    });
    timer->start();
}

void AppHost::showError(const QString &title, const QString &text)
{
    const bool rootIsShell = m_screens->hasWindow() && m_root && m_root->window == m_screens->window();
    if (m_root && m_root->window && !rootIsShell) {
        const QRect geometry = m_root->window->geometry();
        m_screens->setGeometryHint(geometry);
        if (m_screens->hasWindow())
            m_screens->window()->setGeometry(geometry);
        m_root->window->hide();
    }
    m_screens->showError(title, text);
}

} // namespace vorn::app
