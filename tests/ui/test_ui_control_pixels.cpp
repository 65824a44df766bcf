// The looks of the buttons and toggles in pixels, light and dark, through the page's
// "take_screenshot", and focus rings of other controls. Runs under a real X server (xvfb-run).

#include "ui_harness.h"

#include "controls/toggles/toggle_support.h"
#include "props/icons.h"

#include <QImage>

namespace {

// Checks the colors that Material and Cupertino toggles and buttons draw, in light and dark
// themes, by sampling pixels of a PNG screenshot that the page returns from its "take_screenshot"
// method. Each test renders controls into a Page through UiHarness and finds the item that draws a
// control's look by a property it carries ("overlayColors" or "squareCorners"). It then maps a
// point in that item's own coordinates to the scene and compares the screenshot pixel with a theme
// color, within a tolerance per channel; alpha is never compared, so translucent expectations are
// first blended over the surface with over(). The tooltip and drag-handle tests instead click or
// press Tab and poll fresh screenshots until the expected color shows.
bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A color drawn over the page surface.
QColor over(QColor color, QColor surface)
{
    // Source-over blending onto an opaque surface, per channel: color * a + surface * (1 - a), so
    // the result is opaque. For example a = 0.38 with channel 1.0 over 0.0 gives 0.38, over 1.0
    // gives 1.0.
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + surface.redF() * (1 - a), color.greenF() * a + surface.greenF() * (1 - a),
                            color.blueF() * a + surface.blueF() * (1 - a));
}

// Depth-first, pre-order search that starts with root itself and returns the first item whose
// property is defined, as either a declared or a dynamic property. Returns nullptr when no item in
// the subtree has it.
QQuickItem *findLook(QQuickItem *root, const char *property)
{
    if (root->property(property).isValid())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = findLook(kid, property))
            return found;
    return nullptr;
}

} // namespace

class TestUiControlPixels : public QObject {
    Q_OBJECT

    QImage screenshot(UiHarness &h)
    {
        h.settle();
        std::optional<Value> result;
        // A pixel ratio of 1 keeps screenshot pixels equal to scene units, which lets at() index
        // the image with mapToScene coordinates directly. The callback ignores the error string
        // and keeps only the returned value.
        h.control->invokeMethod("take_screenshot", ValueMap{{"pixel_ratio", 1}},
                                [&](Value v, std::optional<QString>) { result = v; });
        // The QTRY macros return from the enclosing function on failure, which cannot compile in a
        // function returning QImage, so the wait runs inside a void lambda. On timeout the failure
        // is recorded and a null image is returned, which the callers reject with isNull.
        [&] { QTRY_VERIFY(result.has_value()); }();
        // Any result that is missing or is not bytes yields a null QImage; bytes are decoded as
        // PNG.
        return result && result->isBytes() ? QImage::fromData(result->bytes(), "PNG") : QImage();
    }

    // Renders the controls in a page of the brightness; returns the screenshot.
    QImage render(UiHarness &h, bool dark, const ValueList &controls)
    {
        // The View stacks the controls with 4 pixels between them; the controls list is inserted
        // after ctl has built the map.
        ValueMap view = ctl("View", 2, {{"spacing", 4}});
        view.insert("controls", controls);
        // theme_mode follows the data row, so the same probes run against the light and the dark
        // scheme.
        h.render(ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", dark ? "dark" : "light"},
                                 {"views", ValueList{view}}}));
        return screenshot(h);
    }

    // The pixel at (x, y) of the look of a control (the look's own coordinates).
    static QColor at(const QImage &shot, UiHarness &h, qint64 id, const char *property, qreal x, qreal y)
    {
        // Returns an invalid QColor when the control's subtree has no item with the property.
        QQuickItem *look = findLook(h.find(id), property);
        if (!look)
            return {};
        // mapToScene turns the look's local point into window coordinates; int() truncates toward
        // zero when picking the pixel.
        const QPointF p = look->mapToScene(QPointF(x, y));
        return shot.pixelColor(int(p.x()), int(p.y()));
    }

private slots:
    // Two rows, light and dark; buttons() reuses them through buttons_data().
    void toggles_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void toggles()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(320, 520));
        const QImage shot = render(h, dark, ValueList{
            ctl("Checkbox", 10, {{"value", true}}), ctl("Checkbox", 11, {{"value", false}}),
            ctl("Switch", 12, {{"value", true}}), ctl("Switch", 13, {{"value", false}}),
            ctl("Slider", 14, {{"value", 0.5}}),
            ctl("RadioGroup", 15, {{"value", "a"}, {"content", ctl("Radio", 16, {{"value", "a"}})}}),
            ctl("CupertinoSwitch", 17, {{"value", true}}), ctl("CupertinoCheckbox", 18, {{"value", true}}),
            ctl("Checkbox", 19, {{"value", true}, {"disabled", true}}),
            ctl("RadioGroup", 20, {{"value", "b"}, {"content", ctl("CupertinoRadio", 21, {{"value", "b"}})}}),
            ctl("CupertinoSlider", 22, {{"value", 0.5}}),
            ctl("RangeSlider", 23, {{"start_value", 0.25}, {"end_value", 0.75}})});
        QVERIFY(!shot.isNull());
        // The expected colors come from the baseline scheme of the same brightness as the page's
        // theme_mode.
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        // One sample: the control id, a point in the look's own coordinates, the expected color
        // and a label used in the failure message.
        struct Probe {
            qint64 id;
            qreal x, y;
            QColor expected;
            const char *what;
        } probes[] = {
            {10, 13, 13, s.primary, "checked box fill"},
            {11, 12, 20, s.onSurfaceVariant, "unchecked box border"},
            {11, 20, 20, s.surface, "unchecked box inside"},
            {12, 10, 20, s.primary, "switch on: track"},
            {12, 44, 20, s.onPrimary, "switch on: thumb"},
            {13, 45, 20, s.surfaceContainerHighest, "switch off: track"},
            {13, 20, 20, s.outline, "switch off: thumb"},
            {14, 30, 20, s.primary, "slider active track"},
            {16, 20, 20, s.primary, "radio dot"},
            {17, 6, 15, toggles::systemGreen(dark), "iOS switch on: track"},
            {17, 38, 15, QColor(Qt::white), "iOS switch on: thumb"},
            {18, 7, 7, toggles::systemBlue(dark), "iOS check box fill"},
            {19, 13, 13, over(toggles::withAlpha(s.onSurface, 0.38), s.surface), "disabled box fill"},
            {21, 8, 14, s.primary, "iOS radio disc (the theme primary)"},
            {21, 14, 14, QColor(Qt::white), "iOS radio centre"},
            {22, 20, 22, toggles::systemBlue(dark), "iOS slider active track"},
            {23, 24, 20, s.surfaceContainerHighest, "range slider: before the start"},
        };
        // Every probe is looked up through the "overlayColors" item under its control; a failure
        // prints the label, the seen hex color and the expected one.
        for (const Probe &p : probes) {
            const QColor seen = at(shot, h, p.id, "overlayColors", p.x, p.y);
            QVERIFY2(near(seen, p.expected), qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(p.what),
                                                        seen.name(), p.expected.name())));
        }
        // The slider's inactive track, near its end.
        QQuickItem *slider = findLook(h.find(14), "overlayColors");
        // Measured from the right edge, because the slider's width comes from the layout; 30 in
        // from the end lies past the thumb at value 0.5, on the inactive track.
        const QColor inactive = at(shot, h, 14, "overlayColors", slider->width() - 30, 20);
        QVERIFY2(near(inactive, s.surfaceContainerHighest), qPrintable(inactive.name()));
        // The range slider's active part lies between its thumbs, at the middle.
        QQuickItem *range = findLook(h.find(23), "overlayColors");
        // With start 0.25 and end 0.75, the middle (width / 2) lies between the thumbs on the
        // active part, while the probe at x = 24 lies before the start.
        const QColor middle = at(shot, h, 23, "overlayColors", range->width() / 2, 20);
        QVERIFY2(near(middle, s.primary), qPrintable(middle.name()));
    }

    void buttons_data() { toggles_data(); }
    void buttons()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(320, 560));
        // Index 0 of the Material icon table; only the button backgrounds are sampled, so the
        // glyph itself is never checked.
        const qint64 add = iconCode(kMaterialIconSet, 0);
        const QImage shot = render(h, dark, ValueList{
            ctl("FilledIconButton", 10, {{"icon", add}}), ctl("FilledTonalIconButton", 11, {{"icon", add}}),
            ctl("OutlinedIconButton", 12, {{"icon", add}}),
            ctl("FloatingActionButton", 13, {{"icon", add}}),
            ctl("Chip", 14, {{"label", "Chosen"}, {"selected", true}, {"on_select", true}}),
            ctl("Chip", 15, {{"label", "Plain"}}),
            ctl("SegmentedButton", 16, {{"selected", ValueList{"a"}},
                                        {"segments", ValueList{ctl("Segment", 17, {{"value", "a"}, {"label", "Day"}}),
                                                               ctl("Segment", 18, {{"value", "b"}, {"label", "Week"}})}}}),
            ctl("CupertinoFilledButton", 19, {{"content", "Go"}}),
            ctl("CupertinoTintedButton", 20, {{"content", "Tint"}})});
        QVERIFY(!shot.isNull());
        const ColorScheme &s = UiTheme::baseline(dark ? Brightness::Dark : Brightness::Light)->scheme;
        struct Probe {
            qint64 id;
            qreal x, y;
            QColor expected;
            const char *what;
        } probes[] = {
            {10, 6, 20, s.primary, "filled icon button"},
            {11, 6, 20, s.secondaryContainer, "tonal icon button"},
            {12, 0.5, 20, s.outline, "outlined icon button border"},
            {12, 6, 20, s.surface, "outlined icon button inside"},
            {13, 6, 28, s.primaryContainer, "floating action button"},
            {14, 4, 16, s.secondaryContainer, "selected chip"},
            {15, 0.5, 16, s.outlineVariant, "plain chip border"},
            {16, 6, 20, s.secondaryContainer, "selected segment"},
            {19, 4, 22, s.primary, "iOS filled button"},
            {20, 4, 22, over(toggles::withAlpha(s.primary, dark ? 0.26 : 0.12), s.surface), "iOS tinted button"},
        };
        for (const Probe &p : probes) {
            // Button looks are found by their "squareCorners" property instead of "overlayColors".
            const QColor seen = at(shot, h, p.id, "squareCorners", p.x, p.y);
            QVERIFY2(near(seen, p.expected), qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(p.what),
                                                        seen.name(), p.expected.name())));
        }
    }

    // A tooltip's bubble is drawn by the box painter inside a popup; it had no size, so only its
    // text showed.
    void tooltipBubble()
    {
        UiHarness h(QSize(320, 200));
        // "tap" lets a mouse click open the tooltip, min_width 120 makes the bubble at least 60
        // wide on each side of its centre, and the pure green bgcolor makes the bubble easy to
        // pick out.
        const ValueMap tip{{"message", "tip"},
                           {"trigger_mode", "tap"},
                           {"size_constraints", ValueMap{{"min_width", 120}}},
                           {"decoration", ValueMap{{"bgcolor", "#00ff00"}, {"border_radius", 4}}}};
        h.render(ctl("Page", 1, {{"enable_screenshots", true},
                                 {"views", ValueList{ctl("View", 2, {{"controls", ValueList{ctl("Text", 3,
                                     {{"value", "hover me"}, {"tooltip", tip}})}}})}}}));
        // The item that carries "exitDelay" is the tooltip's area; its "shown" property reports
        // whether the tooltip is open.
        QQuickItem *area = findLook(h.find(3), "exitDelay");
        QVERIFY(area);
        const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, centre.toPoint());
        // "shown" turning true does not wait for the popup to be drawn, so the pixel check below
        // polls screenshots.
        QTRY_VERIFY(area->property("shown").toBool());
        // Centred under the area, 24 below its centre, at least 120 wide.
        const QPoint inside = (centre + QPointF(50, 24 + 6)).toPoint();
        QColor seen;
        // The comma expression takes a new screenshot on each retry and stores the pixel in seen,
        // so the failure message shows the last color. The point (centre + (50, 30)) is 50 right
        // of the centre, inside the 60 half-width, and 6 below the bubble's top edge at 24.
        QTRY_VERIFY2((seen = screenshot(h).pixelColor(inside), near(seen, QColor(0, 255, 0))), qPrintable(seen.name()));
    }

    // A ReorderableDragHandle that holds the keyboard focus is ringed in the secondary color,
    // just outside its content; without the focus there is no ring.
    void dragHandleFocusRing()
    {
        UiHarness h(QSize(320, 200));
        ValueList items;
        // Two rows, each a 30x30 blue Container (id 30 + i) inside a handle (id 20 + i) followed
        // by a Text (id 40 + i). The 12 spacing leaves a gap between the box and the text where
        // the ring is sampled.
        for (int i = 0; i < 2; ++i)
            items.append(ctl("Row", 10 + i, {{"spacing", 12}, {"controls", ValueList{
                ctl("ReorderableDragHandle", 20 + i, {{"content", ctl("Container", 30 + i, {{"width", 30}, {"height", 30}, {"bgcolor", "blue"}})}}),
                ctl("Text", 40 + i, {{"value", "Item"}})}}}));
        // show_default_drag_handles is false, so the handles in the rows are the only ones in the
        // list.
        h.render(ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", "light"},
                                 {"views", ValueList{ctl("View", 2, {{"controls", ValueList{
                                     ctl("ReorderableListView", 3, {{"item_extent", 40}, {"show_default_drag_handles", false},
                                                                    {"controls", items}})}}})}}}));
        // The window must be active before key clicks reach it and move the focus.
        h.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        // The handle's own theme supplies the expected colors, not a baseline scheme.
        const ColorScheme &s = h.find(20)->theme().scheme;
        // Beside the first handle's blue box, between it and its text.
        const QRectF box = h.sceneRect(h.find(30));
        // Two pixels right of the box's right edge at its vertical centre, inside the 12-pixel gap
        // before the text.
        const QPoint beside(int(box.right()) + 2, int(box.center().y()));
        QColor seen = screenshot(h).pixelColor(beside);
        // With no focus the gap shows the plain surface.
        QVERIFY2(near(seen, s.surface), qPrintable(seen.name()));
        QTest::keyClick(&h.window, Qt::Key_Tab);
        // The first Tab gives the first handle the focus; the ring color is accepted within 24 per
        // channel instead of the default 6.
        QTRY_VERIFY2((seen = screenshot(h).pixelColor(beside), near(seen, s.secondary, 24)),
                     qPrintable(seen.name() + " vs " + s.secondary.name()));
        QTest::keyClick(&h.window, Qt::Key_Tab); // on to the second handle
        // Once the focus moves on, the first handle's gap returns to the surface color.
        QTRY_VERIFY2((seen = screenshot(h).pixelColor(beside), near(seen, s.surface)), qPrintable(seen.name()));
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUiControlPixels)
#include "test_ui_control_pixels.moc"
