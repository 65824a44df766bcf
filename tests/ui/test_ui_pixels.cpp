// Pixels through the page's "take_screenshot": what the backend's screenshot tests will see.
// Runs under a real X server (xvfb-run), where the renderer draws everything.

#include "ui_harness.h"

#include "painting/box_decoration_item.h"

#include <QBuffer>
#include <QImage>
#include <QWheelEvent>

#include <cmath>

namespace {

const QColor kRed(0xf4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xf3);
const QColor kGreen(0x4c, 0xaf, 0x50);

ValueMap page(const ValueList &controls, std::initializer_list<ValueMap::Entry> viewProps = {})
{
    ValueMap view = ctl("View", 2, viewProps);
    view.insert("controls", controls);
    return ctl("Page", 1, {{"enable_screenshots", true}, {"views", ValueList{view}}});
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor mixed(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// A point of a box and the color expected there (invalid: the page background), within tolerance.
struct Sample {
    QPoint at;
    QColor color;
    int tolerance = 6;
};
using Samples = QList<Sample>;

// A PNG of w x h: the left half green, the right half blue.
QByteArray twoColorPng(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

Q_DECLARE_METATYPE(ValueMap)
Q_DECLARE_METATYPE(Samples)

class TestUiPixels : public QObject {
    Q_OBJECT

    QImage screenshot(UiHarness &h) { return h.screenshot(); }

    // The page background: the surface of the default light theme.
    QColor background() const { return UiTheme::baseline(Brightness::Light)->scheme.surface; }

    // The first sample (its point shifted by offset) whose color is off, described; empty when
    // all match. An invalid color stands for the page background.
    QString mismatch(const QImage &shot, const Samples &samples, QPoint offset = {}) const
    {
        for (const Sample &s : samples) {
            const QColor got = shot.pixelColor(s.at + offset);
            const QColor want = s.color.isValid() ? s.color : background();
            if (!near(got, want, s.tolerance))
                return QStringLiteral("at (%1, %2): %3, want %4").arg(s.at.x()).arg(s.at.y()).arg(got.name(), want.name());
        }
        return {};
    }

private slots:
    void containerAtBodyCornerThenPatched()
    {
        UiHarness h(QSize(300, 200));
        h.render(page(ValueList{ctl("Container", 3, {{"width", 100}, {"height", 60}, {"bgcolor", "red"}})}));
        QImage shot = screenshot(h);
        QCOMPARE(shot.size(), QSize(300, 200));
        // The body is padded by 10: the box spans x 10..110, y 10..70.
        QVERIFY(near(shot.pixelColor(11, 11), kRed));
        QVERIFY(near(shot.pixelColor(108, 68), kRed));
        QVERIFY(near(shot.pixelColor(5, 5), background()));
        QVERIFY(near(shot.pixelColor(112, 40), background()));
        QVERIFY(near(shot.pixelColor(50, 72), background()));

        h.host.controls().get(3)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "bgcolor", "blue"}}, &h.host);
        shot = screenshot(h);
        QVERIFY(near(shot.pixelColor(60, 40), kBlue));
    }

    void columnWithDefaultSpacing()
    {
        UiHarness h(QSize(300, 200));
        h.render(page(ValueList{ctl("Column", 3,
                                    {{"controls", ValueList{ctl("Container", 4, {{"width", 80}, {"height", 40}, {"bgcolor", "red"}}),
                                                            ctl("Container", 5, {{"width", 80}, {"height", 40}, {"bgcolor", "blue"}})}}})}));
        const QImage shot = screenshot(h);
        QVERIFY(near(shot.pixelColor(40, 48), kRed));  // first: y 10..50
        QVERIFY(near(shot.pixelColor(40, 55), background())); // the 10-pixel gap
        QVERIFY(near(shot.pixelColor(40, 62), kBlue)); // second: y 60..100
        QVERIFY(near(shot.pixelColor(40, 102), background()));
    }

    // A column taller than its view: the wheel and "scroll_to" bring the later content into view.
    void scrollingColumnShowsLaterContent()
    {
        UiHarness h(QSize(300, 200));
        h.render(page(ValueList{ctl("Column", 3, {{"scroll", "always"}, {"expand", true}, {"spacing", 0}, {"controls", ValueList{
                          ctl("Container", 4, {{"width", 200}, {"height", 300}, {"bgcolor", "red"}}),
                          ctl("Container", 5, {{"width", 200}, {"height", 300}, {"bgcolor", "blue"}})}}})},
                      {{"padding", 0}}));
        QImage shot = screenshot(h);
        QVERIFY(near(shot.pixelColor(50, 190), kRed));
        // The bar's thumb is drawn at the column's right edge (it is as wide as its children),
        // over the top third.
        QVERIFY(!near(shot.pixelColor(195, 30), kRed));
        QVERIFY(near(shot.pixelColor(195, 180), kRed));

        for (int i = 0; i < 3; ++i) { // three notches down: 180 pixels
            QWheelEvent e(QPointF(100, 100), h.window.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(&h.window, &e);
        }
        QTest::qWait(400);
        shot = screenshot(h);
        QVERIFY(near(shot.pixelColor(50, 100), kRed));  // 280 in the content
        QVERIFY(near(shot.pixelColor(50, 140), kBlue)); // 320 in the content

        std::optional<QString> error = QStringLiteral("no reply");
        h.host.controls().get(3)->invokeMethod("scroll_to", ValueMap{{"offset", -1}}, [&](Value, std::optional<QString> e) { error = e; });
        QVERIFY(!error);
        shot = screenshot(h);
        QVERIFY(near(shot.pixelColor(50, 5), kBlue));
        QVERIFY(near(shot.pixelColor(50, 195), kBlue));
    }

    void listDividersAndGrid()
    {
        UiHarness h(QSize(300, 200));
        ValueList items;
        for (int i = 0; i < 3; ++i)
            items.append(ctl("Container", 10 + i, {{"height", 40}, {"bgcolor", "red"}}));
        h.render(page(ValueList{ctl("ListView", 3, {{"expand", true}, {"spacing", 8}, {"divider_thickness", 1}, {"controls", items}})},
                      {{"padding", 0}}));
        QImage shot = screenshot(h);
        const QColor line = UiTheme::baseline(Brightness::Light)->scheme.outlineVariant;
        QVERIFY(near(shot.pixelColor(100, 44), line));   // the gap 40..48 holds a line at 43.5..44.5
        QVERIFY(near(shot.pixelColor(100, 41), background()));
        QVERIFY(near(shot.pixelColor(100, 92), line));
        QVERIFY(near(shot.pixelColor(100, 140), background())); // none after the last item

        ValueList tiles;
        for (int i = 0; i < 4; ++i)
            tiles.append(ctl("Container", 20 + i, {{"bgcolor", i % 2 ? "blue" : "green"}}));
        UiHarness grid(QSize(300, 200));
        grid.render(page(ValueList{ctl("GridView", 3, {{"expand", true}, {"runs_count", 2}, {"controls", tiles}})}, {{"padding", 0}}));
        shot = screenshot(grid);
        // Tiles of (300 - 10) / 2 = 145 square.
        QVERIFY(near(shot.pixelColor(70, 70), kGreen));
        QVERIFY(near(shot.pixelColor(150, 70), background()));
        QVERIFY(near(shot.pixelColor(220, 70), kBlue));
        QVERIFY(near(shot.pixelColor(70, 160), kGreen));
    }

    void rowWithExpandedChild()
    {
        UiHarness h(QSize(300, 200));
        h.render(page(ValueList{ctl("Row", 3,
                                    {{"_internals", ValueMap{{"host_expanded", true}}},
                                     {"controls", ValueList{ctl("Container", 4, {{"width", 50}, {"height", 40}, {"bgcolor", "red"}}),
                                                            ctl("Container", 5, {{"expand", true}, {"height", 40}, {"bgcolor", "green"}})}}})}));
        const QImage shot = screenshot(h);
        // 300 wide, padding 10: red 10..60, gap, green 70..290.
        QVERIFY(near(shot.pixelColor(30, 30), kRed));
        QVERIFY(near(shot.pixelColor(65, 30), background()));
        QVERIFY(near(shot.pixelColor(72, 30), kGreen));
        QVERIFY(near(shot.pixelColor(288, 30), kGreen));
        QVERIFY(near(shot.pixelColor(295, 30), background()));
    }

    // Decorations of a 100 x 100 container at (10, 10): each sample is box-local.
    void decorations_data()
    {
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<Samples>("samples");
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), yellow(255, 255, 0), white(255, 255, 255);
        const ValueList redBlue{"#ff0000", "#0000ff"};
        QTest::newRow("linear, default ends") << ValueMap{{"gradient", ValueMap{{"_type", "linear"}, {"colors", redBlue}}}}
                                              << Samples{{{1, 50}, red, 8}, {{50, 50}, mixed(red, blue, 0.5), 8}, {{98, 50}, blue, 8},
                                                         {{50, 2}, mixed(red, blue, 0.5), 8}};
        QTest::newRow("linear, top to bottom")
            << ValueMap{{"gradient", ValueMap{{"_type", "linear"}, {"colors", redBlue}, {"begin", ValueMap{{"x", 0}, {"y", -1}}},
                                              {"end", ValueMap{{"x", 0}, {"y", 1}}}}}}
            << Samples{{{50, 1}, red, 8}, {{2, 50}, mixed(red, blue, 0.5), 8}, {{50, 98}, blue, 8}};
        QTest::newRow("linear, stops and rotation")
            << ValueMap{{"gradient", ValueMap{{"_type", "linear"}, {"colors", redBlue}, {"stops", ValueList{0.4, 0.6}},
                                              {"rotation", M_PI / 2}}}}
            << Samples{{{50, 20}, red, 4}, {{50, 80}, blue, 4}, {{10, 50}, mixed(red, blue, 0.5), 10}};
        QTest::newRow("radial")
            << ValueMap{{"gradient", ValueMap{{"_type", "radial"}, {"colors", redBlue}}}}
            << Samples{{{50, 50}, red, 8}, {{75, 50}, mixed(red, blue, 0.5), 12}, {{50, 25}, mixed(red, blue, 0.5), 12},
                       {{3, 3}, blue, 4}};
        QTest::newRow("sweep")
            << ValueMap{{"gradient", ValueMap{{"_type", "sweep"}, {"colors", redBlue}, {"start_angle", 0},
                                              {"end_angle", 2 * M_PI}}}}
            << Samples{{{95, 53}, red, 20}, {{95, 47}, blue, 20}, {{5, 50}, mixed(red, blue, 0.5), 12},
                       {{50, 95}, mixed(red, blue, 0.25), 12}};
        QTest::newRow("hard shadow")
            << ValueMap{{"width", 60}, {"height", 60}, {"bgcolor", "white"},
                        {"shadow", ValueMap{{"color", "#ff0000"}, {"offset", ValueList{12, 12}}}}}
            << Samples{{{30, 30}, white, 2}, {{65, 65}, red, 2}, {{69, 20}, red, 2}, {{65, 8}, QColor(), 2}};
        QTest::newRow("blurred shadows")
            << ValueMap{{"width", 60}, {"height", 60}, {"bgcolor", "white"},
                        {"shadow", ValueList{ValueMap{{"color", "#000000"}, {"blur_radius", 16}},
                                             ValueMap{{"color", "#0000ff"}, {"offset", ValueList{0, 40}}}}}}
            // Half coverage right at the edge, fading out; the second shadow is drawn too.
            << Samples{{{61, 30}, QColor(128, 128, 128), 40}, {{105, 30}, QColor(), 3}, {{30, 90}, blue, 2}};
        QTest::newRow("four border sides")
            << ValueMap{{"border", ValueMap{{"top", ValueMap{{"width", 10}, {"color", "#ff0000"}}},
                                            {"right", ValueMap{{"width", 6}, {"color", "#00ff00"}}},
                                            {"bottom", ValueMap{{"width", 10}, {"color", "#0000ff"}}},
                                            {"left", ValueMap{{"width", 14}, {"color", "#ffff00"}}}}}}
            << Samples{{{50, 4}, red, 2}, {{96, 50}, green, 2}, {{91, 50}, QColor(), 2}, {{50, 95}, blue, 2},
                       {{8, 50}, yellow, 2}, {{50, 50}, QColor(), 2}};
        QTest::newRow("border outside and centred")
            << ValueMap{{"bgcolor", "white"},
                        {"border", ValueMap{{"left", ValueMap{{"width", 8}, {"color", "#ff0000"}, {"stroke_align", 1}}},
                                            {"right", ValueMap{{"width", 8}, {"color", "#0000ff"}, {"stroke_align", 0}}}}}}
            << Samples{{{-4, 50}, red, 2}, {{2, 50}, white, 2}, {{97, 50}, blue, 2}, {{102, 50}, blue, 2}};
        QTest::newRow("four corner radii")
            << ValueMap{{"bgcolor", "#ff0000"},
                        {"border_radius", ValueMap{{"top_left", 0}, {"top_right", 20}, {"bottom_left", 40}, {"bottom_right", 10}}}}
            << Samples{{{1, 1}, red, 2}, {{96, 4}, QColor(), 2}, {{90, 4}, red, 2}, {{8, 92}, QColor(), 2},
                       {{14, 86}, red, 2}, {{98, 98}, QColor(), 2}, {{93, 93}, red, 2}};
        QTest::newRow("circle with border")
            << ValueMap{{"bgcolor", "#ff0000"}, {"shape", "circle"}, {"border_radius", 5},
                        {"border", ValueMap{{"top", ValueMap{{"width", 4}, {"color", "#0000ff"}}}}}}
            << Samples{{{50, 50}, red, 2}, {{3, 3}, QColor(), 2}, {{50, 1}, blue, 2}, {{1, 50}, blue, 2}};
        QTest::newRow("image, fill")
            << ValueMap{{"image", ValueMap{{"src", Value::fromBytes(twoColorPng(20, 10))}, {"fit", "fill"}}}}
            << Samples{{{5, 5}, green, 2}, {{45, 95}, green, 2}, {{55, 5}, blue, 2}, {{95, 95}, blue, 2}};
        QTest::newRow("image, contain, repeated, bottom")
            << ValueMap{{"bgcolor", "white"},
                        {"image", ValueMap{{"src", Value::fromBytes(twoColorPng(20, 10))}, {"fit", "contain"},
                                           {"alignment", ValueMap{{"x", 0}, {"y", 1}}}, {"repeat", "repeatY"}}}}
            // 100 x 50 per tile: one tile at the bottom, one above it.
            << Samples{{{20, 75}, green, 2}, {{80, 75}, blue, 2}, {{20, 25}, green, 2}, {{80, 25}, blue, 2}};
        QTest::newRow("image with color filter and background blend")
            << ValueMap{{"bgcolor", "#808080"}, {"blend_mode", "multiply"},
                        {"image", ValueMap{{"src", Value::fromBytes(twoColorPng(20, 10))}, {"fit", "fill"},
                                           {"color_filter", ValueMap{{"color", "#ff0000"}, {"blend_mode", "plus"}}}}}}
            << Samples{{{20, 50}, QColor(128, 128, 0), 3}, {{80, 50}, QColor(128, 0, 128), 3}};
        QTest::newRow("foreground decoration")
            << ValueMap{{"bgcolor", "#ff0000"}, {"content", ctl("Container", 4, {{"bgcolor", "#00ff00"}, {"width", 100}, {"height", 100}})},
                        {"foreground_decoration", ValueMap{{"border", ValueMap{{"top", ValueMap{{"width", 10}, {"color", "#0000ff"}}}}}}}}
            << Samples{{{50, 4}, blue, 2}, {{50, 50}, green, 2}};
        const Value fill = ctl("Container", 4, {{"bgcolor", "#00ff00"}, {"width", 100}, {"height", 100}});
        QTest::newRow("content cut to the rounded corners")
            << ValueMap{{"border_radius", 30}, {"content", fill}}
            << Samples{{{2, 2}, QColor(), 2}, {{97, 97}, QColor(), 2}, {{50, 2}, green, 2}, {{50, 50}, green, 2}};
        QTest::newRow("content cut to a circle")
            << ValueMap{{"shape", "circle"}, {"content", fill}}
            << Samples{{{10, 10}, QColor(), 2}, {{50, 3}, green, 2}, {{50, 50}, green, 2}};
        QTest::newRow("rounded corners without clip")
            << ValueMap{{"border_radius", 30}, {"clip_behavior", "none"}, {"content", fill}}
            << Samples{{{2, 2}, green, 2}, {{97, 97}, green, 2}};
        QTest::newRow("color filter over surface and content")
            << ValueMap{{"bgcolor", "#ffffff"}, {"alignment", ValueMap{{"x", 0}, {"y", -1}}},
                        {"content", ctl("Container", 4, {{"bgcolor", "#00ff00"}, {"width", 100}, {"height", 50}})},
                        {"color_filter", ValueMap{{"color", "#ff0000"}, {"blend_mode", "multiply"}}}}
            << Samples{{{50, 25}, QColor(0, 0, 0), 3}, {{50, 75}, red, 3}};
    }
    void decorations()
    {
        QFETCH(ValueMap, props);
        QFETCH(Samples, samples);
        ValueMap box = ctl("Container", 3, {{"width", 100}, {"height", 100}});
        for (const auto &[key, value] : props)
            box.insert(key, value);
        UiHarness h(QSize(300, 300));
        h.render(page(ValueList{box}, {{"padding", 20}}));
        const QImage shot = screenshot(h);
        QVERIFY(!shot.isNull());
        const QString wrong = mismatch(shot, samples, QPoint(20, 20));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // "blur" blurs what lies behind the box, inside the box only and cut to its corners; a
    // translucent surface lies over the blurred backdrop. Behind: red left of x = 100, blue right.
    void containerBlursItsBackdrop()
    {
        const QColor red(255, 0, 0), blue(0, 0, 255), half = mixed(red, blue, 0.5);
        auto half_box = [](qint64 id, int left, const char *color) {
            return ctl("Container", id, {{"left", left}, {"top", 0}, {"width", 100}, {"height", 100}, {"bgcolor", color}});
        };
        const ValueMap glass = ctl("Container", 6, {{"left", 98}, {"top", 10}, {"width", 80}, {"height", 80},
                                                   {"blur", 6}, {"border_radius", 20}});
        const ValueMap veil = ctl("Container", 7, {{"left", 0}, {"top", 60}, {"width", 200}, {"height", 30},
                                                  {"blur", ValueList{8, 0}}, {"bgcolor", "#80ffffff"}});
        UiHarness h(QSize(300, 200));
        h.render(page(ValueList{ctl("Stack", 3, {{"width", 200}, {"height", 100},
                                                 {"controls", ValueList{half_box(4, 0, "#ff0000"), half_box(5, 100, "#0000ff"),
                                                                        glass, veil}}})},
                      {{"padding", 0}}));
        const QImage shot = screenshot(h);
        QVERIFY(!shot.isNull());
        const Samples samples{
            {{99, 40}, half, 24},  // on the edge, inside the glass: red and blue mixed
            {{96, 40}, red, 3},    // just left of the glass: sharp
            {{101, 5}, blue, 3},   // just above it: sharp
            {{99, 11}, red, 3},    // inside its box but outside its rounded corner: sharp
            {{150, 40}, blue, 3},  // inside, far from the edge: the color as it is
            // A half white surface over its backdrop blurred across, the other blurred box included.
            {{99, 75}, mixed(half, QColor(Qt::white), 0.5), 24},
            {{150, 75}, mixed(blue, QColor(Qt::white), 0.5), 4},
        };
        const QString wrong = mismatch(shot, samples);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A look's backdrop blur with a "source" blurs that item alone over the window's color: a
    // green box lying behind it too stays out.
    void backdropBlurOfOneSource()
    {
        const auto box = [](qint64 id, const char *color) {
            return ctl("Container", id, {{"width", 100}, {"height", 100}, {"bgcolor", color}});
        };
        const ValueMap green = ctl("Container", 4, {{"left", 0}, {"top", 0}, {"width", 300}, {"height", 100}, {"bgcolor", "#00ff00"}});
        const ValueMap row = ctl("Row", 5, {{"left", 0}, {"top", 0}, {"spacing", 0}, {"controls", ValueList{box(6, "#ff0000"), box(7, "#0000ff")}}});
        UiHarness h(QSize(300, 200));
        h.render(page(ValueList{ctl("Stack", 3, {{"width", 300}, {"height", 100}, {"controls", ValueList{green, row}}})}, {{"padding", 0}}));
        QQuickItem *blur = h.context->createVisual(QStringLiteral("BackdropBlur"), h.window.contentItem(),
                                                  {{"source", QVariant::fromValue<QQuickItem *>(h.find(5))},
                                                   {"sigmaX", 4},
                                                   {"sigmaY", 4}});
        blur->setPosition(QPointF(60, 20));
        blur->setSize(QSizeF(190, 60));
        const QImage shot = screenshot(h);
        QVERIFY(!shot.isNull());
        const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255);
        const Samples samples{{{99, 50}, mixed(red, blue, 0.5), 24}, {{70, 50}, red, 3}, {{170, 50}, blue, 3},
                              {{240, 50}, white, 3}, {{240, 90}, QColor(0, 255, 0), 3}, {{40, 50}, red, 3}};
        const QString wrong = mismatch(shot, samples);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        delete blur;
    }

    // Box textures that no box shows any more are kept within the window's byte budget, least
    // recently used dropped first; boxes that come back while theirs is kept are not painted again.
    void boxTexturesStayWithinBudget()
    {
        const qint64 saved = BoxDecorationItem::textureCacheBudget();
        const qint64 one = 40 * 40 * 4; // a 40 x 40 box at pixel ratio 1, nothing drawn outside it
        BoxDecorationItem::setTextureCacheBudget(7 * one);
        // Boxes of different colors: red 20 * i for each i, with the green given. Each page has
        // ids of its own (the next one is made while the last one is still up).
        qint64 ids = 0;
        auto boxes = [&](const QList<int> &reds, int green) {
            ids += 100;
            ValueList list;
            for (int i : reds)
                list.append(ctl("Container", ids + 10 + list.size(), {{"width", 40}, {"height", 40}, {"border_radius", 8},
                                                                      {"bgcolor", QColor(20 * i, green, 0).name()}}));
            const ValueMap row = ctl("Row", ids + 2, {{"wrap", true}, {"controls", list}});
            return ctl("Page", ids, {{"enable_screenshots", true},
                                     {"views", ValueList{ctl("View", ids + 1, {{"controls", ValueList{row}}})}}});
        };
        UiHarness h(QSize(600, 200));
        const quint64 start = BoxDecorationItem::rasterizations();
        auto show = [&](const ValueMap &tree) {
            h.render(tree);
            QVERIFY(!screenshot(h).isNull());
        };
        show(boxes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0)); // ten on screen: more than the budget
        QCOMPARE(BoxDecorationItem::rasterizations() - start, 10u);
        QCOMPARE(BoxDecorationItem::textureCacheBytes(&h.window), 10 * one);
        show(boxes({0, 1, 2, 3, 4}, 0)); // five of them: two of the five others are kept
        QCOMPARE(BoxDecorationItem::rasterizations() - start, 10u);
        QCOMPARE(BoxDecorationItem::textureCacheBytes(&h.window), 7 * one);
        show(boxes({0, 1}, 255)); // two new ones: the two kept from the first page go
        QCOMPARE(BoxDecorationItem::rasterizations() - start, 12u);
        QCOMPARE(BoxDecorationItem::textureCacheBytes(&h.window), 7 * one);
        show(boxes({0, 1, 2, 3, 4}, 0)); // the five used last are all still there
        QCOMPARE(BoxDecorationItem::rasterizations() - start, 12u);
        QCOMPARE(BoxDecorationItem::textureCacheBytes(&h.window), 7 * one);
        BoxDecorationItem::setTextureCacheBudget(saved);
    }

    void screenshotsNeedTheSwitch()
    {
        UiHarness h(QSize(200, 100));
        ValueMap p = page(ValueList{});
        p.insert("enable_screenshots", false);
        h.render(p);
        QVERIFY(screenshot(h).isNull());
    }
};

QTEST_MAIN(TestUiPixels)
#include "test_ui_pixels.moc"
