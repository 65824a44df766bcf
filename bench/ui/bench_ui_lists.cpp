// A ListView of 100,000 texts against the same page with 100: first frame from the page's tree
// (built from its map as the session builds a message: in steps, the first screenful first) to
// the first frame shown, the time until the whole tree is built, frame time while wheel-scrolling
// the big list, and the memory of the process with it shown. Run under an X server (xvfb-run).

#include "app/renderer.h"
#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/control.h"
#include "models/control_build.h"
#include "models/weak_value_map.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

namespace {

ValueMap listPage(int items)
{
    ValueList rows;
    rows.reserve(items);
    for (int i = 0; i < items; ++i)
        rows.append(ValueMap{{"_c", "Text"}, {"_i", 100 + i}, {"value", QStringLiteral("Row %1").arg(i)}});
    const ValueMap list{{"_c", "ListView"}, {"_i", 3}, {"expand", true}, {"controls", rows}};
    const ValueMap view{{"_c", "View"}, {"_i", 2}, {"controls", ValueList{list}}};
    return ValueMap{{"_c", "Page"}, {"_i", 1}, {"views", ValueList{view}}};
}

// The resident set split by kind, for the log: heap and other anonymous memory against mapped
// files (libraries, fonts, the shader cache).
void printResidentSplit(const char *what)
{
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    qint64 rss = 0, anon = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "Rss:")
            rss = parts[1].toLongLong();
        else if (parts.size() >= 2 && parts[0] == "Anonymous:")
            anon = parts[1].toLongLong();
    }
    std::fprintf(stderr, "%s: resident %.1f MB, anonymous %.1f MB, mapped files %.1f MB\n", what, rss / 1024.0,
                 anon / 1024.0, (rss - anon) / 1024.0);
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() * 4;
}

struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    RenderContext *context;
    ControlHost host;
    LayoutRoot *root;
    ControlWidget *page = nullptr;
    ControlPtr control;
    int frames = 0;

    Scene()
    {
        window.resize(1024, 768);
        window.setColor(Qt::white);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++frames; }, Qt::DirectConnection);
        context = new RenderContext(&engine);
        context->host = &host;
        root = new LayoutRoot(window.contentItem());
        window.show();
        waitFrame();
    }
    ~Scene()
    {
        delete page;
        delete root;
        delete context;
    }

    void waitFrame()
    {
        const int start = frames;
        window.update();
        QElapsedTimer guard;
        guard.start();
        while (frames == start && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    // The tree from its map (the decoded page message, freed once the tree is built, as the
    // session does), the views, and the first frame: milliseconds.
    double show(int items)
    {
        ValueMap tree = listPage(items);
        QElapsedTimer t;
        t.start();
        {
            const IncrementalBuild steps; // as the session applies a message
            control = Control::fromMap(tree, &host);
        }
        tree = ValueMap();
        const double treeMs = t.nsecsElapsed() / 1e6;
        page = new ControlWidget(control, context);
        root->setChild(page);
        const double viewsMs = t.nsecsElapsed() / 1e6 - treeMs;
        waitFrame();
        const double ms = t.nsecsElapsed() / 1e6;
        waitBuilt();
        fullMs = t.nsecsElapsed() / 1e6;
        std::fprintf(stderr, "list of %d: first part of the tree %.1f ms, views %.1f ms, first frame %.1f ms, whole tree %.1f ms\n",
                     items, treeMs, viewsMs, ms, fullMs);
        return ms;
    }

    // Until the steps have built the whole tree (frames go on meanwhile).
    void waitBuilt()
    {
        while (deferredBuildCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        waitFrame();
    }
    double fullMs = 0;

    // A frame with nothing changed: what the renderer alone costs for this window.
    double idleFrameMs()
    {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 20; ++i)
            waitFrame();
        return t.nsecsElapsed() / 1e6 / 20;
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The renderer the client would pick on this machine: its memory and frame times are the
    // ones users see.
    const vorn::app::RendererChoice renderer = vorn::app::applyRenderer();
    QGuiApplication app(argc, argv);
    std::fprintf(stderr, "renderer: %s\n", qPrintable(renderer.reason));
    const qint64 startKb = residentKb();
    {
        Scene warm; // look compilation, glyph caches
        warm.show(100);
    }

    // Memory first, while the heap holds nothing of earlier runs.
    double frameMs = 0, rssMb = 0, idleMs = 0, smallRssMb = 0;
    {
        Scene scene;
        scene.show(100);
        smallRssMb = residentKb() / 1024.0;
        printResidentSplit("list of 100 shown");
    }
    {
        Scene scene;
        scene.show(100000);
        rssMb = residentKb() / 1024.0;
        printResidentSplit("list of 100000 shown");
        idleMs = scene.idleFrameMs();
        // Wheel-scroll for two seconds: one touchpad-sized step per frame.
        const QPointF at(512, 384);
        QElapsedTimer t;
        t.start();
        const int startFrames = scene.frames;
        while (t.elapsed() < 2000) {
            QWheelEvent e(at, scene.window.mapToGlobal(at), QPoint(0, -40), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollUpdate, false);
            QGuiApplication::sendEvent(&scene.window, &e);
            scene.waitFrame();
        }
        const int frames = scene.frames - startFrames;
        frameMs = frames > 0 ? t.nsecsElapsed() / 1e6 / frames : 0;
        rssMb = std::max(rssMb, residentKb() / 1024.0);
    }

    QList<double> smallMs, bigMs, bigFullMs;
    for (int run = 0; run < 5; ++run) {
        {
            Scene scene;
            smallMs.append(scene.show(100));
        }
        {
            Scene scene;
            bigMs.append(scene.show(100000));
            bigFullMs.append(scene.fullMs);
        }
    }

    const double s = median(smallMs), b = median(bigMs);
    std::fprintf(stderr, "list of 100: %.1f ms, list of 100000: %.1f ms\n", s, b);
    std::printf("BENCH list_100_first_frame_ms %.1f ms\n", s);
    std::printf("BENCH list_100k_first_frame_ms %.1f ms\n", b);
    std::printf("RATIO list_100k_vs_100_first_frame %.2f\n", s > 0 ? b / s : 0.0);
    std::printf("BENCH list_100k_whole_tree_ms %.1f ms\n", median(bigFullMs));
    std::printf("BENCH list_scroll_frame_ms %.2f ms\n", frameMs);
    std::printf("BENCH list_idle_frame_ms %.2f ms\n", idleMs);
    std::printf("BENCH list_100k_rss_mb %.1f MB\n", rssMb);
    std::printf("BENCH list_100_rss_mb %.1f MB\n", smallRssMb);
    std::printf("BENCH process_start_rss_mb %.1f MB\n", startKb / 1024.0);
    return 0;
}
