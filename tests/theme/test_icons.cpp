/*
 * Tests the built-in icon tables and their lookup. A code from `iconCode` combines an icon set
 * with an index, and `parseIconData` maps a code back to a glyph, either directly or through a
 * chain of resolvers. The tests spot-check glyph names at chosen indices, check table sizes and
 * strict name order, and compare the tables with the name list files kept under tools. They also
 * check the error kinds for codes outside the tables and confirm that each glyph exists in the
 * font it names.
 */
#include "props/icons.h"

#include "models/errors.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QTest>

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    // Spot-checks that index i in each set yields the i-th name of that set's table, including the
    // last index of each table (8824 and 1321).
    void tellingRows_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("name");
        const QList<std::pair<int, const char *>> material{
            {0, "abc"}, {1, "abc_outlined"}, {2, "abc_rounded"}, {3, "abc_sharp"}, {4, "ac_unit"},
            {5, "ac_unit_outlined"}, {8, "access_alarm"}, {1000, "brightness_high_sharp"},
            {2000, "dinner_dining"}, {3000, "flash_on_sharp"}, {4000, "keyboard_backspace_sharp"},
            {5000, "network_check_rounded"}, {6000, "psychology_alt_sharp"}, {7000, "sim_card_rounded"},
            {8000, "toys_sharp"}, {8824, "zoom_out_sharp"}};
        for (const auto &[i, name] : material)
            QTest::addRow("material %d", i) << iconCode(kMaterialIconSet, i) << QString::fromLatin1(name);
        const QList<std::pair<int, const char *>> cupertino{
            {0, "add"}, {1, "add_circled"}, {2, "add_circled_solid"}, {3, "airplane"}, {4, "alarm"},
            {5, "alarm_fill"}, {250, "bubble_left_bubble_right_fill"}, {750, "minus"}, {1000, "reply"},
            {1250, "tray_fill"}, {1321, "zzz"}};
        for (const auto &[i, name] : cupertino)
            QTest::addRow("cupertino %d", i) << iconCode(kCupertinoIconSet, i) << QString::fromLatin1(name);
    }
    void tellingRows()
    {
        QFETCH(qint64, code);
        QFETCH(QString, name);
        const auto glyph = parseIconData(Value(code));
        QVERIFY(glyph);
        QCOMPARE(QString::fromLatin1(glyph->name), name);
    }

    void tableSizesAndOrder()
    {
        // Indices therefore run 0..8824 for material and 0..1321 for Cupertino.
        QCOMPARE(materialIcons().size(), size_t(8825));
        QCOMPARE(cupertinoIcons().size(), size_t(1322));
        // Each name must sort strictly after the one before it, which rules out duplicates. The
        // failing name is printed as the failure message.
        for (auto table : {materialIcons(), cupertinoIcons()})
            for (size_t i = 1; i < table.size(); ++i)
                QVERIFY2(qstrcmp(table[i - 1].name, table[i].name) < 0, table[i].name);
    }

    // The plain name lists the Python side computes its codes from follow the compiled tables.
    void nameListsMatchTables()
    {
        const std::pair<const char *, std::span<const IconGlyph>> lists[] = {
            {"material_icon_names.txt", materialIcons()}, {"cupertino_icon_names.txt", cupertinoIcons()}};
        for (const auto &[file, table] : lists) {
            // The name lists are located relative to the test data directory.
            QFile f(QStringLiteral(VORN_TEST_DATA_DIR "/../../tools/icons/") + QLatin1String(file));
            QVERIFY2(f.open(QIODevice::ReadOnly), file);
            const QList<QByteArray> names = f.readAll().split('\n');
            QCOMPARE(names.size(), qsizetype(table.size()) + 1); // the last line ends with a newline
            for (size_t i = 0; i < table.size(); ++i)
                QCOMPARE(names[i], QByteArray(table[i].name));
        }
    }

    void codesOutsideTheTables()
    {
        QVERIFY(!parseIconData(Value()));
        // A code in a set with no table gives nothing. An index one past the end of a known table
        // throws `StateError`, as the next two checks show.
        QVERIFY(!parseIconData(Value(196608))); // set 3
        QVERIFY(!parseIconData(Value(5)));      // set 0
        QVERIFY_THROWS_EXCEPTION(StateError, parseIconData(Value(iconCode(kMaterialIconSet, 8825))));
        QVERIFY_THROWS_EXCEPTION(StateError, parseIconData(Value(iconCode(kCupertinoIconSet, 1322))));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseIconData(Value("abc")));
        // A string, or a number given as a double even when its value is whole, throws `TypeError`
        // rather than being treated as a code.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseIconData(Value(65536.0)));
    }

    void extensionsAnswerInOrder()
    {
        // A glyph that exists only in this test, returned by the `mine` resolver for a single
        // code.
        const IconGlyph custom{"custom", 0x41, 0, false};
        int asked = 0;
        // Both counting resolvers bump `asked`, so the count shows how far down the chain a lookup
        // went.
        const IconResolver none = [&](qint64) { ++asked; return std::optional<IconGlyph>(); };
        const IconResolver mine = [&](qint64 code) {
            ++asked;
            return code == 0x70000 ? std::optional<IconGlyph>(custom) : std::nullopt;
        };
        const IconResolver builtin = [](qint64 code) { return builtinIconGlyph(code); };
        const IconResolver chain[] = {none, mine, builtin};
        // The resolvers are asked in order until one returns a glyph. Here `none` and then `mine`
        // are asked, giving 2, and `builtin` is never reached.
        QCOMPARE(parseIconData(Value(0x70000), chain)->name, "custom");
        QCOMPARE(asked, 2);
        // Code 65536 falls through both custom resolvers to the built-in tables, which give
        // material index 0, "abc".
        QCOMPARE(QByteArray(parseIconData(Value(65536), chain)->name), "abc");
        // When no resolver answers, the result is empty rather than an exception.
        QVERIFY(!parseIconData(Value(0x80000), chain));
    }

    void perStateIcon()
    {
        // Map values are icon codes. The "selected" entry applies to the selected state, and
        // "default" applies to every other state.
        const auto icons = parseWidgetStateIcon(Value(ValueMap{{"selected", iconCode(kMaterialIconSet, 4)},
                                                               {"default", iconCode(kCupertinoIconSet, 3)}}));
        QVERIFY(icons);
        QCOMPARE(QByteArray(icons->resolve(WidgetState::Selected)->name), "ac_unit");
        QCOMPARE(QByteArray(icons->resolve({})->name), "airplane");
        // An entry value that is not a code throws `TypeError`.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseWidgetStateIcon(Value(ValueMap{{"selected", "abc"}})));
    }

    // Every entry must be drawable: its font loads under the family the entry names and has
    // a glyph at the entry's code point.
    void everyGlyphIsInItsFont()
    {
        const QString dir = QStringLiteral(VORN_TEST_DATA_DIR "/../../resources/fonts/");
        QList<QRawFont> fonts;
        for (const IconFontInfo &info : iconFonts()) {
            // Registering each font must succeed and report the family the table entry names, so
            // the glyphs can be drawn by family name.
            const int id = QFontDatabase::addApplicationFont(dir + QLatin1String(info.fileName));
            QVERIFY2(id >= 0, info.fileName);
            QCOMPARE(QFontDatabase::applicationFontFamilies(id).value(0), QString::fromLatin1(info.family));
            // The raw fonts are appended in the same order as `iconFonts()`, so `glyph.font` can
            // index this list. Size 24 serves only for loading the font to query character
            // support.
            fonts.append(QRawFont(dir + QLatin1String(info.fileName), 24));
            QVERIFY(fonts.last().isValid());
        }
        for (auto table : {materialIcons(), cupertinoIcons()})
            for (const IconGlyph &glyph : table)
                QVERIFY2(fonts[glyph.font].supportsCharacter(uint(glyph.codePoint)), glyph.name);
        // Material glyphs report the family of their own font.
        QCOMPARE(parseIconData(Value(65536))->fontFamily(), QStringLiteral("Material Icons"));
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
