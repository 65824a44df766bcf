// First frame of 1,000 icons, and of 1,000 small images whose picture is already in the image
// cache against 1,000 plain colored boxes of the same size, measured in the same run. Run under an
// X server (xvfb-run).

#include "ui_bench.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kCount = 1000;

using uibench::median;
const auto map = uibench::control;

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
    return uibench::firstFrame(page(kind, image));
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
