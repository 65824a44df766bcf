// The looks of the text fields in pixels through the page's "take_screenshot", light and dark:
// the outline, underline and filled frames, the focused border, the floating label, the error
// line and the iOS-style box. Runs under a real X server (xvfb-run).

#include "ui_harness.h"

#include "framework/render_context.h"

#include <QImage>

namespace {

bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QQuickItem *withProperty(QQuickItem *root, const char *property)
{
    if (root->property(property).isValid())
        return root;
    for (QQuickItem *kid : root->childItems())
        if (QQuickItem *found = withProperty(kid, property))
            return found;
    return nullptr;
}

// Any pixel of the rows y - 3 to y + 3 between x0 and x1 (scene coordinates) near the color.
bool rowHas(const QImage &shot, int y, int x0, int x1, QColor color)
{
    for (int row = y - 3; row <= y + 3; ++row)
        for (int x = x0; x < x1; ++x)
            if (near(shot.pixelColor(x, row), color))
                return true;
    return false;
}

} // namespace

class TestUiInputPixels : public QObject {
    Q_OBJECT

    QImage render(UiHarness &h, bool dark, const ValueList &controls)
    {
        ValueMap view = ctl("View", 2, {{"spacing", 12}, {"padding", 16}});
        view.insert("controls", controls);
        h.render(ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", dark ? "dark" : "light"},
                                 {"views", ValueList{view}}}));
        h.window.requestActivate();
        [&] { QVERIFY(QTest::qWaitForWindowActive(&h.window)); }();
        // Floating labels that moved (on focus) are in place.
        for (QQuickItem *label : h.widget->findChildren<QQuickItem *>(QStringLiteral("fieldLabel")))
            [&] { QTRY_COMPARE(label->scale(), label->parentItem()->property("floating").toBool() ? 0.75 : 1.0); }();
        return h.screenshot();
    }

    QRect box(UiHarness &h, qint64 id) { return h.sceneRect(withProperty(h.find(id), "focusBorderWidth")).toRect(); }

private slots:
    void frames_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void frames()
    {
        QFETCH(bool, dark);
        UiHarness h(QSize(420, 520));
        const QImage shot = render(h, dark, {
            ctl("TextField", 10, {{"label", "Outlined"}, {"value", "text"}}),
            ctl("TextField", 11, {{"label", "Filled"}, {"filled", true}, {"border", "underline"}}),
            ctl("TextField", 12, {{"label", "Error"}, {"error", "Required"}, {"value", "x"}}),
            ctl("TextField", 13, {{"label", "Focused"}, {"autofocus", true}}),
            ctl("CupertinoTextField", 14, {{"placeholder_text", "iOS"}}),
        });
        QVERIFY(!shot.isNull());

        shot.save(QStringLiteral("/tmp/vorn_input_%1.png").arg(dark ? "dark" : "light"));
        const ColorScheme &s = h.find(10)->theme().scheme;

        // Outlined: the left edge in the outline color; the label floats on the top edge.
        const QRect outlined = box(h, 10);
        QVERIFY(near(shot.pixelColor(outlined.left(), outlined.center().y()), s.outline));
        QVERIFY(rowHas(shot, outlined.top(), outlined.left() + 16, outlined.left() + 60, s.onSurfaceVariant));
        // The notch: no border under the floating label.
        QVERIFY(!near(shot.pixelColor(outlined.left() + 20, outlined.top()), s.outline, 8));
        QVERIFY(near(shot.pixelColor(outlined.right() - 10, outlined.top()), s.outline));

        // Filled: the container color inside, the indicator line at the bottom.
        const QRect filled = box(h, 11);
        QVERIFY(near(shot.pixelColor(filled.right() - 10, filled.top() + 10), s.surfaceContainerHighest, 6));
        QVERIFY(near(shot.pixelColor(filled.center().x(), filled.bottom()), s.onSurfaceVariant));

        // Error: the border and the line below in the error color.
        const QRect error = box(h, 12);
        QVERIFY(near(shot.pixelColor(error.left(), error.center().y()), s.error));
        QVERIFY(rowHas(shot, error.bottom() + 12, error.left() + 16, error.left() + 60, s.error));

        // Focused: a 2-pixel primary border.
        const QRect focused = box(h, 13);
        QCOMPARE(h.find(13)->findChild<QQuickItem *>("fieldLabel")->x(), 16.0);
        QVERIFY(near(shot.pixelColor(focused.left(), focused.center().y()), s.primary));
        QVERIFY(near(shot.pixelColor(focused.left() + 1, focused.center().y()), s.primary));

        // iOS-style: a white (black) box with the hairline border, the placeholder inside.
        const QRect ios = h.sceneRect(h.find(14)).toRect();
        QVERIFY(near(shot.pixelColor(ios.right() - 20, ios.center().y()), dark ? Qt::black : Qt::white, 6));
    }

    // State colors: a filled field's fill takes "focus_color" while focused, and a search bar's
    // surface "bar_overlay_color" for its state (here focused).
    void focusColors()
    {
        UiHarness h(QSize(420, 300));
        render(h, false, {
            ctl("TextField", 10, {{"filled", true}, {"focus_color", "#ff0000"}, {"autofocus", true}}),
            ctl("TextField", 11, {{"filled", true}, {"focus_color", "#ff0000"}}),
        });
        const QRect focused = box(h, 10), idle = box(h, 11);
        QTRY_VERIFY(near(h.screenshot().pixelColor(focused.right() - 10, focused.top() + 10), Qt::red, 6));
        QVERIFY(!near(h.screenshot().pixelColor(idle.right() - 10, idle.top() + 10), Qt::red, 60));

        UiHarness b(QSize(420, 200));
        render(b, false, {ctl("SearchBar", 12, {{"autofocus", true},
                                                {"bar_overlay_color", ValueMap{{"focused", "#00ff00"}}}})});
        const QRect bar = b.sceneRect(b.find(12)).toRect();
        QTRY_VERIFY(near(b.screenshot().pixelColor(bar.right() - 40, bar.center().y()), Qt::green, 6));
    }

    // The search bar (a rounded surface) and its view opened over the bar's place with the
    // suggestion controls; the autocomplete's options under its field.
    void searchAndOptions()
    {
        UiHarness h(QSize(420, 520));
        const QImage closed = render(h, false, {
            ctl("SearchBar", 10, {{"bar_hint_text", "Search fruit"}, {"value", "pe"},
                                  {"controls", ValueList{ctl("Text", 20, {{"value", "Pear"}}),
                                                         ctl("Text", 21, {{"value", "Peach"}})}}}),
            ctl("AutoComplete", 11, {{"suggestions", ValueList{ValueMap{{"value", "Pear"}}, ValueMap{{"value", "Peach"}}}}}),
        });
        const ColorScheme &s = h.find(10)->theme().scheme;
        const QRect bar = h.sceneRect(h.find(10)).toRect();
        closed.save(QStringLiteral("/tmp/vorn_input_bar.png"));
        QCOMPARE(bar.height(), 56);
        QVERIFY(near(closed.pixelColor(bar.right() - 40, bar.center().y()), s.surfaceContainerHigh, 6));
        // Rounded ends: the corner pixel is the page, not the bar.
        QVERIFY(!near(closed.pixelColor(bar.left() + 1, bar.top() + 1), s.surfaceContainerHigh, 3));

        // Options: typing into the autocomplete lists both suggestions under it.
        QQuickItem *field = withProperty(h.find(11), "navigation");
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(field).center().toPoint());
        QTest::keyClick(&h.window, 'p');
        QQuickItem *host = withProperty(h.find(11), "highlighted");
        QTRY_VERIFY(host->property("opened").toBool());
        const QImage options = h.screenshot();
        options.save(QStringLiteral("/tmp/vorn_input_options.png"));
        const QRect under = h.sceneRect(h.find(11)).toRect();
        QVERIFY(near(options.pixelColor(under.right() - 20, under.bottom() + 24), s.secondaryContainer, 6));
        QVERIFY(near(options.pixelColor(under.right() - 20, under.bottom() + 72), s.surfaceContainer, 6));

        bool answered = false;
        h.find(10)->control()->invokeMethod("open_view", {}, [&](Value, std::optional<QString>) { answered = true; });
        QTRY_VERIFY(answered);
        QTRY_VERIFY(h.find(21) && h.find(21)->window());
        QTest::qWait(300); // the view's enter animation
        const QImage open = h.screenshot();
        open.save(QStringLiteral("/tmp/vorn_input_search.png"));
        const QRect second = h.sceneRect(h.find(21)).toRect();
        QVERIFY(second.top() > bar.top() + 56); // under the header
        QVERIFY(near(open.pixelColor(bar.right() - 10, second.center().y()), s.surfaceContainerHigh, 6));
    }
};

QTEST_MAIN(TestUiInputPixels)
#include "test_ui_input_pixels.moc"
