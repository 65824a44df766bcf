// Color texts: hex forms, opacity suffix, theme roles and the palettes.

#include "models/errors.h"
#include "props/color_scheme.h"
#include "props/colors.h"

#include <QGuiApplication>
#include <QTest>

// Registers Value with the meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Value)

namespace {

// Reads the literal as 0xAARRGGBB, so the top byte is alpha: 0x801E88E5 has alpha 0x80 and RGB
// 1E88E5.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

// Sets only five roles and leaves every other role invalid, which the fallback rows in parse_data
// and the partial scheme in schemeRoles depend on.
ColorScheme testScheme()
{
    ColorScheme s;
    s.primary = argb(0xFF112233);
    s.onPrimary = argb(0xFF445566);
    s.error = argb(0xFFAA0000);
    s.surface = argb(0xFFFAFAFA);
    s.onSurface = argb(0xFF101010);
    return s;
}

} // namespace

class TestPropsColors : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the color text, whether testScheme is passed to parseColor, and the expected
    // color; an invalid expected color means the text must yield no color rather than throw.
    void parse_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<bool>("withScheme");
        QTest::addColumn<QColor>("expected"); // invalid: the default (which is invalid here)

        // A default-constructed QColor is invalid, so it marks the rows where no color is
        // expected.
        const QColor none;
        QTest::newRow("hex6 opaque") << Value("#1E88E5") << false << argb(0xFF1E88E5);
        QTest::newRow("hex8 alpha") << Value("#801E88E5") << false << argb(0x801E88E5);
        QTest::newRow("0x form") << Value("0x801E88E5") << false << argb(0x801E88E5);
        QTest::newRow("0X is no color") << Value("0X801E88E5") << false << none;
        // Three digits are not widened as CSS shorthand: they are read as the number 0xFFF, which
        // leaves alpha at 0.
        QTest::newRow("3 digits are a number") << Value("#fff") << false << argb(0x00000FFF);
        // Ten digits are accepted and only the low 32 bits are kept: 0x12FF000000 becomes
        // 0xFF000000.
        QTest::newRow("long hex keeps low 32 bits") << Value("#12FF000000") << false << argb(0xFF000000);
        // The part after the comma sets alpha outright, so an opacity of 1 turns alpha 0x80 into
        // 0xFF.
        QTest::newRow("opacity replaces alpha") << Value("#80FF0000,1") << false << argb(0xFFFF0000);
        QTest::newRow("unreadable opacity is 1") << Value("red,abc") << false << argb(0xFFF44336);
        QTest::newRow("third piece ignored") << Value("black,0,junk") << false << argb(0x00000000);
        QTest::newRow("red") << Value("red") << false << argb(0xFFF44336);
        QTest::newRow("red100") << Value("red100") << false << argb(0xFFFFCDD2);
        QTest::newRow("RED100") << Value("RED100") << false << argb(0xFFFFCDD2);
        // A shade the palette lacks falls back to the 500 shade, which is the same color as plain
        // "red".
        QTest::newRow("red0 is 500") << Value("red0") << false << argb(0xFFF44336);
        QTest::newRow("red1000 is 500") << Value("red1000") << false << argb(0xFFF44336);
        QTest::newRow("deeppurple700") << Value("deepPurple700") << false << argb(0xFF512DA8);
        QTest::newRow("bluegrey50") << Value("bluegrey50") << false << argb(0xFFECEFF1);
        // An accent name with no shade, or with a shade the accent set lacks such as 500, gives
        // the 200 shade.
        QTest::newRow("redaccent is 200") << Value("redaccent") << false << argb(0xFFFF5252);
        QTest::newRow("redaccent400") << Value("redAccent400") << false << argb(0xFFFF1744);
        QTest::newRow("redaccent500 is 200") << Value("redaccent500") << false << argb(0xFFFF5252);
        QTest::newRow("white54") << Value("white54") << false << argb(0x8AFFFFFF);
        QTest::newRow("black87") << Value("Black87") << false << argb(0xDD000000);
        // Only some opacity suffixes are known for white and black, so white11 gives no color.
        QTest::newRow("white11 is no color") << Value("white11") << false << none;
        QTest::newRow("transparent") << Value("transparent") << false << argb(0x00000000);
        QTest::newRow("systemgrey") << Value("systemgrey") << false << argb(0xFF8E8E93);
        QTest::newRow("systemgrey2") << Value("systemGrey2") << false << argb(0xFFAEAEB2);
        QTest::newRow("systemgrey6") << Value("systemgrey6") << false << argb(0xFFF2F2F7);
        QTest::newRow("activeblue") << Value("activeBlue") << false << argb(0xFF007AFF);
        QTest::newRow("destructivered") << Value("destructivered") << false << argb(0xFFFF3B30);
        QTest::newRow("secondarylabel") << Value("secondaryLabel") << false << argb(0x993C3C43);
        QTest::newRow("separator") << Value("separator") << false << argb(0x493C3C43);
        QTest::newRow("inactivegray") << Value("inactivegray") << false << argb(0xFF999999);
        // Role names resolve only when a scheme is passed; without one, "primary" gives no color.
        QTest::newRow("primary without theme") << Value("primary") << false << none;
        QTest::newRow("primary with theme") << Value("primary") << true << argb(0xFF112233);
        QTest::newRow("role any case") << Value("ONPRIMARY") << true << argb(0xFF445566);
        QTest::newRow("role digits ignored") << Value("primary100") << true << argb(0xFF112233);
        QTest::newRow("role with opacity") << Value("primary,0") << true << argb(0x00112233);
        // An unset role borrows another role: errorContainer falls back to error, and shadow, with
        // nothing set, ends at opaque black.
        QTest::newRow("unset role falls back") << Value("errorContainer") << true << argb(0xFFAA0000);
        QTest::newRow("unset shadow is black") << Value("shadow") << true << argb(0xFF000000);
        QTest::newRow("underscore is no color") << Value("on_primary") << true << none;
        // With a scheme, role names are looked up before the palettes, so "surface" gives the
        // scheme's value.
        QTest::newRow("role before palette") << Value("surface") << true << argb(0xFFFAFAFA);
        // Input is not trimmed, so a leading space makes the whole text unknown.
        QTest::newRow("space is no color") << Value(" red") << false << none;
        QTest::newRow("digits first") << Value("100red") << false << none;
        QTest::newRow("empty") << Value("") << false << none;
        QTest::newRow("null") << Value() << false << none;
        // Only text is parsed; a numeric Value gives no color even though the number would be a
        // valid RGB value.
        QTest::newRow("number") << Value(16711680) << false << none;
    }
    // Validity is compared first, and rgba only when a color is expected, because the rgba of an
    // invalid QColor has no meaning here.
    void parse()
    {
        QFETCH(Value, input);
        QFETCH(bool, withScheme);
        QFETCH(QColor, expected);
        const ColorScheme scheme = testScheme();
        const QColor got = parseColor(input, withScheme ? &scheme : nullptr);
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(got.rgba(), expected.rgba());
    }

    // An opacity of 0.5 has no exact 8-bit alpha, so alpha is checked with a tolerance while rgb()
    // checks the channels without alpha.
    void opacityIsAlpha()
    {
        const QColor c = parseColor(Value("red,0.5"));
        QCOMPARE(c.rgb(), argb(0xFFF44336).rgb());
        QVERIFY(qAbs(c.alphaF() - 0.5f) < 0.001f);
    }

    // The third argument is returned whenever the text gives no color: null input, an unknown
    // name, or a role with no scheme.
    void defaultReturnedForNoColor()
    {
        const QColor def(1, 2, 3);
        QCOMPARE(parseColor(Value(), nullptr, def), def);
        QCOMPARE(parseColor(Value("nosuchcolor"), nullptr, def), def);
        QCOMPARE(parseColor(Value("primary"), nullptr, def), def);
    }

    // Malformed hex throws FormatError, unlike unknown names, which quietly give no color.
    void malformedHexRaises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bad digit") << "#12345G";
        QTest::newRow("0x bad digit") << "0xZZ";
        QTest::newRow("empty hash") << "#";
        QTest::newRow("sign") << "#-1";
    }
    void malformedHexRaises()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, parseColor(Value(text)));
    }

    // Each iOS-style entry has light and dark variants, and resolve picks one by Brightness:
    // systemblue gives 007AFF in Light mode and 0A84FF in Dark mode.
    void dynamicVariants()
    {
        const auto blue = cupertinoColor(u"systemblue");
        QVERIFY(blue);
        QCOMPARE(blue->resolve(Brightness::Light).rgba(), 0xFF007AFFu);
        QCOMPARE(blue->resolve(Brightness::Dark).rgba(), 0xFF0A84FFu);
        QCOMPARE(cupertinoColor(u"link")->dark.rgba(), 0xFF0984FFu);
        QCOMPARE(cupertinoColor(u"separator")->dark.rgba(), 0x99545458u);
        QCOMPARE(cupertinoColor(u"systemgrey6")->dark.rgba(), 0xFF1C1C1Eu);
        QCOMPARE(cupertinoColor(u"label")->dark.rgba(), 0xFFFFFFFFu);
    }

    void everyIosNameReachesItsEntry()
    {
        // No earlier table shadows an iOS-style name, and the text grammar gives the light variant.
        QCOMPARE(cupertinoColors().size(), 46);
        // Upper-casing each name also checks that lookup ignores case; color text always yields
        // the light variant.
        for (const auto &[name, color] : cupertinoColors())
            QCOMPARE(parseColor(Value(QString(name).toUpper())).rgba(), color.light.rgba());
        // activegreen and systemgreen must compare equal, so both names reach the same entry.
        QCOMPARE(cupertinoColor(u"activegreen"), cupertinoColor(u"systemgreen"));
    }

    void schemeRoles()
    {
        // Every role is reachable by its color-text name and its theme-map key, and the
        // baselines set every role.
        const ColorScheme &light = ColorScheme::baselineLight();
        // Each role has a camelCase name for color text, an underscore key for theme maps, and a
        // pointer to the ColorScheme member that stores it.
        QCOMPARE(ColorScheme::roles().size(), size_t(46));
        for (const auto &r : ColorScheme::roles()) {
            QVERIFY2((light.*(r.field)).isValid(), r.key.data());
            QVERIFY2((ColorScheme::baselineDark().*(r.field)).isValid(), r.key.data());
            QCOMPARE(light.role(QString(r.name))->rgba(), (light.*(r.field)).rgba());
            QCOMPARE(light.roleByKey(QString(r.key))->rgba(), (light.*(r.field)).rgba());
        }
        QCOMPARE(light.primary.rgba(), 0xFF6750A4u);
        QCOMPARE(ColorScheme::baselineDark().primary.rgba(), 0xFFD0BCFFu);
        // Names and keys are separate lookups: role() rejects the underscore form and roleByKey()
        // rejects camelCase.
        QVERIFY(!light.role(u"on_primary"));
        QVERIFY(!light.roleByKey(u"onPrimary"));

        ColorScheme partial = testScheme();
        // onTertiaryContainer -> onTertiary -> onSecondary, which this scheme leaves unset.
        QVERIFY(!partial.role(u"onTertiaryContainer")->isValid());
        // setRoleByKey reports success for a known key; once onSecondary is set, the fallback
        // chain from onTertiaryContainer reaches it.
        QVERIFY(partial.setRoleByKey(u"on_secondary", argb(0xFF0000FF)));
        QCOMPARE(partial.role(u"onTertiaryContainer")->rgba(), 0xFF0000FFu);
        // In this scheme inversePrimary falls back to onPrimary and outline falls back to
        // onSurface.
        QCOMPARE(partial.role(u"inversePrimary")->rgba(), 0xFF445566u);
        QCOMPARE(partial.role(u"outline")->rgba(), 0xFF101010u);
    }
};

int main(int argc, char **argv)
{
    // The GUI application object is created before qExec so that the Qt GUI classes used by the
    // tests have an application instance.
    QGuiApplication app(argc, argv);
    TestPropsColors t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_props_colors.moc"
