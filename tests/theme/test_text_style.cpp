/*
 * Tests text style parsing and its use. It covers how weight and decoration values are read, a map
 * with every supported key, shadows and foreground paint, conversion to `QFont`, and merging with
 * a parent style. Further tests cover text theme style names, selection offsets clamped to a text
 * length, and clickable inline spans. Spans are built from a `Control` tree; their taps report
 * events through a sender callback and open addresses through an opener callback.
 */
#include "props/text_style.h"

#include "models/control.h"
#include "models/errors.h"

#include <QTest>

// `std::optional<int>` must be registered as a metatype before it can serve as a `QTest` data
// column.
Q_DECLARE_METATYPE(std::optional<int>)

class TestTextStyle : public QObject {
    Q_OBJECT

private slots:
    // Named weights ("normal", "Bold") match regardless of case and give a weight with no font
    // variation. A lowercase "w" number gives a "wght" variation axis, and a weight only for
    // values such as 100 or 700. "W700" gives the weight without a variation, "wide" gives an axis
    // of 0, and "heavy" gives nothing.
    void weights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("weight");
        QTest::addColumn<double>("axis"); // -1: no variation
        QTest::newRow("normal") << "normal" << std::optional(400) << -1.0;
        QTest::newRow("Bold") << "Bold" << std::optional(700) << -1.0;
        QTest::newRow("w100") << "w100" << std::optional(100) << 100.0;
        QTest::newRow("w700") << "w700" << std::optional(700) << 700.0;
        QTest::newRow("W700") << "W700" << std::optional(700) << -1.0;
        QTest::newRow("w350") << "w350" << std::optional<int>() << 350.0;
        QTest::newRow("w1000") << "w1000" << std::optional<int>() << 1000.0;
        QTest::newRow("wide") << "wide" << std::optional<int>() << 0.0;
        QTest::newRow("heavy") << "heavy" << std::optional<int>() << -1.0;
    }
    void weights()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, weight);
        QFETCH(double, axis);
        const TextStyle s = *parseTextStyle(Value(ValueMap{{"weight", name}}), nullptr);
        QCOMPARE(s.fontWeight, weight);
        // An axis of −1 in the table stands for "no variation expected".
        if (axis < 0)
            QVERIFY(!s.fontVariations);
        else
            QCOMPARE(s.fontVariations, (QList<FontVariation>{{"wght", axis}}));
    }

    // The value is read as bits: 1 is underline, 5 adds line-through, and 7 sets all three
    // decorations. Zero, and 8 (which has no known bit), leave the decoration unset.
    void decorations_data()
    {
        QTest::addColumn<Value>("bits");
        QTest::addColumn<int>("expected"); // -1: unset
        QTest::newRow("absent") << Value() << -1;
        QTest::newRow("zero") << Value(0) << -1;
        QTest::newRow("underline") << Value(1) << int(TextDecoration::Underline);
        QTest::newRow("underline and line-through") << Value(5)
                                                     << int(TextDecoration::Underline | TextDecoration::LineThrough);
        QTest::newRow("all three") << Value(7) << 7;
        QTest::newRow("only bits above 4") << Value(8) << -1;
    }
    void decorations()
    {
        QFETCH(Value, bits);
        QFETCH(int, expected);
        const TextStyle s = *parseTextStyle(Value(ValueMap{{"decoration", bits}}), nullptr);
        if (expected < 0)
            QVERIFY(!s.decoration);
        else
            QCOMPARE(int(*s.decoration), expected);
    }

    void fullStyleMap()
    {
        ColorScheme scheme = ColorScheme::baselineLight();
        scheme.primary = QColor(0x11, 0x22, 0x33);
        // Covers every key in one map. "primary" resolves through the scheme, and the leading byte
        // of "#80FF0000" becomes the alpha (0x80). "unknown_key" is ignored without error.
        const Value map(ValueMap{{"size", 14},
                                 {"italic", true},
                                 {"font_family", "Roboto"},
                                 {"height", 1.5},
                                 {"letter_spacing", 0.5},
                                 {"word_spacing", 2},
                                 {"color", "primary"},
                                 {"bgcolor", "#80FF0000"},
                                 {"decoration_color", "red"},
                                 {"decoration_style", "Wavy"},
                                 {"decoration_thickness", 2.5},
                                 {"overflow", "ellipsis"},
                                 {"text_baseline", "ideographic"},
                                 {"unknown_key", 1}});
        const TextStyle s = *parseTextStyle(map, &scheme);
        QCOMPARE(s.fontSize, 14.0);
        QCOMPARE(s.italic, true);
        QCOMPARE(s.fontFamily, QStringLiteral("Roboto"));
        QCOMPARE(s.height, 1.5);
        QCOMPARE(s.letterSpacing, 0.5);
        QCOMPARE(s.wordSpacing, 2.0);
        QCOMPARE(s.color, std::optional(QColor(0x11, 0x22, 0x33)));
        QCOMPARE(s.backgroundColor->alpha(), 0x80);
        // Only presence is checked for the decoration color.
        QVERIFY(s.decorationColor.has_value());
        QCOMPARE(s.decorationStyle, std::optional(TextDecorationStyle::Wavy));
        QCOMPARE(s.decorationThickness, 2.5);
        QCOMPARE(s.overflow, std::optional(TextOverflow::Ellipsis));
        QCOMPARE(s.textBaseline, std::optional(TextBaseline::Ideographic));

        // Unknown enumeration texts leave their fields unset; without a scheme "primary" is no color.
        const TextStyle loose = *parseTextStyle(Value(ValueMap{{"overflow", "scroll"}, {"color", "primary"}}), nullptr);
        QVERIFY(!loose.overflow && !loose.color);
    }

    void shadowsAndForeground()
    {
        // A single shadow map becomes a one-element list, and a list gives one shadow per element.
        const TextStyle s = *parseTextStyle(
            Value(ValueMap{{"shadow", ValueMap{{"blur_radius", 2}, {"color", "red"}}},
                           {"foreground", ValueMap{{"style", "stroke"}, {"stroke_width", 3}}}}),
            nullptr);
        QCOMPARE(s.shadows->size(), 1);
        QCOMPARE(s.shadows->first().blurRadius, 2.0);
        QCOMPARE(s.foreground->style, PaintingStyle::Stroke);
        QCOMPARE(s.foreground->strokeWidth, 3.0);
        const TextStyle two = *parseTextStyle(Value(ValueMap{{"shadow", ValueList{ValueMap{}, ValueMap{}}}}), nullptr);
        QCOMPARE(two.shadows->size(), 2);
        // Without a "foreground" entry the foreground paint stays unset.
        QVERIFY(!two.foreground);
    }

    void toFont()
    {
        const TextStyle s = *parseTextStyle(
            Value(ValueMap{{"size", 18}, {"weight", "w600"}, {"italic", true}, {"decoration", 5}, {"font_family", "Serif"}}),
            nullptr);
        // The size becomes a pixel size, "w600" becomes `QFont::DemiBold`, and decoration 5
        // becomes underline plus strike-out without overline.
        const QFont f = s.font();
        QCOMPARE(f.pixelSize(), 18);
        QCOMPARE(f.weight(), QFont::DemiBold);
        QVERIFY(f.italic() && f.underline() && f.strikeOut() && !f.overline());
        QCOMPARE(f.families().value(0), QStringLiteral("Serif"));
        // Unset fields keep the base font's.
        QFont base;
        base.setItalic(true);
        base.setPixelSize(30);
        QVERIFY(TextStyle().font(base).italic());
        QCOMPARE(TextStyle().font(base).pixelSize(), 30);
    }

    void nullAndWrongKinds()
    {
        // A null value gives no style unless a default is passed, in which case that default comes
        // back unchanged. A string throws `TypeError`.
        QVERIFY(!parseTextStyle(Value(), nullptr));
        TextStyle def;
        def.fontSize = 9;
        QCOMPARE(parseTextStyle(Value(), nullptr, def), std::optional(def));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseTextStyle(Value("bold"), nullptr));
    }

    void italicFalseInherits()
    {
        TextStyle parent;
        parent.italic = true;
        parent.fontSize = 20;
        // The parsed "italic" false is kept in the child itself.
        const TextStyle child = *parseTextStyle(Value(ValueMap{{"italic", false}, {"size", 12}}), nullptr);
        QVERIFY(!child.italic);
        // While the child inherits, which is the default, merging keeps the parent's italic true
        // but takes the child's set size.
        const TextStyle merged = parent.merge(child);
        QCOMPARE(merged.italic, true);
        QCOMPARE(merged.fontSize, 12.0);

        TextStyle full = child;
        // With `inherit` false, the child replaces the parent's values, so its italic false wins.
        full.inherit = false;
        QVERIFY(!parent.merge(full).italic);
    }

    // Theme style names match regardless of case but must be written without underscores. Unknown
    // names and null give no style.
    void themeStyleNames_data()
    {
        QTest::addColumn<Value>("name");
        QTest::addColumn<int>("style"); // -1: none
        QTest::newRow("BodyLarge") << Value("BodyLarge") << int(TextTheme::BodyLarge);
        QTest::newRow("bodylarge") << Value("bodylarge") << int(TextTheme::BodyLarge);
        QTest::newRow("DISPLAYSMALL") << Value("DISPLAYSMALL") << int(TextTheme::DisplaySmall);
        QTest::newRow("labelMedium") << Value("labelMedium") << int(TextTheme::LabelMedium);
        QTest::newRow("body_large") << Value("body_large") << -1;
        QTest::newRow("null") << Value() << -1;
        QTest::newRow("caption") << Value("caption") << -1;
    }
    void themeStyleNames()
    {
        QFETCH(Value, name);
        QFETCH(int, style);
        const TextTheme theme = TextTheme::material(Qt::black);
        const auto s = parseTextThemeStyle(name, theme);
        if (style < 0)
            QVERIFY(!s);
        else
            QCOMPARE(*s, theme.styles[style]);
    }

    // Offsets are clamped to 0..length, and start and end are the smaller and larger of the
    // clamped offsets. For example, base 5 with length 3 becomes 3, extent 2 stays 2, and so start
    // is 2 and end is 3. Missing offsets default to 0.
    void selectionClamping_data()
    {
        QTest::addColumn<Value>("map");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("beyond the text") << Value(ValueMap{{"base_offset", 5}, {"extent_offset", 2}}) << 3 << 3 << 2 << 2 << 3;
        QTest::newRow("negative") << Value(ValueMap{{"base_offset", -4}, {"extent_offset", 1}}) << 3 << 0 << 1 << 0 << 1;
        QTest::newRow("defaults") << Value(ValueMap{}) << 3 << 0 << 0 << 0 << 0;
    }
    void selectionClamping()
    {
        QFETCH(Value, map);
        QFETCH(int, length);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(int, start);
        QFETCH(int, end);
        const TextSelection s = *parseTextSelection(map, length);
        QCOMPARE(s.baseOffset, base);
        QCOMPARE(s.extentOffset, extent);
        QCOMPARE(s.start(), start);
        QCOMPARE(s.end(), end);
    }

    void selectionMap()
    {
        // A null value gives no selection.
        QVERIFY(!parseTextSelection(Value(), 10));
        const TextSelection s = *parseTextSelection(
            Value(ValueMap{{"base_offset", 1}, {"extent_offset", 4}, {"affinity", "UPSTREAM"}, {"directional", true}}), 10);
        const ValueMap expected{{"base_offset", 1}, {"extent_offset", 4}, {"affinity", "upstream"}, {"directional", true}};
        // The affinity is read regardless of case and written back in lowercase.
        QCOMPARE(s.toMap(), expected);
    }

    void spans()
    {
        // Builds a Text control whose "spans" children are TextSpan controls: one nested, one with
        // only a url, one disabled, and one whose url map has no address.
        const ControlPtr text = Control::fromMap(
            ValueMap{{"_c", "Text"},
                     {"_i", 1},
                     {"spans",
                      ValueList{ValueMap{{"_c", "TextSpan"},
                                         {"_i", 2},
                                         {"text", "link"},
                                         {"url", "https://example.org"},
                                         {"on_click", true},
                                         {"style", ValueMap{{"size", 10}}},
                                         {"spans", ValueList{ValueMap{{"_c", "TextSpan"}, {"_i", 4}, {"text", "inner"}}}}},
                                ValueMap{{"_c", "TextSpan"}, {"_i", 3}, {"text", "plain"}, {"url", "https://x.org"}},
                                ValueMap{{"_c", "TextSpan"}, {"_i", 5}, {"text", "off"}, {"on_click", true},
                                         {"url", "https://y.org"}, {"disabled", true}, {"on_enter", true}},
                                ValueMap{{"_c", "TextSpan"}, {"_i", 6}, {"on_click", true},
                                         {"url", ValueMap{{"target", "_blank"}}}}}}},
            nullptr);
        QStringList log;
        // Logs each reported event as the span control's id, the event name and its data, or "nil"
        // for null data.
        const SpanEventSender send = [&](Control &c, const QString &name, const Value &data) {
            log << QStringLiteral("event %1 %2 %3").arg(c.id()).arg(name, data.isNil() ? "nil" : data.toText());
        };
        const SpanUrlOpener open = [&](const Url &url) { log << "open " + url.url; };
        // Only the top-level spans are counted; the nested "inner" span appears among the first
        // span's children.
        const QList<InlineSpan> spans = parseTextSpans(text->children("spans"), nullptr, send);
        QCOMPARE(spans.size(), 4);
        QCOMPARE(spans[0].text, QStringLiteral("link"));
        QCOMPARE(spans[0].style->fontSize, 10.0);
        QCOMPARE(spans[0].children.size(), 1);
        QCOMPARE(spans[0].children[0].text, QStringLiteral("inner"));
        // Span controls are expected to report their events to their parent.
        QVERIFY(text->children("spans")[0]->notifyParent());

        // The address opens first, then "click" is reported.
        spans[0].tap(open);
        // The span had both a url and "on_click", so tapping it produced both log lines.
        QCOMPARE(log, (QStringList{"open https://example.org", "event 2 click nil"}));
        QVERIFY(spans[0].showsHandCursor());

        // A url alone gives the hand cursor and opens without an event.
        log.clear();
        QVERIFY(spans[1].showsHandCursor());
        spans[1].tap(open);
        QCOMPARE(log, QStringList{"open https://x.org"});

        // A disabled span does nothing and keeps the surrounding cursor.
        log.clear();
        // "disabled" makes the span inactive even though it has a url, "on_click" and "on_enter".
        QVERIFY(!spans[2].active);
        QVERIFY(!spans[2].showsHandCursor());
        spans[2].tap(open);
        spans[2].enter();
        QVERIFY(log.isEmpty());

        // A url map without an address opens nothing; the click is still reported.
        log.clear();
        spans[3].tap(open);
        QCOMPARE(log, QStringList{"event 6 click nil"});

        // Without an event sender no span is active.
        const QList<InlineSpan> passive = parseTextSpans(text->children("spans"), nullptr, {});
        QVERIFY(!passive[0].active && !passive[0].showsHandCursor());
    }
};

// Uses `QTEST_MAIN`, which creates an application object for the test run.
QTEST_MAIN(TestTextStyle)
#include "test_text_style.moc"
