/*
 * Tests how button and menu style maps are parsed into per-state properties, and how floating
 * action button locations and Cupertino button sizes are read. Most cases go through the local
 * `parse` helper, which feeds a `ValueMap` to `parseButtonStyle` with optional caller defaults and
 * a color scheme. The tests then query each property with `resolve` for a set of widget states.
 * The style cases pin down three rules: which per-state entry wins, what fills absent entries, and
 * where an uncolored border side gets its color.
 */
#include "props/button_style.h"
#include "props/menu_style.h"

#include "models/control.h"
#include "models/errors.h"
#include "props/colors.h"

#include <QTest>

namespace {

// The colors the names "red" and "blue" are expected to resolve to throughout these tests.
const QColor kRed = QColor(0xF4, 0x43, 0x36);  // red, shade 500
const QColor kBlue = QColor(0x21, 0x96, 0xF3); // blue, shade 500

// Passes the scheme before the defaults, the reverse of this helper's own order. It dereferences
// the returned optional, so it must only be given a map, because a null `Value` yields an empty
// result (see `nullAndWrongKinds`).
ButtonStyle parse(const ValueMap &map, const ButtonStyleDefaults &defaults = {}, const ColorScheme *scheme = nullptr)
{
    return *parseButtonStyle(Value(map), scheme, defaults);
}

} // namespace

class TestButtonStyle : public QObject {
    Q_OBJECT

private slots:
    void perStateColorAndFallback()
    {
        ButtonStyleDefaults d;
        d.backgroundColor = QColor(Qt::green);
        d.foregroundColor = QColor(Qt::white);
        // The "hovered" entry covers only the hovered state. The "default" entry covers every
        // other state, including pressed and the empty state set, as the next three checks show.
        const ButtonStyle s = parse({{"bgcolor", ValueMap{{"hovered", "red"}, {"default", "blue"}}}}, d);
        QCOMPARE(s.backgroundColor->resolve(WidgetState::Hovered), kRed);
        QCOMPARE(s.backgroundColor->resolve(WidgetState::Pressed), kBlue);
        QCOMPARE(s.backgroundColor->resolve({}), kBlue);

        // Absent entries take the caller's fallback in every state; "icon_color" falls back to
        // the foreground color; entries without a fallback stay unset.
        const ButtonStyle bare = parse({}, d);
        QCOMPARE(bare.backgroundColor->resolve(WidgetState::Hovered), QColor(Qt::green));
        QCOMPARE(bare.backgroundColor->resolve({}), QColor(Qt::green));
        QCOMPARE(bare.iconColor->resolve(WidgetState::Disabled), QColor(Qt::white));
        // The defaults object sets only background and foreground colors, so these properties have
        // neither an entry nor a fallback.
        QVERIFY(!bare.overlayColor && !bare.elevation && !bare.textStyle && !bare.mouseCursor);
    }

    // Per-state entries are tried in the map's stored order, and the first whose state is in the
    // queried set wins. With Hovered|Pressed, "pressed first" gives red and "hovered first" gives
    // blue. `append` is used so that this order is kept.
    void precedenceFollowsKeyOrder_data()
    {
        QTest::addColumn<ValueMap>("bgcolor");
        QTest::addColumn<QColor>("hoveredAndPressed");
        QTest::addColumn<QColor>("none");
        ValueMap pressedFirst;
        pressedFirst.append("pressed", "red");
        pressedFirst.append("hovered", "blue");
        ValueMap hoveredFirst;
        hoveredFirst.append("hovered", "blue");
        hoveredFirst.append("pressed", "red");
        ValueMap emptyKey;
        emptyKey.append("hovered", "red");
        emptyKey.append("", "blue");
        QTest::newRow("pressed first") << pressedFirst << kRed << QColor();
        QTest::newRow("hovered first") << hoveredFirst << kBlue << QColor();
        // An empty key acts like "default": the empty state set gets blue. In the first two rows
        // nothing matches the empty set, so the expected value there is an invalid `QColor`.
        QTest::newRow("empty key is the default") << emptyKey << kRed << kBlue;
    }
    void precedenceFollowsKeyOrder()
    {
        QFETCH(ValueMap, bgcolor);
        QFETCH(QColor, hoveredAndPressed);
        QFETCH(QColor, none);
        const ButtonStyle s = parse({{"bgcolor", bgcolor}});
        QCOMPARE(s.backgroundColor->resolve(WidgetState::Hovered | WidgetState::Pressed), hoveredAndPressed);
        // An unmatched state set resolves to an empty optional, and `value_or` turns it into the
        // invalid color the data table uses for that case.
        QCOMPARE(s.backgroundColor->resolve({}).value_or(QColor()), none);
    }

    // A side map without a color takes the scheme's outline color in every state, while its width
    // is applied as given.
    void sideDefaultsToOutline()
    {
        ColorScheme scheme = ColorScheme::baselineLight();
        scheme.outline = QColor(1, 2, 3);
        // The width is given as the integer 2 and read back as the double 2.0.
        const ButtonStyle s = parse({{"side", ValueMap{{"width", 2}}}}, {}, &scheme);
        for (WidgetStates states : {WidgetStates(), WidgetStates(WidgetState::Hovered), WidgetStates(WidgetState::Disabled)}) {
            const BorderSide side = *s.side->resolve(states);
            QCOMPARE(side.width, 2.0);
            QCOMPARE(side.color, QColor(1, 2, 3));
        }
        // A scheme without an outline falls back to its on-surface color; no scheme gives black.
        ColorScheme noOutline = scheme;
        // An invalid `QColor` stands for a scheme that has no outline.
        noOutline.outline = QColor();
        QCOMPARE(parse({{"side", ValueMap{{"width", 1}}}}, {}, &noOutline).side->resolve({})->color, noOutline.onSurface);
        QCOMPARE(parse({{"side", ValueMap{{"width", 1}}}}).side->resolve({})->color, QColor(0, 0, 0));

        // A side only for focus: the caller's side elsewhere.
        ButtonStyleDefaults d;
        d.borderSide = BorderSide{QColor(Qt::green), 5};
        // The side map is keyed by state, so the width 3 applies only when focused. Unfocused
        // states fall back to the defaults' side of width 5.
        const ButtonStyle focused = parse({{"side", ValueMap{{"focused", ValueMap{{"width", 3}}}}}}, d, &scheme);
        QCOMPARE(focused.side->resolve(WidgetState::Focused)->width, 3.0);
        QCOMPARE(focused.side->resolve({})->width, 5.0);
    }

    // Checks the remaining entries, which come in two forms. Plain values such as "padding" 8 or
    // "icon_size" 18 apply in every state. Per-state maps such as "elevation" apply only to the
    // states they name, and the caller's default fills the rest, so pressed gives 6 and the empty
    // state set gives 1.
    void otherEntries()
    {
        ButtonStyleDefaults d;
        d.elevation = 1;
        d.padding = QMarginsF(1, 1, 1, 1);
        const ButtonStyle s = parse({{"text_style", ValueMap{{"size", 20}}},
                                     {"elevation", ValueMap{{"pressed", 6}}},
                                     {"padding", 8},
                                     {"icon_size", 18},
                                     {"mouse_cursor", "click"},
                                     {"fixed_size", ValueMap{{"width", 100}, {"height", 40}}},
                                     {"alignment", ValueMap{{"x", -1}, {"y", 0}}},
                                     {"visual_density", "Compact"},
                                     {"animation_duration", 300},
                                     {"enable_feedback", false},
                                     {"shape", ValueMap{{"_type", "stadium"}}}},
                                    d);
        const TextStyle text = *s.textStyle->resolve({});
        QCOMPARE(text.fontSize, 20.0);
        QVERIFY(!text.inherit); // applies in full over the surrounding text style
        QCOMPARE(*s.elevation->resolve(WidgetState::Pressed), 6.0);
        QCOMPARE(*s.elevation->resolve({}), 1.0);
        // The single number 8 is spread to all four margins.
        QCOMPARE(*s.padding->resolve(WidgetState::Hovered), QMarginsF(8, 8, 8, 8));
        QCOMPARE(*s.iconSize->resolve({}), 18.0);
        QCOMPARE(*s.mouseCursor->resolve({}), Qt::PointingHandCursor);
        QCOMPARE(*s.fixedSize->resolve({}), QSizeF(100, 40));
        // Alignment, visual density, animation duration and feedback are plain optionals rather
        // than per-state values. x -1 with y 0 gives centerLeft, "Compact" is accepted with a
        // capital letter, and 300 is read as milliseconds.
        QCOMPARE(s.alignment, std::optional(Alignment::centerLeft()));
        QCOMPARE(s.visualDensity, std::optional(VisualDensity::compact()));
        QCOMPARE(s.animationDuration, std::optional(Duration::fromMilliseconds(300)));
        QCOMPARE(s.enableFeedback, std::optional(false));
        QCOMPARE(s.shape->resolve({})->kind, ShapeKind::Stadium);
    }

    void nullAndWrongKinds()
    {
        // A null value gives no style, while a value of the wrong kind (a string, or a number for
        // the menu style) throws `TypeError`.
        QVERIFY(!parseButtonStyle(Value(), nullptr));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseButtonStyle(Value("filled"), nullptr));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseMenuStyle(Value(3), nullptr));
        // Builds a Button control from a map, where "_c" names the control kind and "_i" is its
        // id. `getButtonStyle` reads the control's "style" entry, whose "color" key lands in
        // `foregroundColor`.
        const ControlPtr button = Control::fromMap(
            ValueMap{{"_c", "Button"}, {"_i", 1}, {"style", ValueMap{{"color", "red"}}}}, nullptr);
        QCOMPARE(getButtonStyle(*button, nullptr)->foregroundColor->resolve({}), kRed);
    }

    // Menu styles share the per-state parsing. "min_size" becomes a size that resolves the same in
    // every state, the lowercase name "comfortable" is accepted, and keys that are not given stay
    // unset.
    void menuStyle()
    {
        const MenuStyle s = *parseMenuStyle(Value(ValueMap{{"bgcolor", "red"},
                                                           {"min_size", ValueMap{{"width", 10}, {"height", 20}}},
                                                           {"side", ValueMap{{"color", "blue"}}},
                                                           {"visual_density", "comfortable"}}),
                                            nullptr);
        QCOMPARE(s.backgroundColor->resolve({}), kRed);
        QCOMPARE(*s.minimumSize->resolve(WidgetState::Hovered), QSizeF(10, 20));
        QCOMPARE(s.side->resolve({})->color, kBlue);
        QCOMPARE(s.visualDensity, std::optional(VisualDensity::comfortable()));
        QVERIFY(!s.shadowColor && !s.elevation && !s.maximumSize && !s.alignment);
    }

    // A null value or an unknown name such as "middle" gives `EndFloat`. Names match regardless of
    // case, and an x/y map or a two-number list gives `Custom` with that offset. Placements are
    // carried through the table as `int`.
    void floatingActionButtonLocation_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QPointF>("customOffset");
        using P = FloatingActionButtonPlacement;
        QTest::newRow("null") << Value() << int(P::EndFloat) << QPointF();
        QTest::newRow("CenterDocked") << Value("CenterDocked") << int(P::CenterDocked) << QPointF();
        QTest::newRow("centerdocked") << Value("centerdocked") << int(P::CenterDocked) << QPointF();
        QTest::newRow("miniStartTop") << Value("miniStartTop") << int(P::MiniStartTop) << QPointF();
        QTest::newRow("middle") << Value("middle") << int(P::EndFloat) << QPointF();
        QTest::newRow("offset map") << Value(ValueMap{{"x", 100}, {"y", 50}}) << int(P::Custom) << QPointF(100, 50);
        QTest::newRow("offset list") << Value(ValueList{100, 50.5}) << int(P::Custom) << QPointF(100, 50.5);
    }
    void floatingActionButtonLocation()
    {
        QFETCH(Value, value);
        QFETCH(int, placement);
        QFETCH(QPointF, customOffset);
        const FloatingActionButtonLocation l = parseFloatingActionButtonLocation(value);
        QCOMPARE(int(l.placement), placement);
        // Only `Custom` rows carry a meaningful offset; the other rows hold a null `QPointF`.
        if (l.placement == FloatingActionButtonPlacement::Custom)
            QCOMPARE(QPointF(l.custom.dx, l.custom.dy), customOffset);
    }

    // `topLeftIn` subtracts the offset from the given size: 800 − 100 = 700 and 600 − 50 = 550.
    // Equality and `qHash` compare the offsets, so a and b match while c, with the numbers
    // swapped, does not.
    void customLocation()
    {
        const CustomFloatingActionButtonLocation a{100, 50}, b{100, 50}, c{50, 100};
        QCOMPARE(a.topLeftIn(QSizeF(800, 600)), QPointF(700, 550));
        QCOMPARE(a.toString(), QStringLiteral("CustomFloatingActionButtonLocation(dx: 100, dy: 50)"));
        QVERIFY(a == b && !(a == c));
        QCOMPARE(qHash(a), qHash(b));
    }

    void cupertinoButtonSize()
    {
        // A "size" of "Small" is read as such, and a control without "size" gives `Large`.
        const ControlPtr small = Control::fromMap(ValueMap{{"_c", "CupertinoButton"}, {"_i", 1}, {"size", "Small"}}, nullptr);
        const ControlPtr bare = Control::fromMap(ValueMap{{"_c", "CupertinoButton"}, {"_i", 2}}, nullptr);
        QCOMPARE(getCupertinoButtonSize(*small), CupertinoButtonSize::Small);
        QCOMPARE(getCupertinoButtonSize(*bare), CupertinoButtonSize::Large);
    }
};

// Creates no application object, unlike the other test files, which use `QTEST_MAIN`. The moc
// include after it is needed because the `Q_OBJECT` class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestButtonStyle)
#include "test_button_style.moc"
