// The canvas's first frame with 10,000 shapes (5,000 lines and 5,000 circles) against an empty
// canvas (both in a window that is already up), the painter's own share of it, and the rate of pan updates that reach the backend while the pointer drags over a
// gesture detector with drag_interval 0, against the rate of pointer moves delivered. Run under
// an X server (xvfb-run).

#include "controls/canvas/canvas_painter.h"
#include "app/renderer.h"
#include "ui_bench.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace {

using uibench::median;
using uibench::Stage;
const auto map = uibench::control;

ValueMap canvasPage(int shapes)
{
    ValueList list;
    for (int i = 0; i < shapes; ++i) {
        const double x = (i * 37) % 1200, y = (i * 53) % 900;
        const ValueMap paint{{"color", i % 2 ? "#1e88e5" : "#e53935"}, {"stroke_width", 1}, {"style", "stroke"}};
        if (i % 2)
            list.append(map("Circle", 10 + i, {{"x", x}, {"y", y}, {"radius", 6}, {"paint", paint}}));
        else
            list.append(map("Line", 10 + i, {{"x1", x}, {"y1", y}, {"x2", x + 30}, {"y2", y + 12}, {"paint", paint}}));
    }
    return map("Canvas", 2, {{"width", 1200}, {"height", 900}, {"shapes", list}});
}

// Counts the events that would be sent to the backend.
class CountingHost : public ControlHost {
public:
    int events = 0;
    void triggerControlEvent(Control &control, const QString &name, const Value &) override
    {
        if (control.get(QByteArray("on_") + name.toUtf8()) == Value(true))
            ++events;
    }
};

// The painter alone: the shapes drawn into an image of the canvas's size.
double canvasPaintOnly(int shapes)
{
    ControlHost host;
    const ControlPtr canvas = Control::fromMap(canvasPage(shapes), &host);
    const QList<ControlPtr> list = canvas->children("shapes");
    const ColorScheme scheme = ColorScheme::baselineLight().resolved();
    CanvasPaintEnv env;
    env.scheme = &scheme;
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QElapsedTimer t;
    t.start();
    QPainter p(&image);
    canvas::paintShapes(p, QSizeF(1200, 900), list, env);
    p.end();
    return t.nsecsElapsed() / 1e6;
}

// In a window that is already up, as when a page with a canvas opens in a running app.
double canvasFirstFrame(Stage &stage, int shapes)
{
    return stage.show(canvasPage(shapes));
}

struct DragRate {
    double updatesPerSecond;
    double movesPerSecond;
};

DragRate dragRate()
{
    CountingHost host;
    Stage stage(&host);
    stage.show(map("GestureDetector", 2, {{"on_pan_update", true}, {"drag_interval", 0},
                                          {"content", map("Container", 3, {{"bgcolor", "#eeeeee"}})}}));
    constexpr int kMoves = 4000;
    QTest::mousePress(&stage.window, Qt::LeftButton, {}, QPoint(100, 100));
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= kMoves; ++i) {
        QTest::mouseMove(&stage.window, QPoint(100 + (i % 1000), 100 + (i / 1000) * 10));
        QCoreApplication::processEvents();
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    QTest::mouseRelease(&stage.window, Qt::LeftButton, {}, QPoint(100, 100));
    return {host.events / seconds, kMoves / seconds};
}

} // namespace

int main(int argc, char **argv)
{
    // On the renderer the client picks on this machine (VORN_RENDERER=gpu or software to choose).
    const vorn::app::RendererChoice renderer = vorn::app::applyRenderer();
    QGuiApplication app(argc, argv);
    std::fprintf(stderr, "renderer: %s\n", qPrintable(renderer.reason));
    QList<double> full, empty;
    {
        Stage stage;
        canvasFirstFrame(stage, 10000); // warm up
        for (int run = 0; run < 5; ++run) {
            full.append(canvasFirstFrame(stage, 10000));
            empty.append(canvasFirstFrame(stage, 0));
        }
    }
    std::printf("BENCH canvas_10k_shapes_first_frame_ms %.1f ms\n", median(full));
    std::printf("BENCH canvas_empty_first_frame_ms %.1f ms\n", median(empty));
    std::printf("RATIO canvas_10k_vs_empty_first_frame %.2f\n", median(full) / median(empty));
    QList<double> paintOnly;
    for (int run = 0; run < 5; ++run)
        paintOnly.append(canvasPaintOnly(10000));
    std::printf("BENCH canvas_10k_shapes_paint_ms %.1f ms\n", median(paintOnly));
    QList<double> updates, moves;
    for (int run = 0; run < 3; ++run) {
        const DragRate r = dragRate();
        updates.append(r.updatesPerSecond);
        moves.append(r.movesPerSecond);
    }
    std::printf("BENCH drag_event_rate_hz %.0f Hz\n", median(updates));
    std::printf("BENCH drag_pointer_move_rate_hz %.0f Hz\n", median(moves));
    std::printf("RATIO drag_updates_vs_pointer_moves %.2f\n", median(updates) / median(moves));
    return 0;
}
