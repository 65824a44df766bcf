// First frame of 1,000 decorated boxes (gradient, four border sides, four corner radii, a blurred
// shadow) against the same page of plain colored boxes, measured in the same run; and, for the
// choice of drawing, the same boxes as stock scene-graph rectangles (a QML page of Rectangles
// with a vertical gradient, a uniform border and radius: what nodes draw without a texture, and
// all they can draw) and 1,000 boxes that are all different (no texture shared). Run under an
// X server (xvfb-run).

#include "painting/box_decoration_item.h"
#include "app/renderer.h"
#include "ui_bench.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>

#include <cstdio>

namespace {

constexpr int kBoxes = 1000;

using uibench::median;
const auto map = uibench::control;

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

double showBoxes(Kind kind)
{
    return uibench::firstFrame(boxPage(kind));
}

double showNodes()
{
    uibench::Stage w;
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
    const double ms = w.waitFrame(t);
    delete item;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // On the renderer the client picks on this machine (VORN_RENDERER=gpu or software to choose).
    const vorn::app::RendererChoice renderer = vorn::app::applyRenderer();
    QGuiApplication app(argc, argv);
    std::fprintf(stderr, "renderer: %s\n", qPrintable(renderer.reason));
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
