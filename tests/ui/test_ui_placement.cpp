// Where things land on screen in ordinary app layouts, in pixels: button labels, texts beside
// and inside other controls, colors after a theme switch. Runs under xvfb-run.

#include "ui_harness.h"

#include <QImage>

Q_DECLARE_METATYPE(ValueMap)

namespace {

ValueMap page(const ValueList &controls)
{
    ValueMap view = ctl("View", 2);
    view.insert("controls", controls);
    return ctl("Page", 1, {{"enable_screenshots", true}, {"views", ValueList{view}}});
}

int luminance(QColor c) { return qGray(c.rgb()); }

// The bounding box of the pixels inside rect that pass the test.
template <typename Pred>
QRect inkBox(const QImage &shot, QRect rect, Pred pass)
{
    QRect box;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (pass(shot.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestUiPlacement : public QObject {
    Q_OBJECT

    const ColorScheme &light() const { return UiTheme::baseline(Brightness::Light)->scheme; }

private slots:
    // A button given a size, or stretched by its parent, keeps its label in the middle and stays
    // a stadium wider than tall.
    void buttonLabelCentred_data()
    {
        QTest::addColumn<ValueMap>("tree");
        const ValueMap sized = ctl("FilledButton", 3, {{"content", "Save"}, {"width", 220}, {"height", 64}});
        const ValueMap tall = ctl("FilledButton", 3, {{"content", "Save"}, {"height", 64}});
        const ValueMap expanded = ctl("Row", 4, {{"controls", ValueList{ctl("FilledButton", 3, {{"content", "Save"}, {"expand", true}})}}});
        QTest::newRow("width and height") << page(ValueList{sized});
        QTest::newRow("height only") << page(ValueList{tall});
        QTest::newRow("expanded in a row") << page(ValueList{expanded});
    }
    void buttonLabelCentred()
    {
        QFETCH(ValueMap, tree);
        UiHarness h(QSize(400, 200));
        h.render(tree);
        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QRect button = h.sceneRect(h.find(3)).toRect();
        QVERIFY(button.width() > button.height());
        // The label is white (on-primary) on the primary container; the light page shows at
        // the round ends, which are left out.
        const int end = button.height() / 2;
        const QRect ink = inkBox(shot, button.adjusted(end, 3, -end, -3), [](QColor c) { return luminance(c) > 200; });
        QVERIFY2(ink.isValid(), "no label drawn");
        const QPointF off = QRectF(ink).center() - QRectF(button).center();
        QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 3,
                 qPrintable(QStringLiteral("label %1 off centre of button %2 by %3, %4")
                                .arg(QString::number(ink.x()), QString::number(button.x()),
                                     QString::number(off.x()), QString::number(off.y()))));
    }

    // A Text given as the label draws in the button's content color, not the page's text color.
    void textLabelTakesTheContentColor()
    {
        UiHarness h(QSize(300, 120));
        h.render(page(ValueList{ctl("FilledButton", 3, {{"content", ctl("Text", 4, {{"value", "Go on"}, {"size", 20}})}})}));
        const QImage shot = h.screenshot();
        const QRect button = h.sceneRect(h.find(3)).toRect().adjusted(3, 3, -3, -3);
        const int primary = luminance(light().primary);
        const QRect white = inkBox(shot, button, [](QColor c) { return luminance(c) > 220; });
        const QRect dark = inkBox(shot, button, [primary](QColor c) { return luminance(c) < primary - 30; });
        QVERIFY2(white.width() > 20, "the label is not drawn in on-primary");
        QVERIFY2(!dark.isValid(), "part of the label is darker than the container");
    }

    // A single-line text is as tall as its line (40 px at the body style's height: 20/14 of the
    // size) with the extra room spread evenly: centred in a box or beside a button, its capitals
    // sit in the middle.
    void textLineCentred_data()
    {
        QTest::addColumn<ValueMap>("tree");
        const ValueMap text = ctl("Text", 4, {{"value", "HEH"}, {"size", 40}, {"color", "black"}});
        QTest::newRow("centred in a container")
            << page(ValueList{ctl("Container", 3, {{"width", 300}, {"height", 120}, {"alignment", ValueMap{{"x", 0}, {"y", 0}}}, {"content", text}})});
        QTest::newRow("beside a button in a row")
            << page(ValueList{ctl("Row", 3, {{"vertical_alignment", "center"},
                                             {"controls", ValueList{ctl("Container", 5, {{"width", 20}, {"height", 120}}), text}}})});
    }
    void textLineCentred()
    {
        QFETCH(ValueMap, tree);
        UiHarness h(QSize(400, 200));
        h.render(tree);
        const QImage shot = h.screenshot();
        ControlWidget *text = h.find(4);
        QVERIFY(std::abs(text->height() - 40 * 20.0 / 14) < 1);
        const QRect box = h.sceneRect(h.find(3)).toRect();
        const QRect ink = inkBox(shot, box, [](QColor c) { return luminance(c) < 100; });
        QVERIFY(ink.isValid());
        const qreal off = QRectF(ink).center().y() - QRectF(box).center().y();
        QVERIFY2(std::abs(off) <= 3, qPrintable(QStringLiteral("capitals %1 px off centre").arg(off)));
    }

    // Light to dark on a running page: texts, nested ones too, take the dark on-surface and
    // buttons the dark primary, as on a page that starts dark.
    void themeSwitchReachesEveryControl()
    {
        UiHarness h(QSize(300, 200));
        const ValueMap boxed = ctl("Container", 5, {{"padding", 4}, {"content", ctl("Text", 6, {{"value", "Nested"}, {"size", 24}})}});
        ValueMap tree = page(ValueList{ctl("Column", 3, {{"controls", ValueList{ctl("Text", 4, {{"value", "Hello"}, {"size", 24}}), boxed,
                                                                                 ctl("FilledButton", 7, {{"content", "Go"}})}}})});
        tree.insert("theme_mode", "light");
        h.render(tree);
        h.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "theme_mode", "dark"}}, &h.host);
        const QImage shot = h.screenshot();
        const ColorScheme &dark = UiTheme::baseline(Brightness::Dark)->scheme;
        QVERIFY(luminance(shot.pixelColor(295, 195)) < 60); // the page itself is dark
        for (qint64 id : {4, 6}) {
            const QRect text = h.sceneRect(h.find(id)).toRect();
            const QRect bright = inkBox(shot, text, [](QColor c) { return luminance(c) > 170; });
            QVERIFY2(bright.width() > 20, qPrintable(QStringLiteral("text %1 is not light on the dark page").arg(id)));
        }
        const QRect button = h.sceneRect(h.find(7)).toRect();
        const QColor fill = shot.pixelColor(button.left() + button.height() / 2, button.top() + 4);
        QVERIFY2(std::abs(luminance(fill) - luminance(dark.primary)) < 12,
                 qPrintable(fill.name() + QStringLiteral(" is not the dark primary ") + dark.primary.name()));
    }
};

QTEST_MAIN(TestUiPlacement)
#include "test_ui_placement.moc"
