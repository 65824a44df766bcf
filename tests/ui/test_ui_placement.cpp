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
};

QTEST_MAIN(TestUiPlacement)
#include "test_ui_placement.moc"
