// The vorn client: developer mode ("vorn <page address> [pid file] [assets dir]") or a packaged
// app (the archive in app/ beside the executable, run on the embedded Python).

#include "app/host.h"
#include "app/python_runner.h"
#include "app/renderer.h"
#include "app/timeline.h"
#include "models/diagnostics.h"
#include "routing/route_state.h"

#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unistd.h>

int main(int argc, char *argv[])
{
    vorn::app::timeline::mark("main");
    // Sets a variable of this process: before any other thread runs.
    vorn::app::drawChangesWithoutIdleWait();
    // "--debug" turns the diagnostics on; it stays in the command line for the Python program.
    diagnostics::setEnabled(std::find(argv + 1, argv + argc, std::string_view("--debug")) != argv + argc);
    // A packaged app's program starts first, on its own thread, while Qt starts here.
    const vorn::app::BuildSettings settings = vorn::app::buildSettings();
    std::shared_ptr<vorn::app::EarlyStart> early = vorn::app::startEarly(argc, argv, settings);

    QGuiApplication app(argc, argv);
    vorn::app::timeline::mark("gui_ready");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Links that arrive before the page exists wait for it; the command line may carry one.
    VornDeepLinkingBootstrap::install();
    QStringList commandLine = app.arguments().mid(1);
    if (const std::optional<QString> route = vorn::app::takeRouteArgument(commandLine))
        VornDeepLinkingBootstrap::pushRouteInformation(*route);
    const vorn::app::RendererChoice renderer = vorn::app::applyRenderer();
    VORN_DEBUG(QStringLiteral("Renderer: ") + renderer.reason);

    vorn::app::PrepareOptions options;
    options.settings = settings;
    auto host = std::make_unique<vorn::app::AppHost>(commandLine, options);
    host->setEarlyStart(std::move(early));
    host->start();
    const int code = app.exec();

    // The Python program is asked to end, then the page's connection closes: that wakes a
    // program idle in its event loop, which then meets the request. It gets a moment to unwind;
    // one that does not (blocked in a call that never returns) does not keep the client alive.
    if (!vorn::app::VendrelPython::instance().shutdown(1000, [&host] { host.reset(); })) {
        VORN_DEBUG(QStringLiteral("The Python program did not end; leaving with code %1").arg(code));
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    return code;
}
