// Numbers, booleans, enumerations, per-state values, durations and the small text utilities.

#include "models/control.h"
#include "models/errors.h"
#include "props/enums.h"
#include "props/numbers.h"
#include "props/strings.h"
#include "props/time.h"
#include "props/widget_state.h"

#include <QTest>

#include <cmath>
#include <limits>

// Registers Value with Qt's meta-type system, which QTest::addColumn<Value> and QFETCH need to
// carry Value cells through the data tables below.
Q_DECLARE_METATYPE(Value)

namespace {

const double kNoValue = -12345.0; // default marker that no row produces

// Builds a ValueMap from the entries in the order listed; the widget-state rows depend on that
// order, since pressedFirst and hoveredFirst hold the same keys yet resolve differently.
ValueMap ordered(std::initializer_list<ValueMap::Entry> entries) { return ValueMap(entries); }

} // namespace

class TestPropsScalars : public QObject {
    Q_OBJECT
private slots:
    // Rows for parseDouble. Doubles and ints are numbers, and text is trimmed and read in decimal
    // or exponent form. Infinity parses only in the spellings listed. Nulls, text with units, hex
    // floats and booleans give the default.
    void doubles_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("double") << Value(2.5) << 2.5;
        QTest::newRow("int widened") << Value(7) << 7.0;
        QTest::newRow("text") << Value("3.25") << 3.25;
        QTest::newRow("text exponent") << Value("1e3") << 1000.0;
        QTest::newRow("text padded") << Value(" 4 ") << 4.0;
        QTest::newRow("inf") << Value("inf") << inf;
        QTest::newRow("INF") << Value("INF") << inf;
        QTest::newRow("Infinity") << Value("-Infinity") << -inf;
        // Spellings are pinned exactly: "inf", "INF" and "-Infinity" parse, while "-inf" gives the
        // default, so any change to infinity handling must keep all four rows passing.
        QTest::newRow("-inf is no number") << Value("-inf") << kNoValue;
        QTest::newRow("hex float is no number") << Value("0x1p3") << kNoValue;
        QTest::newRow("null") << Value() << kNoValue;
        QTest::newRow("junk") << Value("12px") << kNoValue;
        QTest::newRow("bool") << Value(true) << kNoValue;
    }
    void doubles()
    {
        QFETCH(Value, input);
        QFETCH(double, expected);
        QCOMPARE(parseDouble(input, kNoValue), expected);
    }

    // Rows for parseInt. Only an int or integer text is accepted: a whole double such as 3.0 and
    // the text "3.0" are both rejected, and text beyond the qint64 range gives the default -1
    // rather than wrapping.
    void ints_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("int") << Value(42) << qint64(42);
        QTest::newRow("text") << Value("-17") << qint64(-17);
        QTest::newRow("double is not truncated") << Value(3.0) << qint64(-1);
        QTest::newRow("decimal text") << Value("3.0") << qint64(-1);
        QTest::newRow("overflow") << Value("99999999999999999999") << qint64(-1);
        QTest::newRow("null") << Value() << qint64(-1);
    }
    void ints()
    {
        QFETCH(Value, input);
        QFETCH(qint64, expected);
        QCOMPARE(parseInt(input, qint64(-1)), expected);
    }

    // Rows for parseBool. Only a true bool or the text "true" in any case yields true. Any other
    // non-null value, such as "yes" or the int 1, yields false even when the default is true, and
    // only a null yields the default.
    void bools_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << Value(true) << false << true;
        QTest::newRow("TRUE text") << Value("TRUE") << false << true;
        QTest::newRow("yes is false") << Value("yes") << true << false;
        QTest::newRow("1 is false") << Value(1) << true << false;
        QTest::newRow("null gives default") << Value() << true << true;
    }
    void bools()
    {
        QFETCH(Value, input);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        QCOMPARE(parseBool(input, def), expected);
    }

    // Enumeration names match case-insensitively but otherwise exactly, with no trimming and no
    // underscores. On failure, parseClip and parseMainAxisAlignment return std::nullopt unless
    // given a default, parseStrokeJoin falls back to Miter for null or non-text input, and
    // parseCupertinoDatePickerMode falls back to DateAndTime.
    void enumerations()
    {
        QCOMPARE(parseClip(Value("hardEdge")), ClipBehavior::HardEdge);
        QCOMPARE(parseClip(Value("HARDEDGE")), ClipBehavior::HardEdge);
        QCOMPARE(parseClip(Value("hard_edge")), std::nullopt);
        QCOMPARE(parseMainAxisAlignment(Value("CENTER")), MainAxisAlignment::Center);
        QCOMPARE(parseMainAxisAlignment(Value(" center")), std::nullopt);
        QCOMPARE(parseMainAxisAlignment(Value(" center"), MainAxisAlignment::End), MainAxisAlignment::End);
        QCOMPARE(parseStrokeJoin(Value()), StrokeJoin::Miter);
        QCOMPARE(parseStrokeJoin(Value(3)), StrokeJoin::Miter);
        QCOMPARE(parseBlendMode(Value("srcATop")), BlendMode::SrcATop);
        QCOMPARE(parseBlendMode(Value("luminosity")), BlendMode::Luminosity);
        QCOMPARE(parseTextDecorationStyle(Value("Double")), TextDecorationStyle::Double);
        QCOMPARE(parseBrightness(Value("Dark")), Brightness::Dark);
        QCOMPARE(parseDismissDirection(Value("endtostart")), DismissDirection::EndToStart);
        QCOMPARE(enumName(CupertinoDatePickerMode::DateAndTime), QLatin1StringView("dateAndTime"));
        QCOMPARE(parseCupertinoDatePickerMode(Value("nope")), CupertinoDatePickerMode::DateAndTime);
    }

    // Keyboard types accept the alias "email" for EmailAddress, yet the full "emailAddress" falls
    // back to Text. Target platforms match in any case, fall back to Linux for null or unknown
    // names, and targetPlatformName returns the lower-case name.
    void keyboardAndPlatform()
    {
        QCOMPARE(parseKeyboardType(Value("VisiblePassword")), KeyboardType::VisiblePassword);
        QCOMPARE(parseKeyboardType(Value("email")), KeyboardType::EmailAddress);
        QCOMPARE(parseKeyboardType(Value("emailAddress")), KeyboardType::Text);
        QCOMPARE(parseKeyboardType(Value()), KeyboardType::Text);
        QCOMPARE(parseTargetPlatform(Value("IOS")), TargetPlatform::IOS);
        QCOMPARE(parseTargetPlatform(Value("macos")), TargetPlatform::MacOS);
        QCOMPARE(parseTargetPlatform(Value()), TargetPlatform::Linux);
        QCOMPARE(parseTargetPlatform(Value("beos")), TargetPlatform::Linux);
        QCOMPARE(targetPlatformName(TargetPlatform::MacOS), QStringLiteral("macos"));
    }

    // Keys name states, and when several active states match, the key that comes first in the map
    // wins. The empty key answers when no key matches, and it wins over a "default" key for an
    // empty state set. A non-map value applies to every state.
    void widgetStatePrecedence_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<int>("states");
        QTest::addColumn<double>("expected");
        const int hovered = int(WidgetState::Hovered), pressed = int(WidgetState::Pressed);
        const Value pressedFirst = ordered({{"pressed", 1}, {"hovered", 2}});
        const Value hoveredFirst = ordered({{"hovered", 2}, {"pressed", 1}});
        const Value emptyKey = ordered({{"hovered", 5}, {"", 6}});
        QTest::newRow("pressed first, both") << pressedFirst << (hovered | pressed) << 1.0;
        QTest::newRow("hovered first, both") << hoveredFirst << (hovered | pressed) << 2.0;
        QTest::newRow("only hovered") << pressedFirst << hovered << 2.0;
        // No active state and no empty key, so resolve returns its own default argument.
        QTest::newRow("no state, no default") << pressedFirst << 0 << kNoValue;
        QTest::newRow("empty key while hovered") << emptyKey << hovered << 5.0;
        QTest::newRow("empty key otherwise") << emptyKey << 0 << 6.0;
        QTest::newRow("empty key replaces default")
            << Value(ordered({{"default", 1}, {"", 2}})) << 0 << 2.0;
        QTest::newRow("plain value") << Value(9) << (hovered | pressed) << 9.0;
        QTest::newRow("scrolledUnder")
            << Value(ordered({{"scrolledUnder", 3}})) << int(WidgetState::ScrolledUnder) << 3.0;
        // Once a key matches, its value is final: "x" is not a number, so resolve returns its
        // default instead of moving on to the "default" key's 4.
        QTest::newRow("matching key with unreadable value wins")
            << Value(ordered({{"hovered", "x"}, {"default", 4}})) << hovered << kNoValue;
    }
    void widgetStatePrecedence()
    {
        QFETCH(Value, input);
        QFETCH(int, states);
        QFETCH(double, expected);
        // Every row must yield a property; only a null input yields none, as widgetStatePlainMaps
        // checks.
        const auto prop = parseWidgetStateDouble(input);
        QVERIFY(prop);
        QCOMPARE(prop->resolve(WidgetStates(states), kNoValue), expected);
    }

    void widgetStatePlainMaps()
    {
        QVERIFY(!parseWidgetStateDouble(Value()));
        // A map with keys that are not all state names is one value for every state.
        const Value side = ordered({{"width", 2}, {"color", "red"}});
        // The callback returns each Value unchanged, so the test can see that the whole map is
        // handed over as one value.
        const auto prop = getWidgetStateProperty<Value>(side, [](const Value &v) { return std::optional<Value>(v); });
        QVERIFY(prop);
        QCOMPARE(prop->resolve(WidgetState::Hovered, Value()), side);
        QCOMPARE(prop->resolve({}, Value()), side);
        // State names are checked exactly: "Hovered" makes the whole map a plain value.
        const auto cased = parseWidgetStateBool(Value(ordered({{"Hovered", true}})));
        QCOMPARE(cased->resolve(WidgetState::Hovered, true), false); // the map's text is not "true"
    }

    // Per-state text goes through the color parser, and the empty key covers states with no key of
    // their own. "#00FF00" comes back fully opaque as 0xFF00FF00. A non-text value such as 3
    // throws TypeError instead of being skipped.
    void widgetStateColors()
    {
        const auto colors = parseWidgetStateColor(Value(ordered({{"hovered", "red"}, {"", "#00FF00"}})), nullptr);
        QCOMPARE(colors->resolve(WidgetState::Hovered)->rgba(), 0xFFF44336u);
        QCOMPARE(colors->resolve({})->rgba(), 0xFF00FF00u);
        QVERIFY_THROWS_EXCEPTION(TypeError, parseWidgetStateColor(Value(ordered({{"hovered", 3}})), nullptr));
    }

    // With the default unit an int counts milliseconds, so 300 becomes 300000 microseconds, while
    // a double yields 0 rather than the default -1. Map parts are converted and summed with their
    // signs: 1 minute and -30 seconds give 30000000. Text inside a part is read as a number.
    void durations_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<qint64>("micros");
        QTest::newRow("int ms") << Value(300) << qint64(300000);
        QTest::newRow("float is zero") << Value(300.0) << qint64(0);
        QTest::newRow("map") << Value(ordered({{"seconds", 1}, {"milliseconds", 500}})) << qint64(1500000);
        QTest::newRow("negative parts") << Value(ordered({{"minutes", 1}, {"seconds", -30}})) << qint64(30000000);
        QTest::newRow("all parts")
            << Value(ordered({{"days", 1}, {"hours", 1}, {"minutes", 1}, {"seconds", 1}, {"milliseconds", 1},
                              {"microseconds", 1}}))
            << qint64(86400000000LL + 3600000000LL + 60000000 + 1000000 + 1000 + 1);
        QTest::newRow("text part reads") << Value(ordered({{"seconds", "2"}})) << qint64(2000000);
        QTest::newRow("null") << Value() << qint64(-1);
    }
    void durations()
    {
        QFETCH(Value, input);
        QFETCH(qint64, micros);
        QCOMPARE(parseDuration(input, Duration{-1}).microseconds, micros);
    }

    // The unit argument scales a bare int: 2 in Seconds is 2000000 microseconds, and 3 in Days is
    // 3 * 86400000000. Top-level text and booleans throw TypeError, unlike text inside a map.
    void durationUnitsAndErrors()
    {
        QCOMPARE(parseDuration(Value(2), Duration{}, DurationUnit::Seconds).microseconds, 2000000);
        QCOMPARE(parseDuration(Value(3), Duration{}, DurationUnit::Days).microseconds, 3 * 86400000000LL);
        QVERIFY_THROWS_EXCEPTION(TypeError, parseDuration(Value("300")));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseDuration(Value(true)));
    }

    // getClipBehavior reads "clip_behavior" and getTimeOfDay reads "value"; "antialias" still
    // matches AntiAlias under the case-insensitive rule.
    void readers()
    {
        Control c(5, QStringLiteral("Container"));
        c.properties().insert("clip_behavior", "antialias");
        c.properties().insert("value", TimeOfDay{9, 30});
        const QDateTime utc(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
        c.properties().insert("when", utc);
        c.properties().insert("wrong", "x");
        QCOMPARE(getClipBehavior(c), ClipBehavior::AntiAlias);
        QCOMPARE(getTimeOfDay(c), TimeOfDay({9, 30}));
        // getDateTime converts to local time. The comparison with utc still holds because
        // QDateTime equality compares instants, not time specs.
        const auto local = getDateTime(c, "when");
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(*local, utc);
        // A missing property gives std::nullopt, but a present one of the wrong type throws
        // TypeError.
        QCOMPARE(getDateTime(c, "absent"), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(TypeError, getDateTime(c, "wrong"));
    }

    // stripBase64DataHeader removes the text through the comma only when it starts with "data:"
    // and contains one. trimSymbol drops one slash from each end, so "//a//" keeps the inner
    // slashes and "/" becomes empty. arrayIndexOf gives the first match, 0 for an empty needle and
    // -1 when none is found.
    void textUtilities()
    {
        QCOMPARE(stripBase64DataHeader(QStringLiteral("data:image/png;base64,QUJD")), QStringLiteral("QUJD"));
        QCOMPARE(stripBase64DataHeader(QStringLiteral("data:nocomma")), QStringLiteral("data:nocomma"));
        QCOMPARE(stripBase64DataHeader(QStringLiteral("QUJD,x")), QStringLiteral("QUJD,x"));
        QCOMPARE(trimSymbol(QStringLiteral("/a/b/")), QStringLiteral("a/b"));
        QCOMPARE(trimSymbol(QStringLiteral("//a//")), QStringLiteral("/a/"));
        QCOMPARE(trimSymbol(QStringLiteral("/")), QString());
        QCOMPARE(arrayIndexOf("abcabc", "ca"), 2);
        QCOMPARE(arrayIndexOf("abc", "x"), -1);
        QCOMPARE(arrayIndexOf("abc", ""), 0);
        QCOMPARE(arrayIndexOf("", "a"), -1);
    }
};

// Creates a QCoreApplication, since nothing here needs a GUI. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPropsScalars)
#include "test_props_scalars.moc"
