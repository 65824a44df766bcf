// First frame of 1,000 decorated boxes (gradient, four border sides, four corner radii, a blurred
// shadow) against the same page of plain colored boxes, measured in the same run; and, for the
// choice of drawing, the same boxes as stock scene-graph rectangles (a QML page of Rectangles
// with a vertical gradient, a uniform border and radius: what nodes draw without a texture, and
// all they can draw) and 1,000 boxes that are all different (no texture shared). Run under an
// X server (xvfb-run).

#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/control.h"
#include "painting/box_decoration_item.h"

#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBoxes = 1000;

ValueMap map(const char *type, qint64 id, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m{{"_c", type}, {"_i", id}};
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

enum class Kind { Plain, Decorated, DecoratedDistinct };

ValueMap boxPage(Kind kind)
{
    ValueList boxes;
    for (int i = 0; i < kBoxes; ++i) {
        ValueMap box = map("Container", 10 + i, {{"width", 28}, {"height", 20}});
        if (kind == Kind::Plain) {
            box.insert("bgcolor", "#2196f3");
        } else {
            // Distinct boxes differ in their last gradient color.
            const QString last = kind == Kind::Decorated ? QStringLiteral("#0d47a1")
                                                         : QStringLiteral("#0d47%1").arg(i % 256, 2, 16, QLatin1Char('0'));
            box.insert("gradient", ValueMap{{"_type", "linear"}, {"colors", ValueList{"#90caf9", last}}});
            box.insert("border", ValueMap{{"top", ValueMap{{"width", 1}, {"color", "#f44336"}}},
                                          {"right", ValueMap{{"width", 2}, {"color", "#4caf50"}}},
                                          {"bottom", ValueMap{{"width", 3}, {"color", "#ffeb3b"}}},
                                          {"left", ValueMap{{"width", 2}, {"color", "#9c27b0"}}}});
            box.insert("border_radius",
                       ValueMap{{"top_left", 2}, {"top_right", 4}, {"bottom_left", 6}, {"bottom_right", 8}});
            box.insert("shadow", ValueMap{{"color", "#66000000"}, {"blur_radius", 6}, {"offset", ValueList{0, 2}}});
        }
        boxes.append(box);
    }
    const ValueMap row = map("Row", 3, {{"wrap", true}, {"spacing", 8}, {"run_spacing", 8}, {"controls", boxes}});
    return map("Page", 1, {{"views", ValueList{map("View", 2, {{"controls", ValueList{row}}})}}});
}

const char kNodesQml[] = R"(
import QtQuick
Flow {
    x: 10; y: 10; width: 1260
    spacing: 8
    Repeater {
        model: 1000
        Rectangle {
            width: 28; height: 20; radius: 4
            border.width: 2; border.color: "#f44336"
            gradient: Gradient {
                GradientStop { position: 0; color: "#90caf9" }
                GradientStop { position: 1; color: "#0d47a1" }
            }
        }
    }
}
)";

class FrameWaiter {
public:
    explicit FrameWaiter(QQuickWindow *window) : m_window(window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { m_frames.fetchAndAddOrdered(1); },
                         Qt::DirectConnection);
    }
    double waitFrame(const QElapsedTimer &since)
    {
        const int start = m_frames.loadAcquire();
        m_window->update();
        QElapsedTimer guard;
        guard.start();
        while (m_frames.loadAcquire() == start && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return since.nsecsElapsed() / 1e6;
    }

private:
    QQuickWindow *m_window;
    QAtomicInteger<int> m_frames{0};
};

struct Window {
    QQmlEngine engine;
    QQuickWindow window;
    FrameWaiter frames{&window};
    Window()
    {
        window.resize(1280, 1000);
        window.setColor(Qt::white);
        window.show();
        QElapsedTimer t;
        t.start();
        frames.waitFrame(t);
    }
};

double showBoxes(Kind kind)
{
    Window w;
    auto *context = new RenderContext(&w.engine);
    ControlHost host;
    context->host = &host;
    auto *root = new LayoutRoot(w.window.contentItem());
    const ValueMap tree = boxPage(kind);
    QElapsedTimer t;
    t.start();
    ControlPtr control = Control::fromMap(tree, &host);
    auto *page = new ControlWidget(control, context);
    root->setChild(page);
    const double ms = w.frames.waitFrame(t);
    delete page;
    delete root;
    delete context;
    return ms;
}

double showNodes()
{
    Window w;
    QQmlComponent component(&w.engine);
    component.setData(kNodesQml, QUrl(QStringLiteral("nodes.qml")));
    QElapsedTimer t;
    t.start();
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    item->setParentItem(w.window.contentItem());
    const double ms = w.frames.waitFrame(t);
    delete item;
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
    showBoxes(Kind::Plain); // warm the looks and the glyph caches
    showBoxes(Kind::Decorated);
    showNodes();

    QList<double> plain, decorated, distinct, nodes;
    for (int run = 0; run < 5; ++run) {
        plain.append(showBoxes(Kind::Plain));
        const quint64 before = BoxDecorationItem::rasterizations();
        decorated.append(showBoxes(Kind::Decorated));
        if (run == 0)
            std::fprintf(stderr, "rasterizations for %d equal decorated boxes: %llu\n", kBoxes,
                         static_cast<unsigned long long>(BoxDecorationItem::rasterizations() - before));
        distinct.append(showBoxes(Kind::DecoratedDistinct));
        nodes.append(showNodes());
    }
    std::printf("BENCH first_frame_1000_plain_boxes_ms %.1f ms\n", median(plain));
    std::printf("BENCH first_frame_1000_decorated_boxes_ms %.1f ms\n", median(decorated));
    std::printf("BENCH first_frame_1000_distinct_decorated_boxes_ms %.1f ms\n", median(distinct));
    std::printf("BENCH first_frame_1000_scene_graph_rectangles_ms %.1f ms\n", median(nodes));
    std::printf("RATIO decorated_vs_plain_boxes %.2f\n", median(decorated) / median(plain));
    return 0;
}
