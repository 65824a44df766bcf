// Pixels through the page's "take_screenshot": what the backend's screenshot tests will see.
// Runs under a real X server (xvfb-run), where the renderer draws everything.

#include "ui_harness.h"

#include <QImage>
#include <QWheelEvent>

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

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

class TestUiPixels : public QObject {
    Q_OBJECT

    QImage screenshot(UiHarness &h) { return h.screenshot(); }

    // The page background: the surface of the default light theme.
    QColor background() const { return UiTheme::baseline(Brightness::Light)->scheme.surface; }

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
