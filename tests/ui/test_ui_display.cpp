// Display controls and single-child wrappers: their looks in pixels through the page's
// "take_screenshot", what assistive tools read through QAccessible, and the error views of bad
// values. Runs under a real X server (xvfb-run).

#include "ui_harness.h"

#include "framework/error_control.h"
#include "props/icons.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QSet>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Tests display controls and single-child wrappers by rendering them into a Page through
// UiHarness, then checking scene geometry, counts of pixels near a color inside screenshot
// rectangles, QAccessible interfaces, and the events recorded by the harness host. The helpers
// find a control's look item by a property it carries, turn Material icon names into icon codes,
// and count matching pixels in a rectangle. Several tests drive QTest mouse and key input, or
// apply patches to controls, then poll until events, accessible names or pixels change.
// Accessibility is switched on in initTestCase before any slot queries an interface. The
// data-driven last test feeds bad property values and expects an ErrorControl whose title contains
// a given text.
bool near(QColor a, QColor b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Depth-first, pre-order search from root itself for the first item with the property defined;
// nullptr if none has it.
QQuickItem *findLook(QQuickItem *root, const char *property)
{
    if (root->property(property).isValid())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = findLook(kid, property))
            return found;
    return nullptr;
}

// Linear search of the Material icon table by exact name; the matching index becomes the icon
// code. A name that is not in the table gives -1.
qint64 materialIcon(const char *name)
{
    const auto table = materialIcons();
    for (size_t i = 0; i < table.size(); ++i)
        if (qstrcmp(table[i].name, name) == 0)
            return iconCode(kMaterialIconSet, int(i));
    return -1;
}

// Pixels of a color inside a scene rectangle.
int countNear(const QImage &shot, QRectF rect, QColor color)
{
    int n = 0;
    // toAlignedRect rounds fractional edges outward to whole pixels, and intersecting with the
    // image keeps reads inside it. A rectangle wholly off the image counts 0.
    const QRect r = rect.toAlignedRect().intersected(shot.rect());
    // QRect bottom() and right() are inclusive (top + height - 1), hence the <= bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(shot.pixelColor(x, y), color);
    return n;
}

} // namespace

class TestUiDisplay : public QObject {
    Q_OBJECT

    QImage render(UiHarness &h, const ValueList &controls, const char *direction = "ltr")
    {
        // No spacing and no padding, so controls stack from the top-left edge with no gaps. This
        // is what lets tests expect, for example, a divider as wide as the 300-pixel window.
        ValueMap view = ctl("View", 2, {{"spacing", 0}, {"padding", 0}});
        view.insert("controls", controls);
        // The page's "rtl" flag is true only for the string "rtl"; every other direction renders
        // left to right.
        h.render(ctl("Page", 1, {{"enable_screenshots", true}, {"rtl", QString::fromLatin1(direction) == "rtl"},
                                 {"views", ValueList{view}}}));
        return h.screenshot();
    }

private slots:
    // QAccessible::setActive(true) turns accessibility on before any test queries an interface.
    void initTestCase() { QAccessible::setActive(true); }

    void iconGlyphInItsColor()
    {
        UiHarness h(QSize(300, 200));
        // Two 48-pixel stars: one red, one blue with a green shadow offset by (6, 6).
        const QImage shot = render(h, {ctl("Icon", 10, {{"icon", materialIcon("star")}, {"size", 48}, {"color", "#ff0000"}}),
                                       ctl("Icon", 11, {{"icon", materialIcon("star")}, {"size", 48}, {"color", "#0000ff"},
                                                        {"shadows", ValueMap{{"color", "#00ff00"}, {"offset", ValueList{6, 6}}}}})});
        QVERIFY(!shot.isNull());
        const QRectF icon = h.sceneRect(h.find(10));
        QCOMPARE(icon.size(), QSizeF(48, 48));
        // A star fills a good part of its box, and nothing red lies outside it.
        QVERIFY2(countNear(shot, icon, Qt::red) > 300, "the glyph in its color");
        // The band below the first icon, which holds the blue second icon and its green shadow,
        // must contain no red.
        QCOMPARE(countNear(shot, QRectF(0, icon.bottom() + 1, 300, 150), Qt::red), 0);
        const QRectF shadowed = h.sceneRect(h.find(11));
        QVERIFY(countNear(shot, shadowed, Qt::blue) > 300);
        // The rectangle grows by 8 right and down, enough to take in the shadow's 6-pixel offset.
        QVERIFY2(countNear(shot, shadowed.adjusted(0, 0, 8, 8), Qt::green) > 20, "the shadow shows beside the glyph");
    }

    void dividerLine()
    {
        UiHarness h(QSize(300, 200));
        const QImage shot = render(h, {ctl("Divider", 10, {{"height", 20}, {"thickness", 2}, {"color", "#ff0000"},
                                                           {"leading_indent", 30}}),
                                       ctl("Divider", 11, {})});
        const QRectF box = h.sceneRect(h.find(10));
        QCOMPARE(box.height(), 20.0);
        QCOMPARE(box.width(), 300.0);
        // The middle row of the 20-high box. A 2-thick line may land on rows mid - 1 and mid after
        // rounding, so either row is accepted.
        const int mid = int(box.top() + 10);
        QVERIFY(near(shot.pixelColor(100, mid), Qt::red) || near(shot.pixelColor(100, mid - 1), Qt::red));
        // Two rows below the top lies outside the line.
        QVERIFY(!near(shot.pixelColor(100, int(box.top()) + 2), Qt::red));
        // x = 10 lies inside the 30-pixel leading indent.
        QVERIFY2(!near(shot.pixelColor(10, mid), Qt::red) && !near(shot.pixelColor(10, mid - 1), Qt::red),
                 "the leading indent stays empty");
        // The default divider: 16 high, a line in the theme's outline variant.
        const QRectF plain = h.sceneRect(h.find(11));
        QCOMPARE(plain.height(), 16.0);
        const QColor line = UiTheme::baseline(Brightness::Light)->scheme.outlineVariant;
        // At least 250 matching pixels, which needs close to a full row across the 300-wide box.
        QVERIFY(countNear(shot, plain, line) >= 250);
    }

    void progressIndicators()
    {
        UiHarness h(QSize(300, 200));
        // Bar at 0.5, red on a blue track, 8 high; ring at 0.25; Cupertino indicator at progress
        // 0.5 in green.
        const QImage shot = render(h, {ctl("ProgressBar", 10, {{"value", 0.5}, {"color", "#ff0000"}, {"bgcolor", "#0000ff"},
                                                               {"bar_height", 8}, {"semantics_label", "Upload"}}),
                                       ctl("ProgressRing", 11, {{"value", 0.25}, {"color", "#ff0000"}, {"bgcolor", "#0000ff"}}),
                                       ctl("CupertinoActivityIndicator", 12, {{"progress", 0.5}, {"color", "#00ff00"}})});
        const QRectF bar = h.sceneRect(h.find(10));
        QCOMPARE(bar.height(), 8.0);
        // The bar fills the 300-wide view, so value 0.5 ends near x = 150: x = 60 is in the red
        // part and x = 220 is in the blue track.
        QVERIFY(near(shot.pixelColor(int(bar.left() + 60), int(bar.center().y())), Qt::red));
        QVERIFY(near(shot.pixelColor(int(bar.left() + 220), int(bar.center().y())), Qt::blue));
        const QRectF ring = h.sceneRect(h.find(11));
        // The ring has no size set and comes out 36x36.
        QCOMPARE(ring.size(), QSizeF(36, 36));
        // A quarter is active: its top-right quadrant red, the rest of the circle the track.
        QVERIFY(countNear(shot, QRectF(ring.center().x(), ring.top(), 18, 18), Qt::red) > 20);
        // The lower-left quadrant, starting 2 below the centre, holds no red at value 0.25.
        QCOMPARE(countNear(shot, QRectF(ring.left(), ring.center().y() + 2, 18, 16), Qt::red), 0);
        QVERIFY(countNear(shot, QRectF(ring.left(), ring.center().y(), 18, 18), Qt::blue) > 20);
        // Half of the iOS-style ticks: the right half of the circle only.
        const QRectF ticks = h.sceneRect(h.find(12));
        // A 10x20 strip just right of the centre holds the ticks shown at progress 0.5; the 9
        // pixels at the left edge hold none.
        QVERIFY(countNear(shot, QRectF(ticks.center().x() + 1, ticks.top(), 10, 20), Qt::green) > 4);
        QCOMPARE(countNear(shot, QRectF(ticks.left(), ticks.top(), 9, 20), Qt::green), 0);

        // The item with "barColor" is the bar's look. Its accessible role is ProgressBar, and its
        // name comes from semantics_label.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(findLook(h.find(10), "barColor"));
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ProgressBar);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Upload"));
    }

    void iconAccessibility()
    {
        UiHarness h;
        render(h, {ctl("Icon", 10, {{"icon", materialIcon("star")}, {"semantics_label", "Favourite"}})});
        // The item with "glyph" is the icon's look. semantics_label becomes its accessible name,
        // with the Graphic role.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(findLook(h.find(10), "glyph"));
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Graphic);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Favourite"));
    }

    void placeholderAndSafeArea()
    {
        UiHarness h(QSize(300, 600));
        const QImage shot = render(h, {ctl("Placeholder", 10, {{"fallback_height", 100}, {"color", "#ff0000"}}),
                                       ctl("SafeArea", 11, {{"minimum_padding", 12},
                                                            {"content", ctl("Placeholder", 12, {{"fallback_height", 40}})}})});
        const QRectF box = h.sceneRect(h.find(10));
        // The placeholder spans the 300-pixel width and uses its fallback_height of 100 as its
        // height.
        QCOMPARE(box.size(), QSizeF(300, 100));
        // Both diagonals cross at the centre; the middle of an edge's inside stays clear.
        QVERIFY(countNear(shot, QRectF(box.center() - QPointF(3, 3), QSizeF(6, 6)), Qt::red) > 4);
        // A 3x4 strip on the left edge at mid-height catches the border. The same strip 8 pixels
        // in must be clear, because at mid-height the diagonals are near x = 150 of the 300-wide
        // box.
        QVERIFY(countNear(shot, QRectF(box.left(), box.center().y() - 2, 3, 4), Qt::red) > 0);
        QCOMPARE(countNear(shot, QRectF(box.left() + 8, box.center().y() - 2, 3, 4), Qt::red), 0);
        const QRectF inner = h.sceneRect(h.find(12));
        const QRectF outer = h.sceneRect(h.find(11));
        // The content is inset by minimum_padding (12) on every side of the SafeArea.
        QCOMPARE(inner, outer.adjusted(12, 12, -12, -12));
    }

    // The card's surface, shape, border and margin for each variant; the tint of a surface-colored
    // card; the shadow under an elevated one.
    void cardSurfaces()
    {
        UiHarness h(QSize(300, 420));
        const ColorScheme &scheme = UiTheme::baseline(Brightness::Light)->scheme;
        auto content = [](qint64 id) { return ctl("Container", id, {{"width", 100}, {"height", 60}}); };
        // Four 100x60 contents: a filled card, an outlined card, a surface card with elevation 6
        // and margin 12, and a red card with a square shape.
        const QImage shot = render(h, {ctl("Card", 10, {{"variant", "filled"}, {"content", content(20)}}),
                                       ctl("Card", 11, {{"variant", "outlined"}, {"content", content(21)}}),
                                       ctl("Card", 12, {{"bgcolor", "surface"}, {"elevation", 6}, {"content", content(22)},
                                                        {"margin", 12}}),
                                       ctl("Card", 13, {{"bgcolor", "#ff0000"}, {"shape", ValueMap{{"_type", "roundedRectangle"}, {"radius", 0}}},
                                                        {"content", content(23)}})});
        const QRectF filled = h.sceneRect(h.find(10));
        // 100x60 content plus 4 on each side gives 108x68; the content's inset by 4 shows that the
        // default margin is 4.
        QCOMPARE(filled.size(), QSizeF(108, 68));
        QCOMPARE(h.sceneRect(h.find(20)), filled.adjusted(4, 4, -4, -4));
        QVERIFY(near(shot.pixelColor(filled.center().toPoint()), scheme.surfaceContainerHighest, 2));
        // (5, 5) from the card's top-left lies just past the 4-pixel margin, where the rounded
        // corner leaves the fill out.
        QVERIFY2(!near(shot.pixelColor(int(filled.left()) + 5, int(filled.top()) + 5), scheme.surfaceContainerHighest, 2),
                 "the rounded corner");
        // x = 295 is right of the 108-wide card, so it gives the page color that the margin must
        // match.
        const QColor page = shot.pixelColor(295, int(filled.center().y()));
        QVERIFY2(near(shot.pixelColor(int(filled.left()) + 1, int(filled.center().y())), page, 2), "the margin");

        const QRectF outlined = h.sceneRect(h.find(11));
        // left + 4 is the first column past the margin, on the outline; the border is allowed a
        // tolerance of 12.
        QVERIFY(near(shot.pixelColor(int(outlined.left()) + 4, int(outlined.center().y())), scheme.outlineVariant, 12));
        QVERIFY(near(shot.pixelColor(outlined.center().toPoint()), scheme.surface, 2));

        const QRectF tinted = h.sceneRect(h.find(12));
        const QColor tint = shot.pixelColor(tinted.center().toPoint());
        // The elevated surface card must differ from the plain surface by more than 2 but stay
        // within 40 per channel.
        QVERIFY2(!near(tint, scheme.surface, 2) && near(tint, scheme.surface, 40), "the surface with a little tint");
        // The rect includes the 12-pixel margin, so bottom - 9 lies 3 pixels below the card body,
        // where the shadow should darken the page.
        const QColor below = shot.pixelColor(int(tinted.center().x()), int(tinted.bottom()) - 9);
        QVERIFY2(below.lightness() < 250, "the elevation's shadow under the card");

        const QRectF square = h.sceneRect(h.find(13));
        // With radius 0, the pixel 1 inside the default 4-pixel margin at the corner is already
        // red.
        QVERIFY2(near(shot.pixelColor(int(square.left()) + 5, int(square.top()) + 5), Qt::red, 2), "a square corner");
    }

    void circleAvatar()
    {
        // A temporary directory holds a 32x32 red PNG for the image layer; "missing.png" is never
        // written, so its load fails.
        QTemporaryDir dir;
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath("red.png")));
        UiHarness h(QSize(300, 300));
        const QImage shot = render(h, {ctl("CircleAvatar", 10, {{"content", "AB"}, {"bgcolor", "#0000ff"}, {"color", "#ffffff"}}),
                                       ctl("CircleAvatar", 11, {{"content", "CD"}, {"radius", 30},
                                                                {"foreground_image_src", dir.filePath("red.png")}}),
                                       ctl("CircleAvatar", 12, {{"content", "EF"}, {"bgcolor", "#00ff00"},
                                                                {"foreground_image_src", dir.filePath("missing.png")},
                                                                {"on_image_error", true}})});
        const QRectF plain = h.sceneRect(h.find(10));
        // Without a radius the avatar is 40x40. More than 900 of its 1600 pixels are blue, and the
        // circle covers about 1257 of them.
        QCOMPARE(plain.size(), QSizeF(40, 40));
        QVERIFY(countNear(shot, plain, Qt::blue) > 900);
        QVERIFY2(countNear(shot, plain, Qt::white) > 20, "the initials in the foreground color");
        // Pixel (1, 1) lies outside the circle, so it must not be blue.
        QVERIFY2(!near(shot.pixelColor(plain.topLeft().toPoint() + QPoint(1, 1)), Qt::blue), "a circle");
        const QRectF pictured = h.sceneRect(h.find(11));
        // Radius 30 gives 60x60. The red image fills more than 2500 pixels of the circle's roughly
        // 2827, and the 6x6 corner outside the circle has none.
        QCOMPARE(pictured.size(), QSizeF(60, 60));
        QVERIFY(countNear(shot, pictured, Qt::red) > 2500);
        QCOMPARE(countNear(shot, QRectF(pictured.topLeft(), QSizeF(6, 6)), Qt::red), 0);
        // The image that fails: reported with its layer, and the initials stay.
        QList<RecordedEvent> errors;
        // Only "image_error" events are kept. Exactly one is expected, from avatar 12, with
        // "foreground" as the data naming the failed layer.
        for (const RecordedEvent &e : std::as_const(h.host.events))
            if (e.name == QLatin1String("image_error"))
                errors.append(e);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].id, 12);
        QCOMPARE(errors[0].data, Value("foreground"));
        // After the failed load, the green background and its initials still show.
        QVERIFY(countNear(shot, h.sceneRect(h.find(12)), Qt::green) > 900);
    }

    // Spans draw in their own styles and report taps and hovering for the span control, with the
    // hand cursor over those that react to a tap.
    void spansReportTheirEvents()
    {
        UiHarness h(QSize(400, 100));
        // The tapping span asks for click, enter and exit events and is styled red at size 20. The
        // quiet span has on_click false.
        const ValueMap tap = ctl("TextSpan", 20, {{"text", "TAPME"}, {"on_click", true}, {"on_enter", true}, {"on_exit", true},
                                                 {"style", ValueMap{{"color", "#ff0000"}, {"size", 20}}}});
        const ValueMap quiet = ctl("TextSpan", 21, {{"text", "quiet"}, {"on_click", false}});
        const QImage shot = render(h, {ctl("Text", 10, {{"value", "Hello "}, {"color", "#0000ff"}, {"size", 20}, {"spans", ValueList{tap, quiet}}})});
        const QRectF box = h.sceneRect(h.find(10));
        QVERIFY2(countNear(shot, box, Qt::red) > 40, "the span in its own color");
        QVERIFY2(countNear(shot, box, Qt::blue) > 40, "the value in the text's color");
        // "handLinks" marks the text's look item, which answers linkAt(x, y) with the link under a
        // point.
        QQuickItem *look = findLook(h.find(10), "handLinks");
        QVERIFY(look);
        // Where the span lies: the first point of the text that is its link.
        QPointF at;
        // Scans every 4th row from y = 2 and every 2nd column, stopping at the first point whose
        // link is "span:0", the first entry in spans. The point is moved 6 right, into the span.
        // Since y starts at 2, a found point is never (0, 0), so isNull() means only "not found".
        for (qreal y = 2; y < look->height() && at.isNull(); y += 4) {
            for (qreal x = 0; x < look->width() && at.isNull(); x += 2) {
                QString link;
                QMetaObject::invokeMethod(look, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (link == QLatin1String("span:0"))
                    at = QPointF(x + 6, y);
            }
        }
        QVERIFY(!at.isNull());
        const QPoint scene = look->mapToScene(at).toPoint();
        // Moving over the span must first produce an "enter" event.
        QTest::mouseMove(&h.window, scene);
        // Names of the events recorded for span id 20, in order.
        auto spanEvents = [&] {
            QStringList names;
            for (const RecordedEvent &e : std::as_const(h.host.events))
                if (e.id == 20)
                    names << e.name;
            return names;
        };
        QTRY_COMPARE(spanEvents(), QStringList{"enter"});
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, scene);
        // (390, 90) lies away from the text, so the span reports "exit" after the click.
        QTest::mouseMove(&h.window, QPoint(390, 90));
        QTRY_COMPARE(spanEvents(), (QStringList{"enter", "click", "exit"}));
    }

    // Selectable text reports taps and selection changes with their cause; inside a
    // SelectionArea plain texts become selectable, one selection at a time, reported as "change".
    void selection()
    {
        UiHarness h(QSize(400, 200));
        // A SelectionArea around two plain texts whose changes are reported by the area (id 30).
        const ValueMap area = ctl("SelectionArea", 30, {{"on_change", true}, {"content", ctl("Column", 31, {{"controls", ValueList{
            ctl("Text", 32, {{"value", "first line"}}), ctl("Text", 33, {{"value", "second line"}})}}})}});
        render(h, {ctl("Text", 10, {{"value", "select me"}, {"selectable", true}, {"on_tap", true}, {"on_selection_change", true}}),
                   area});
        // "cause" marks the selectable text's look item; here it also marks plain texts that
        // became selectable inside the area.
        QQuickItem *look = findLook(h.find(10), "cause");
        QVERIFY(look);
        // A click 5 pixels in at mid-height sends "tap" and leaves the caret at the start.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, look->mapToScene(QPointF(5, look->height() / 2)).toPoint());
        auto named = [&](const char *name) {
            for (const RecordedEvent &e : std::as_const(h.host.events))
                if (e.name == QLatin1String(name))
                    return true;
            return false;
        };
        QTRY_VERIFY(named("tap"));
        // Shift+End extends the selection to the end, so the change is reported with cause
        // "keyboard".
        QTest::keyClick(&h.window, Qt::Key_End, Qt::ShiftModifier);
        QTRY_COMPARE(h.host.events.last().data["cause"], Value("keyboard"));
        const RecordedEvent change = h.host.events.last();
        QCOMPARE(change.name, QStringLiteral("selection_change"));
        QCOMPARE(change.data["cause"], Value("keyboard"));
        // "select me" has 9 characters, so the extent offset is 9; the base offset must equal the
        // look's selectionStart.
        QCOMPARE(change.data["selected_text"], Value("select me"));
        QCOMPARE(change.data["selection"]["base_offset"].toInt(), look->property("selectionStart").toInt());
        QCOMPARE(change.data["selection"]["extent_offset"], Value(9));

        QQuickItem *first = findLook(h.find(32), "cause");
        QQuickItem *second = findLook(h.find(33), "cause");
        QVERIFY2(first && second, "texts in a selection area are selectable");
        // Events are cleared so that the count below covers only the area's own reports.
        h.host.events.clear();
        // Characters 0 to 5 of "first line" give "first"; the area reports the selected text as
        // its event data.
        QMetaObject::invokeMethod(first, "select", Q_ARG(int, 0), Q_ARG(int, 5));
        QTRY_VERIFY(!h.host.events.isEmpty());
        QCOMPARE(h.host.events.last().id, 30);
        QCOMPARE(h.host.events.last().data, Value("first"));
        // Characters 7 to 11 of "second line" give "line"; the first text's selection is then
        // cleared, because only one selection exists at a time.
        QMetaObject::invokeMethod(second, "select", Q_ARG(int, 7), Q_ARG(int, 11));
        QTRY_COMPARE(h.host.events.last().data, Value("line"));
        QTRY_COMPARE(first->property("selectedText").toString(), QString());
        QMetaObject::invokeMethod(second, "deselect");
        // Deselecting reports nil data. Three events in total means the first text's clearing sent
        // no report of its own.
        QTRY_VERIFY(h.host.events.last().data.isNil());
        QCOMPARE(h.host.events.size(), 3);
    }

    // Semantics nodes read back through QAccessible: role, name, description, check state, the
    // actions that are switched on (and performing one sends its event); MergeSemantics names one
    // node after the texts inside it, and keeps the name current.
    void semanticsThroughQAccessible()
    {
        UiHarness h(QSize(300, 300));
        // A Semantics button with label, hint, click and long press, a toggled Semantics with an
        // increase action, and a MergeSemantics over a Row of two texts.
        render(h, {ctl("Semantics", 10, {{"label", "Save"}, {"hint", "stores the file"}, {"button", true},
                                         {"on_click", true}, {"on_long_press", false},
                                         {"content", ctl("Text", 20, {{"value", "S"}})}}),
                   ctl("Semantics", 11, {{"label", "Wi-Fi"}, {"toggled", true}, {"on_increase", true},
                                         {"content", ctl("Text", 21, {{"value", "W"}})}}),
                   ctl("MergeSemantics", 12, {{"content", ctl("Row", 22, {{"controls", ValueList{
                       ctl("Text", 23, {{"value", "Alice"}}), ctl("Text", 24, {{"value", "online"}})}}})}})});
        // The accessible node is the control widget's contentItem; role, name and description come
        // from button, label and hint.
        QAccessibleInterface *save = QAccessible::queryAccessibleInterface(h.find(10)->contentItem());
        QVERIFY(save);
        QCOMPARE(save->role(), QAccessible::Button);
        QCOMPARE(save->text(QAccessible::Name), QStringLiteral("Save"));
        QCOMPARE(save->text(QAccessible::Description), QStringLiteral("stores the file"));
        QAccessibleActionInterface *actions = save->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Performing the press action must send a "click" event from the Semantics control.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!h.host.events.isEmpty() && h.host.events.last().id == 10);
        QCOMPARE(h.host.events.last().name, QStringLiteral("click"));

        QAccessibleInterface *wifi = QAccessible::queryAccessibleInterface(h.find(11)->contentItem());
        // toggled makes the node a checkable CheckBox, and the true value makes it checked.
        QCOMPARE(wifi->role(), QAccessible::CheckBox);
        QVERIFY(wifi->state().checkable && wifi->state().checked);

        QAccessibleInterface *merged = QAccessible::queryAccessibleInterface(h.find(12)->contentItem());
        // The merged node's name joins the texts inside with a space.
        QTRY_COMPARE(merged->text(QAccessible::Name), QStringLiteral("Alice online"));
        // The merged name follows a text that changes inside, and a text that joins.
        h.host.controls().get(24)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "away"}}, &h.host);
        QTRY_COMPARE(merged->text(QAccessible::Name), QStringLiteral("Alice away"));
        // Adds Text 25 to the Row's controls; its value is appended to the merged name.
        h.host.controls().get(22)->applyPatch(
            ValueList{ValueList{0, ValueMap{{"controls", ValueList{1}}}}, ValueList{1, 1, 2, ctl("Text", 25, {{"value", "(3)"}})}},
            &h.host);
        QTRY_COMPARE(merged->text(QAccessible::Name), QStringLiteral("Alice away (3)"));
    }

    // A mask blends a gradient over its content (modulate unless set) and clips to its radius;
    // "dstIn" keeps the content where the gradient is opaque.
    void shaderMasks()
    {
        UiHarness h(QSize(300, 200));
        // A white-to-black gradient for the modulated mask, and a red gradient named for its
        // opaque-to-clear alpha for the dstIn mask.
        const ValueMap whiteToBlack{{"_type", "linear"}, {"colors", ValueList{"#ffffff", "#000000"}}};
        const ValueMap opaqueToClear{{"_type", "linear"}, {"colors", ValueList{"#ffff0000", "#00ff0000"}}};
        auto green = [](qint64 id) {
            return ctl("Container", id, {{"width", 200}, {"height", 40}, {"bgcolor", "#00ff00"}});
        };
        const QImage shot = render(h, {ctl("ShaderMask", 10, {{"shader", whiteToBlack}, {"border_radius", 20},
                                                              {"content", green(11)}}),
                                       ctl("ShaderMask", 12, {{"shader", opaqueToClear}, {"blend_mode", "dstIn"},
                                                              {"content", green(13)}})});
        const QRectF modulated = h.sceneRect(h.find(11));
        const int y = int(modulated.center().y());
        // Modulate multiplies the colors: green times white stays green on the left, and green
        // times black turns black on the right.
        QVERIFY(near(shot.pixelColor(int(modulated.left() + 4), y), Qt::green, 24));
        QVERIFY(near(shot.pixelColor(int(modulated.right() - 4), y), Qt::black, 24));
        // Pixel (1, 1) lies outside the radius of 20, so the white page shows there.
        QVERIFY2(near(shot.pixelColor(int(modulated.left() + 1), int(modulated.top() + 1)), Qt::white),
                 "the corner is clipped to the radius");
        const QRectF kept = h.sceneRect(h.find(13));
        // dstIn keeps the green content where the gradient is opaque on the left and lets the
        // white page show where it is clear on the right.
        QVERIFY(near(shot.pixelColor(int(kept.left() + 4), int(kept.center().y())), Qt::green, 24));
        QVERIFY(near(shot.pixelColor(int(kept.right() - 4), int(kept.center().y())), Qt::white, 24));
    }

    // The highlight band sweeps across the content in the content's shape; a disabled shimmer
    // shows its content as it is.
    void shimmerSweeps()
    {
        UiHarness h(QSize(300, 200));
        const ValueMap content = ctl("Container", 11, {{"width", 200}, {"height", 40}, {"bgcolor", "#00ff00"}});
        render(h, {ctl("Shimmer", 10, {{"base_color", "#0000ff"}, {"highlight_color", "#ff0000"},
                                       {"period", 1200}, {"content", content}}),
                   ctl("Shimmer", 12, {{"base_color", "#0000ff"}, {"highlight_color", "#ff0000"}, {"disabled", true},
                                       {"content", ctl("Container", 13, {{"width", 200}, {"height", 40},
                                                                         {"bgcolor", "#00ff00"}})}})});
        const QRectF box = h.sceneRect(h.find(11));
        const int y = int(box.center().y());
        // The effect draws once the window's renderer is up.
        QTRY_VERIFY_WITH_TIMEOUT(!near(h.screenshot().pixelColor(int(box.center().x()), y), Qt::green), 5000);
        QSet<int> bandAt;
        QElapsedTimer clock;
        clock.start();
        // Keeps taking screenshots until the band has been seen in 3 different 20-pixel buckets,
        // or until 10 s have passed.
        while (bandAt.size() < 3 && clock.elapsed() < 10000) {
            const QImage shot = h.screenshot();
            int reddest = -1, best = 0;
            // Scans the box's middle row for the reddest pixel. Every pixel must have green below
            // 60, because the effect covers the content's own color.
            for (int x = int(box.left()); x < int(box.right()); ++x) {
                const QColor c = shot.pixelColor(x, y);
                QVERIFY2(c.green() < 60, "the content's own color is covered");
                if (c.red() > best)
                    best = c.red(), reddest = x;
            }
            // Only a strong red (above 200) counts. x / 20 buckets the band's place, so for
            // example x = 45 and x = 65 count as different places.
            if (best > 200)
                bandAt.insert(reddest / 20);
            const QRectF plain = h.sceneRect(h.find(13));
            // In every frame, the disabled shimmer's content shows its plain green.
            QVERIFY(near(shot.pixelColor(int(plain.center().x()), int(plain.center().y())), Qt::green));
        }
        QVERIFY2(bandAt.size() >= 3, "the band was seen at three places");
    }

    // Every change of the content, or of the switcher itself, switches: the old widget goes out
    // while a new one comes in, and is gone at the end.
    void animatedSwitcherSwitches()
    {
        UiHarness h(QSize(300, 200));
        render(h, {ctl("AnimatedSwitcher", 10, {{"transition", "SCALE"}, {"duration", 200}, {"reverse_duration", 200},
                                                {"content", ctl("Text", 11, {{"value", "first"}})}})});
        // Widgets of control 11 that still have a parent item. During a switch these are the
        // outgoing and the incoming widget; at rest there is one.
        auto shown = [&] {
            QList<ControlWidget *> out;
            for (ControlWidget *w : h.widget->findChildren<ControlWidget *>())
                if (w->control()->id() == 11 && w->parentItem())
                    out.append(w);
            return out;
        };
        QCOMPARE(shown().size(), 1);
        ControlWidget *first = shown().first();
        // At rest the SCALE transition leaves the parent's scale at 1.0.
        QCOMPARE(first->parentItem()->scale(), 1.0);

        // Changing the content's value starts a switch; just after it both widgets are shown, and
        // the old one leaves after the 200 ms duration.
        h.host.controls().get(11)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "value", "second"}}, &h.host);
        h.settle();
        QCOMPARE(shown().size(), 2);
        QVERIFY(shown().contains(first));
        QTRY_VERIFY_WITH_TIMEOUT(shown().size() == 1 && !shown().contains(first), 5000);
        QCOMPARE(shown().first()->parentItem()->scale(), 1.0);

        // Changing the switcher's own duration also starts a switch.
        h.host.controls().get(10)->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "duration", 300}}, &h.host);
        h.settle();
        QCOMPARE(shown().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(shown().size(), 1, 5000);
    }

    // A click on a TransparentPointer reaches its content and what lies behind it; without the
    // wrapper only the top one gets it.
    void transparentPointerLetsTheClickThrough()
    {
        UiHarness h(QSize(300, 200));
        auto box = [](qint64 id, const char *color) {
            return ctl("Container", id, {{"width", 100}, {"height", 100}, {"bgcolor", color}, {"on_click", true}});
        };
        // The first Stack puts a TransparentPointer around the blue box on top of the red one; the
        // second Stack puts the blue box directly on top.
        render(h, {ctl("Stack", 5, {{"controls", ValueList{box(20, "#ff0000"),
                                                            ctl("TransparentPointer", 21, {{"content", box(22, "#0000ff")}})}}}),
                   ctl("Stack", 6, {{"controls", ValueList{box(30, "#ff0000"), box(32, "#0000ff")}}})});
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(22)).center().toPoint());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(32)).center().toPoint());
        QSet<qint64> clicked;
        for (const RecordedEvent &e : std::as_const(h.host.events))
            if (e.name == QLatin1String("click"))
                clicked.insert(e.id);
        // Box 20 gets the click through the wrapper, while box 30 gets nothing because plain box
        // 32 takes it.
        QCOMPARE(clicked, (QSet<qint64>{20, 22, 32}));
    }

    void badValuesShowTheErrorView_data()
    {
        // Each row holds a control with one bad value and a text that the error title must
        // contain.
        QTest::addColumn<ValueMap>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("icon code text") << ctl("Icon", 10, {{"icon", "star"}}) << "";
        QTest::newRow("icon size") << ctl("Icon", 10, {{"icon", 1}, {"size", "big"}}) << "size";
        QTest::newRow("bar value") << ctl("ProgressBar", 10, {{"value", "half"}}) << "value";
        QTest::newRow("divider color") << ctl("Divider", 10, {{"color", "#zz"}}) << "";
        QTest::newRow("safe area without content") << ctl("SafeArea", 10, {})
                                                   << "SafeArea.content must be provided and visible";
        QTest::newRow("selection area without content") << ctl("SelectionArea", 10, {})
                                                        << "SelectionArea.content must be provided and visible";
        QTest::newRow("mask without shader") << ctl("ShaderMask", 10, {{"content", ctl("Text", 11, {{"value", "x"}})}})
                                             << "ShaderMask.shader must be provided";
        QTest::newRow("switcher without content") << ctl("AnimatedSwitcher", 10, {})
                                                  << "AnimatedSwitcher.content must be provided and visible";
        QTest::newRow("shimmer with only base color")
            << ctl("Shimmer", 10, {{"base_color", "#0000ff"}, {"content", ctl("Text", 11, {{"value", "x"}})}})
            << "both base_color and highlight_color";
    }
    void badValuesShowTheErrorView()
    {
        QFETCH(ValueMap, control);
        QFETCH(QString, text);
        UiHarness h;
        render(h, {control});
        // A rejected value makes the widget's contentItem an ErrorControl; qobject_cast gives null
        // otherwise.
        auto *error = qobject_cast<ErrorControl *>(h.find(10)->contentItem());
        QVERIFY(error);
        QVERIFY2(error->title().contains(text), qPrintable(error->title()));
    }
};

// QTEST_MAIN supplies main(), and the moc include compiles the metaobject of the Q_OBJECT class
// declared in this .cpp file.
QTEST_MAIN(TestUiDisplay)
#include "test_ui_display.moc"
