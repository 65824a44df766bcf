// First frame of 1,000 icons, and of 1,000 small images whose picture is already in the image
// cache against 1,000 plain colored boxes of the same size, measured in the same run. Run under an
// X server (xvfb-run).

#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/control.h"

#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCount = 1000;

ValueMap map(const char *type, qint64 id, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m{{"_c", type}, {"_i", id}};
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

enum class Kind { Boxes, Images, Icons };

ValueMap page(Kind kind, const QString &image)
{
    ValueList items;
    for (int i = 0; i < kCount; ++i) {
        switch (kind) {
        case Kind::Boxes:
            items.append(map("Container", 10 + i, {{"width", 24}, {"height", 24}, {"bgcolor", "#2196f3"}}));
            break;
        case Kind::Images:
            items.append(map("Image", 10 + i, {{"src", image}, {"width", 24}, {"height", 24}}));
            break;
        case Kind::Icons:
            // Material icon codes: set 0, glyphs 1000 onwards, all different.
            items.append(map("Icon", 10 + i, {{"icon", qint64(1000 + i)}, {"size", 24}}));
            break;
        }
    }
    const ValueMap row = map("Row", 3, {{"wrap", true}, {"spacing", 4}, {"run_spacing", 4}, {"controls", items}});
    return map("Page", 1, {{"views", ValueList{map("View", 2, {{"controls", ValueList{row}}})}}});
}

// Time from building the tree to the first frame on screen, in a fresh window.
double firstFrame(Kind kind, const QString &image)
{
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 1000);
    window.setColor(Qt::white);
    QAtomicInteger<int> frames{0};
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { frames.fetchAndAddOrdered(1); },
                     Qt::DirectConnection);
    auto waitFrame = [&](const QElapsedTimer &since) {
        const int start = frames.loadAcquire();
        window.update();
        QElapsedTimer guard;
        guard.start();
        while (frames.loadAcquire() == start && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return since.nsecsElapsed() / 1e6;
    };
    window.show();
    QElapsedTimer shown;
    shown.start();
    waitFrame(shown);

    auto *context = new RenderContext(&engine);
    ControlHost host;
    context->host = &host;
    auto *root = new LayoutRoot(window.contentItem());
    const ValueMap tree = page(kind, image);
    QElapsedTimer t;
    t.start();
    ControlPtr control = Control::fromMap(tree, &host);
    auto *widget = new ControlWidget(control, context);
    root->setChild(widget);
    const double ms = waitFrame(t);
    delete widget;
    delete root;
    delete context;
    return ms;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("dot.png"));
    QImage dot(24, 24, QImage::Format_ARGB32);
    dot.fill(QColor("#4caf50"));
    dot.save(image);
    // Warm the looks, the glyph caches and the image cache.
    for (Kind kind : {Kind::Boxes, Kind::Images, Kind::Icons})
        firstFrame(kind, image);

    QList<double> boxes, images, icons;
    for (int run = 0; run < 5; ++run) {
        boxes.append(firstFrame(Kind::Boxes, image));
        images.append(firstFrame(Kind::Images, image));
        icons.append(firstFrame(Kind::Icons, image));
    }
    std::printf("BENCH first_frame_1000_icons_ms %.1f ms\n", median(icons));
    std::printf("BENCH first_frame_1000_cached_images_ms %.1f ms\n", median(images));
    std::printf("BENCH first_frame_1000_boxes_ms %.1f ms\n", median(boxes));
    std::printf("RATIO images_1000_cached_vs_boxes_first_frame %.2f\n", median(images) / median(boxes));
    return 0;
}
