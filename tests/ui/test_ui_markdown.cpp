// Markdown documents and code blocks on a window under a real X server (xvfb-run): what the
// parser's extension sets make of a document, the code theme grammar, highlighted tokens in
// pixels, link and text taps with real clicks, and images that fail.

#include "ui_harness.h"

#include "controls/markdown/highlight_view.h"
#include "props/color_scheme.h"
#include "props/launch_url.h"

#include <QRegularExpression>

namespace {

ValueMap page(const ValueList &controls, const char *mode = "light")
{
    ValueMap view = ctl("View", 99, {{"spacing", 0}, {"padding", 0}});
    view.insert("controls", controls);
    return ctl("Page", 1, {{"enable_screenshots", true}, {"theme_mode", mode}, {"views", ValueList{view}}});
}

ValueMap markdown(const QString &value, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m = ctl("Markdown", 2, {{"value", value}});
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

int count(const QImage &image, QRect area, QColor color, int tolerance = 8)
{
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(image.pixelColor(x, y), color, tolerance);
    return n;
}

// The rich text of every text run of the document, in order.
QStringList runs(UiHarness &h)
{
    QStringList out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->property("selectable").isValid() && item->property("textDocument").isValid()
            && !qobject_cast<HighlightView *>(item->parentItem() ? item->parentItem()->parentItem() : nullptr))
            out << item->property("text").toString();
        for (QQuickItem *kid : item->childItems())
            walk(kid);
    };
    walk(h.window.contentItem());
    return out;
}

QQuickItem *firstRun(UiHarness &h)
{
    QQuickItem *found = nullptr;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!found && item->property("textDocument").isValid())
            found = item;
        for (QQuickItem *kid : item->childItems())
            walk(kid);
    };
    walk(h.window.contentItem());
    return found;
}

} // namespace

class TestUiMarkdown : public QObject {
    Q_OBJECT

private slots:
    // Named styles, maps with wire keys, and what is not a theme.
    void codeThemes()
    {
        const ColorScheme scheme = ColorScheme::baselineLight().resolved();
        const CodeTheme github = parseMarkdownCodeTheme(Value("GitHub"), &scheme);
        QCOMPARE(github.value("keyword").color, QColor("#d73a49"));
        QCOMPARE(github.value("root").backgroundColor, QColor("#ffffff"));
        QVERIFY(!parseMarkdownCodeTheme(Value("monokai-sublime"), &scheme).isEmpty());
        QVERIFY(parseMarkdownCodeTheme(Value("no-such-style"), &scheme).isEmpty());
        QVERIFY(parseMarkdownCodeTheme(Value(12), &scheme).isEmpty());

        const CodeTheme mapped = parseMarkdownCodeTheme(
            ValueMap{{"selector_tag", ValueMap{{"color", "red"}}}, {"class_name", ValueMap{{"color", "#0000ff"}}},
                     {"built_in", ValueMap{{"italic", true}}}, {"keyword", Value()},
                     {"title", ValueMap{{"weight", "bold"}}}},
            &scheme);
        QCOMPARE(QSet<QString>(mapped.keyBegin(), mapped.keyEnd()),
                 (QSet<QString>{"selector-tag", "class", "built_in", "title"}));
        // A scope of parts takes the styles of each part.
        const auto titleClass = codeStyleOf(mapped, "title.class");
        QVERIFY(titleClass);
        QCOMPARE(titleClass->color, QColor(0, 0, 255));
        QCOMPARE(titleClass->fontWeight, 700);
        QVERIFY(!codeStyleOf(mapped, "string"));
    }

    // A Python block in a named style colors its keywords (in the rich text and in pixels) and
    // shows a tab as 8 spaces; a block without a known language is plain, in the scheme's
    // colors; inline code is no block.
    void highlightedCode()
    {
        UiHarness h(QSize(400, 300));
        h.render(page({markdown("```python\nclass Account:\n    def open(self):\n        return [1,\t2]\n```\n\n"
                                "```nosuchlang\nclass Plain\n```\n\nSome `inline` code.",
                                {{"code_theme", "github"}})}));
        const auto views = h.widget->findChildren<HighlightView *>();
        QCOMPARE(views.size(), 2);
        const QString python = views[0]->html();
        QVERIFY2(python.contains("<span style=\"color:#d73a49;\">class</span>"), qPrintable(python));
        QVERIFY(python.contains("<span style=\"color:#d73a49;\">def</span>"));
        QString text = python;
        text.remove(QRegularExpression("<[^>]*>"));
        // A tab inside a line (md4c itself expands those that indent) shows as 8 spaces.
        QVERIFY2(text.contains("return [1,        2]"), qPrintable(text));
        QVERIFY(!views[1]->html().contains("<span"));
        QVERIFY(!runs(h).join("").contains("<pre"));

        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const QRectF first = h.sceneRect(views[0]);
        QVERIFY(count(shot, first.toRect(), QColor("#d73a49"), 40) > 20);
        // The github style's white background, then the scheme's surface-container-highest
        // behind the plain block (the github style applies to both; a theme without a root
        // entry would leave the scheme's).
        QCOMPARE(shot.pixelColor(first.toRect().topLeft() + QPoint(3, 3)), QColor(Qt::white));

        UiHarness plain(QSize(400, 200));
        plain.render(page({markdown("```python\nx = 1\n```")}));
        const ColorScheme scheme = plain.widget->theme().scheme;
        const QImage plainShot = plain.screenshot();
        const QRectF block = plain.sceneRect(plain.widget->findChildren<HighlightView *>().first());
        QVERIFY(near(plainShot.pixelColor(block.toRect().topLeft() + QPoint(3, 3)), scheme.surfaceContainerHighest, 3));
        QVERIFY(count(plainShot, block.toRect(), scheme.onSurfaceVariant, 40) > 10);
    }

    // Tables and task lists come with the GitHub sets (any case), not without a set; in pixels the
    // table has its lines in the divider color and the task boxes are drawn in the primary color.
    void githubTablesAndTasks()
    {
        const QString doc = "| Name | Qty |\n|---|---:|\n| apples | 3 |\n| pears | 12 |\n\n"
                            "- [x] done\n- [ ] open\n\n~~gone~~ and https://example.org";
        {
            UiHarness h(QSize(400, 300));
            h.render(page({markdown(doc)}));
            const QString html = runs(h).join("");
            QVERIFY(!html.contains("<table"));
            QVERIFY(html.contains("| Name | Qty |"));
        }
        UiHarness h(QSize(400, 300));
        h.render(page({markdown(doc, {{"extension_set", "GitHubFlavored"}})}));
        const QString html = runs(h).join("");
        QVERIFY(html.contains("<table"));
        QVERIFY(html.contains("line-through"));
        QVERIFY(html.contains("href=\"link:0\""));

        const QImage shot = h.screenshot();
        QVERIFY(!shot.isNull());
        const ColorScheme scheme = h.widget->theme().scheme;
        QQuickItem *run = firstRun(h);
        const QRect area = h.sceneRect(run).toRect();
        // Table lines: a row of divider-colored pixels across most of the width.
        int longest = 0;
        for (int y = area.top(); y < area.top() + 120; ++y)
            longest = std::max(longest, count(shot, QRect(area.left(), y, area.width(), 1), scheme.outlineVariant, 12));
        QVERIFY2(longest > area.width() * 3 / 4, qPrintable(QString::number(longest)));
        // Check boxes: primary-colored glyph pixels below the table.
        QVERIFY(count(shot, QRect(area.left(), area.top() + 90, 60, 120), scheme.primary, 30) > 20);
    }

    // A click on a link sends "tap_link" with its address (and opens it with
    // "auto_follow_links", in the target); a click on plain text sends "tap_text".
    void linkTaps()
    {
        QList<UrlLaunchRequest> opened;
        setUrlOpener([&](const UrlLaunchRequest &r) {
            opened.append(r);
            return true;
        });
        UiHarness h(QSize(400, 200));
        h.render(page({markdown("[docs](https://example.org/docs) and plain words here\n\n[none]()",
                                {{"on_tap_link", true}, {"on_tap_text", true}, {"auto_follow_links", true},
                                 {"auto_follow_links_target", "_blank"}})}));
        QQuickItem *run = firstRun(h);
        const QPointF origin = h.sceneRect(run).topLeft();
        h.host.events.clear(); // the page's own
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, (origin + QPointF(12, 9)).toPoint());
        QTRY_COMPARE(h.host.events.size(), 1);
        QCOMPARE(h.host.events[0].name, QStringLiteral("tap_link"));
        QCOMPARE(h.host.events[0].data, Value("https://example.org/docs"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].url, QUrl("https://example.org/docs"));
        QCOMPARE(opened[0].target, QStringLiteral("_blank"));

        QTest::qWait(400); // no double click
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, (origin + QPointF(90, 9)).toPoint());
        QTRY_COMPARE(h.host.events.size(), 2);
        QCOMPARE(h.host.events[1].name, QStringLiteral("tap_text"));

        // A link without an address: only the event, with null.
        QTest::qWait(400);
        const QRectF second = h.sceneRect(run);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(int(origin.x()) + 10, int(second.bottom()) - 12));
        QTRY_COMPARE(h.host.events.size(), 3);
        QCOMPARE(h.host.events[2].name, QStringLiteral("tap_link"));
        QCOMPARE(h.host.events[2].data, Value());
        QCOMPARE(opened.size(), 1);

        // Selectable text: a click beside the link is "tap_text", one on it "tap_link", and a drag
        // that selects words is neither.
        UiHarness s(QSize(400, 200));
        s.render(page({markdown("[docs](https://example.org/docs) and plain words here",
                                {{"selectable", true}, {"on_tap_link", true}, {"on_tap_text", true},
                                 {"on_selection_change", true}})}));
        QQuickItem *text = firstRun(s);
        QTRY_VERIFY(text->property("selectable").toBool());
        const QPointF at = s.sceneRect(text).topLeft();
        auto sent = [&](const char *name) {
            int n = 0;
            for (const RecordedEvent &e : s.host.events)
                n += e.name == QLatin1String(name);
            return n;
        };
        s.host.events.clear();
        QTest::qWait(400);
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, (at + QPointF(90, 9)).toPoint());
        QTRY_COMPARE(sent("tap_text"), 1);
        QTest::qWait(400);
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, (at + QPointF(12, 9)).toPoint());
        QTRY_COMPARE(sent("tap_link"), 1);
        QTest::qWait(400);
        QTest::mousePress(&s.window, Qt::LeftButton, {}, (at + QPointF(60, 9)).toPoint());
        for (int x = 70; x <= 160; x += 10)
            QTest::mouseMove(&s.window, (at + QPointF(x, 9)).toPoint());
        QTest::mouseRelease(&s.window, Qt::LeftButton, {}, (at + QPointF(160, 9)).toPoint());
        QTRY_VERIFY(!text->property("selectedText").toString().isEmpty());
        QTRY_VERIFY(sent("selection_change") > 0);
        QCOMPARE(sent("tap_text"), 1);
        QCOMPARE(sent("tap_link"), 1);
        QCOMPARE(opened.size(), 1);
        setUrlOpener({});
    }

    // A long document in a scrolling column: only the runs near the view have items, at the top
    // and after scrolling to the end, and the document is as tall as all of its runs.
    void longDocumentMakesRunsInView()
    {
        QString doc;
        for (int i = 0; i < 400; ++i)
            doc += QStringLiteral("## Part %1\n\nThe words of mark-%1-end run on for a while so that they wrap "
                                  "in a narrow view, twice or more.\n\n").arg(i);
        UiHarness h(QSize(400, 300));
        h.render(ctl("Column", 3, {{"scroll", "auto"}, {"height", 300}, {"controls", ValueList{markdown(doc)}}}));
        const QString top = runs(h).join("");
        QVERIFY(top.contains("mark-0-end"));
        QVERIFY(!top.contains("mark-399-end"));
        QVERIFY2(runs(h).size() < 20, qPrintable(QString::number(runs(h).size())));
        QVERIFY(h.find(2)->height() > 400 * 60);

        bool done = false;
        h.control->invokeMethod("scroll_to", ValueMap{{"offset", -1}}, [&](Value, std::optional<QString>) { done = true; });
        QTRY_VERIFY(done);
        QTRY_VERIFY(runs(h).join("").contains("mark-399-end"));
        QVERIFY(!runs(h).join("").contains("mark-0-end"));
        QVERIFY(runs(h).size() < 20);
    }

    // An image that cannot be loaded shows the error content in its place.
    void imageError()
    {
        UiHarness h(QSize(400, 300));
        h.render(page({markdown("Before\n\n![missing picture](/no/such/picture.png)\n\nAfter",
                                {{"image_error_content", ctl("Text", 5, {{"value", "Image failed"}})}})}));
        QTRY_VERIFY(h.find(5) && h.find(5)->isVisible() && h.find(5)->parentItem());
        const QStringList texts = runs(h);
        QCOMPARE(texts.size(), 2);
        QVERIFY(h.sceneRect(h.find(5)).top() > h.sceneRect(firstRun(h)).bottom() - 1);
    }
};

QTEST_MAIN(TestUiMarkdown)
#include "test_ui_markdown.moc"
