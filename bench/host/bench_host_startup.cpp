// Start-up of a packaged hello app to its first page frame, against a bare Qt Quick window to
// its first frame (on the renderer the client picks on this machine) plus a bare Python start,
// measured side by side in rounds. The client's timeline (VORN_TIMELINE) gives where its start
// goes: each moment's median time since the process was started.
//
//   bench_host_startup                 runs the comparison
//   bench_host_startup --bare-window   (internal) the baseline window
//   bench_host_startup --no-display    measure on the current platform even without a display

#include "app/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

int bareWindow(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    vorn::app::applyRenderer();
    vorn::app::drawChangesWithoutIdleWait();
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(1280, 720);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&app] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("FIRST_FRAME %.6f\n", double(now.tv_sec) + double(now.tv_nsec) / 1e9);
        std::fflush(stdout);
        app.quit();
    });
    window.show();
    return app.exec();
}

QProcessEnvironment privateHome(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root + "/home");
    env.insert("XDG_DATA_HOME", root + "/home/data");
    env.insert("XDG_CACHE_HOME", root + "/home/cache");
    env.insert("XDG_CONFIG_HOME", root + "/home/config");
    env.insert("XDG_RUNTIME_DIR", root + "/home/run");
    QDir().mkpath(root + "/home/run");
    QFile::setPermissions(root + "/home/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.remove("VORN_HIDE_WINDOW_ON_START");
    // Real windows on the X server, whatever platform this process was started with (the bench
    // runner sets the offscreen one, which skips creating a rendering context).
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        env.remove("QT_QPA_PLATFORM");
    return env;
}

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The monotonic time written after "<marker> " in text, or -1.
double markedTime(const QByteArray &text, const QByteArray &marker)
{
    const qsizetype at = text.indexOf(marker + ' ');
    if (at < 0)
        return -1;
    const qsizetype from = at + marker.size() + 1;
    const qsizetype end = text.indexOf('\n', from);
    if (end < 0)
        return -1;
    bool ok = false;
    const double seconds = text.mid(from, end - from).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// Milliseconds from the start of the program until the moment it marks: a line "<marker>
// <monotonic seconds>" on its standard output, or in markFile when one is given (the moment is
// taken in the program, so the reading side's own delays do not count); without a marker,
// until the program has ended. -1 on failure. started receives the clock's reading at the start.
double timeUntil(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                 const QByteArray &marker, double &started, const QString &markFile = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    started = monotonicSeconds();
    timer.start();
    process.start(program, args);
    QByteArray seen;
    double elapsed = -1;
    while (timer.elapsed() < 15000) {
        if (marker.isEmpty()) {
            if (process.waitForFinished(15000) && process.exitCode() == 0)
                elapsed = timer.nsecsElapsed() / 1e6;
            break;
        }
        if (markFile.isEmpty()) {
            if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
                break;
            seen += process.readAllStandardOutput();
        } else {
            if (process.waitForFinished(1))
                break;
            QFile file(markFile);
            if (file.open(QIODevice::ReadOnly))
                seen = file.readAll();
        }
        if (const double at = markedTime(seen, marker); at >= 0) {
            elapsed = (at - started) * 1000;
            break;
        }
    }
    if (elapsed < 0)
        std::fprintf(stderr, "%s did not reach its mark:\n%s\n%s\n", qPrintable(program), seen.constData(),
                     process.readAllStandardError().constData());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

double quantile(QList<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(qsizetype(q * double(values.size() - 1) + 0.5));
}

double median(const QList<double> &values) { return quantile(values, 0.5); }

// The moments of the timeline file, in milliseconds since started; the file is emptied.
void takeTimeline(const QString &path, double started, std::map<QByteArray, QList<double>> &phases,
                  QList<QByteArray> &order)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.resize(0);
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const double at = parts[1].toDouble(&ok);
        if (!ok)
            continue;
        if (!order.contains(parts[0]))
            order.append(parts[0]);
        phases[parts[0]].append((at - started) * 1000);
    }
}

// The middle half's width: how much the rounds disagree, unmoved by one stalled round.
double spread(const QList<double> &values) { return quantile(values, 0.75) - quantile(values, 0.25); }

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);

    // First frames mean something only on a display: without one, run again inside a private X
    // server (the offscreen platform skips creating a rendering context, the larger part of a
    // bare window's start).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !(argc > 1 && qstrcmp(argv[1], "--no-display") == 0)) {
        QCoreApplication probe(argc, argv);
        QProcess xvfb;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        xvfb.setProcessEnvironment(env);
        xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
        xvfb.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath()});
        if (xvfb.waitForStarted(5000)) {
            xvfb.waitForFinished(-1);
            return xvfb.exitStatus() == QProcess::NormalExit ? xvfb.exitCode() : 1;
        }
        std::fprintf(stderr, "no display and no xvfb-run: measuring on the current platform\n");
    }

    QCoreApplication app(argc, argv);
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("DISPLAY") ? qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen")) : "X11");
    QTemporaryDir tmp;
    const QString appDir = tmp.filePath("hello");
    QDir().mkpath(appDir);
    {
        QFile main(appDir + "/main.py");
        if (!main.open(QIODevice::WriteOnly))
            return 1;
        main.write("import vorn\n\n\ndef main(page):\n    page.add(vorn.Text(\"Hello, world!\"))\n\n\n"
                   "if __name__ == \"__main__\":\n    vorn.app(main)\n");
    }
    QProcess pack;
    QProcessEnvironment packEnv = QProcessEnvironment::systemEnvironment();
    packEnv.insert("PYTHONPATH", VORN_SOURCE_DIR "/python");
    packEnv.insert("VORN_CLIENT", VORN_BINARY);
    pack.setProcessEnvironment(packEnv);
    pack.setProcessChannelMode(QProcess::ForwardedChannels);
    pack.start("/usr/bin/python3", {"-m", "vorn", "pack", appDir, "-o", tmp.filePath("dist")});
    if (!pack.waitForFinished(60000) || pack.exitCode() != 0) {
        std::fprintf(stderr, "packing the hello app failed\n");
        return 1;
    }

    const QString client = tmp.filePath("dist/hello"); // named after the app's folder
    const QProcessEnvironment env = privateHome(tmp.path());
    QProcessEnvironment clientEnv = env;
    const QString timelinePath = tmp.filePath("timeline");
    clientEnv.insert("VORN_TIMELINE", timelinePath);
    const QByteArray clientMark = VORN_PAGE_MARK;
    double started = 0;
    const double firstLaunch = timeUntil(client, {}, clientEnv, clientMark, started, timelinePath);
    if (firstLaunch < 0)
        return 1;
    std::map<QByteArray, QList<double>> firstPhases, phases;
    QList<QByteArray> order;
    takeTimeline(timelinePath, started, firstPhases, order);

    // Rounds interleave the three starts, so a busy spell of the machine hits all of them; each
    // round also gives its own ratio.
    constexpr int rounds = 11;
    QList<double> packaged, window, python;
    for (int i = 0; i < rounds; ++i) {
        // Rotate the order so that neither side always runs on a warmer machine.
        for (int j = 0; j < 3; ++j) {
            switch ((i + j) % 3) {
            case 0:
                packaged << timeUntil(client, {}, clientEnv, clientMark, started, timelinePath);
                takeTimeline(timelinePath, started, phases, order);
                break;
            case 1:
                window << timeUntil(QCoreApplication::applicationFilePath(), {"--bare-window"}, env,
                                    "FIRST_FRAME", started);
                break;
            default:
                python << timeUntil("/usr/bin/python3", {"-c", "pass"}, env, {}, started);
            }
        }
    }
    for (const QList<double> *list : {&packaged, &window, &python}) {
        if (std::any_of(list->begin(), list->end(), [](double v) { return v < 0; }))
            return 1;
    }

    QList<double> ratios;
    for (int i = 0; i < rounds; ++i)
        ratios << packaged[i] / (window[i] + python[i]);
    // Where a start goes, in the order of the first round (the program's moments are marked by
    // its own thread, beside the client's).
    std::printf("moments since the process started (median ms over the rounds; first launch):\n");
    for (const QByteArray &name : std::as_const(order)) {
        const auto it = phases.find(name);
        const auto first = firstPhases.find(name);
        std::printf("  %-20s %8.1f   %8.1f\n", name.constData(), it == phases.end() ? -1.0 : median(it->second),
                    first == firstPhases.end() ? -1.0 : median(first->second));
    }
    for (const QByteArray &name : std::as_const(order)) {
        const auto it = phases.find(name);
        if (it != phases.end())
            std::printf("BENCH host_start_at_%s %.1f ms\n", name.constData(), median(it->second));
    }
    std::printf("BENCH host_packaged_first_launch %.1f ms\n", firstLaunch);
    std::printf("BENCH host_packaged_start %.1f ms\n", median(packaged));
    std::printf("BENCH host_packaged_start_spread %.1f ms\n", spread(packaged));
    std::printf("BENCH host_bare_quick_window %.1f ms\n", median(window));
    std::printf("BENCH host_bare_quick_window_spread %.1f ms\n", spread(window));
    std::printf("BENCH host_bare_python %.1f ms\n", median(python));
    std::printf("BENCH host_bare_python_spread %.1f ms\n", spread(python));
    // The median of the rounds' own ratios, and their spread.
    std::printf("RATIO packaged_start_vs_baseline %.2f\n", median(ratios));
    std::printf("RATIO packaged_start_vs_baseline_spread %.2f\n", spread(ratios));
    return 0;
}
