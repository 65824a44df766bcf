/*
 * Tests how parseTheme turns a value map into a Theme for a given brightness, alone or on top of a
 * parent theme. Each test builds its input through the local parse helper and compares the result
 * against Theme::fromSeed or colorSchemeFromSeed, so the blue-seeded default is the common
 * baseline. The tests cover seeds and role overrides, role names, what a parent passes down,
 * density, page transitions and component themes. They also cover text themes, global colors, the
 * derived Cupertino theme, wrong value kinds, and the readers that pull theme properties off a
 * Control. No test needs a GUI application object.
 */
#include "props/theme.h"

#include "models/control.h"
#include "models/errors.h"
#include "props/material_color.h"

#include <QTest>

namespace {

// The tests compare colors parsed from the names "red" and "green" against these two values, so
// parsing must give exactly these channels.
const QColor kRed = QColor(0xF4, 0x43, 0x36);   // red, shade 500
const QColor kGreen = QColor(0x4C, 0xAF, 0x50); // green, shade 500

// Wraps the map in a Value so each test can write a brace-initialised map. The defaults, Light and
// no parent, are the same baseline that Theme::fromSeed(Brightness::Light) gives in the checks
// below.
Theme parse(const ValueMap &map, Brightness b = Brightness::Light, const Theme *parent = nullptr)
{
    return parseTheme(Value(map), b, parent);
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // An empty map must give exactly the seeded default for both brightnesses. The scaffold
    // background falls back to the scheme's surface and Material 3 is on.
    void emptyMapIsTheBlueSeededDefault()
    {
        for (Brightness b : {Brightness::Light, Brightness::Dark}) {
            const Theme t = parse({}, b);
            QCOMPARE(t, Theme::fromSeed(b));
            QCOMPARE(t.brightness, b);
            QCOMPARE(t.colorScheme, colorSchemeFromSeed(QColor(0x21, 0x96, 0xF3), b));
            QCOMPARE(t.scaffoldBackgroundColor, t.colorScheme.surface);
            QVERIFY(t.useMaterial3);
            QVERIFY(!t.systemOverlayStyle.style); // the extension is there, without a style
            // A null Value, not only an empty map, must parse to the same theme.
            QCOMPARE(parseTheme(Value(), b), t);
        }
        // This fixed ARGB value checks the seed-to-scheme result itself, not just that two calls
        // agree with each other.
        QCOMPARE(parse({}).colorScheme.primary.rgba(), 0xFF36618Eu); // reference value for the blue seed
    }

    void seedWithRoleOverride()
    {
        // The seed builds the whole scheme from green, and color_scheme then replaces only
        // primary. Every other role, and the theme's shadowColor, still comes from the
        // green-seeded scheme.
        const Theme t = parse({{"color_scheme_seed", "green"}, {"color_scheme", ValueMap{{"primary", "red"}}}});
        const ColorScheme green = colorSchemeFromSeed(kGreen, Brightness::Light);
        QCOMPARE(t.colorScheme.primary, kRed);
        QCOMPARE(t.colorScheme.secondary, green.secondary);
        QCOMPARE(t.colorScheme.surface, green.surface);
        QCOMPARE(t.shadowColor, green.shadow);
    }

    void roleNamesResolveAgainstTheBase()
    {
        // "secondary": "primary" resolves against the base (default seeded) scheme, not against
        // the red primary set in the same map. So secondary ends up as base.primary, not kRed.
        // "tertiary,0.5" means a role name followed by an opacity.
        const Theme t = parse({{"color_scheme", ValueMap{{"primary", "red"}, {"secondary", "primary"}}},
                               {"scaffold_bgcolor", "primary"},
                               {"card_bgcolor", "tertiary,0.5"}});
        const ColorScheme base = Theme::fromSeed(Brightness::Light).colorScheme;
        QCOMPARE(t.colorScheme.primary, kRed);
        QCOMPARE(t.colorScheme.secondary, base.primary);
        QCOMPARE(t.scaffoldBackgroundColor, base.primary);
        // Only the RGB part is compared, because the opacity suffix changes the alpha.
        QCOMPARE(t.cardColor.rgb(), base.tertiary.rgb());
        // Alpha is compared with a tolerance because it is stored as an integer channel, so alphaF
        // need not come back as exactly 0.5.
        QVERIFY(qAbs(t.cardColor.alphaF() - 0.5) < 0.01);
    }

    void parentThemeIgnoresSeedFontAndFlag()
    {
        // The parent is green-seeded, so any leak of the child's red seed would show as a
        // difference.
        const Theme parent = parse({{"color_scheme_seed", "green"}});
        const Theme child = parse({{"color_scheme_seed", "red"}, {"font_family", "Serif"}, {"use_material3", false}},
                                  Brightness::Light, &parent);
        // With a parent, the child's seed, font_family and use_material3 are all ignored, and the
        // child equals the parent field for field.
        QCOMPARE(child, parent);
        // Without a parent the same keys do apply.
        const Theme own = parse({{"font_family", "Serif"}, {"use_material3", false}});
        QCOMPARE(own.fontFamily, QStringLiteral("Serif"));
        // The font family reaches the text theme styles, not only the fontFamily field.
        QCOMPARE(own.textTheme.style(TextTheme::BodyLarge).fontFamily, QStringLiteral("Serif"));
        QVERIFY(!own.useMaterial3);
    }

    // Every row is parsed over a "comfortable" parent, whose horizontal density is -1.0. Names
    // match without regard to case, and adaptivePlatformDensity gives the same -2.0 as compact
    // here. A name the parser does not know ("dense") and an absent value both leave the parent's
    // -1.0 in place.
    void visualDensity_data()
    {
        QTest::addColumn<Value>("name");
        QTest::addColumn<double>("horizontal");
        QTest::newRow("Compact") << Value("Compact") << -2.0;
        QTest::newRow("compact") << Value("compact") << -2.0;
        QTest::newRow("standard") << Value("standard") << 0.0;
        QTest::newRow("adaptivePlatformDensity") << Value("adaptivePlatformDensity") << -2.0;
        QTest::newRow("dense keeps the base") << Value("dense") << -1.0;
        QTest::newRow("absent keeps the base") << Value() << -1.0;
    }
    void visualDensity()
    {
        QFETCH(Value, name);
        QFETCH(double, horizontal);
        const Theme parent = parse({{"visual_density", "comfortable"}});
        // This confirms the parent really has the comfortable density before the row is checked
        // against it.
        QCOMPARE(parent.visualDensity, VisualDensity::comfortable());
        // Only the horizontal component is compared, which is enough to tell the three densities
        // apart.
        QCOMPARE(parse({{"visual_density", name}}, Brightness::Light, &parent).visualDensity.horizontal, horizontal);
    }

    void pageTransitions()
    {
        // Windows gets the given "none". The unknown "bogus" for Linux falls back to that
        // platform's default, Zoom. Platforms not in the map keep their defaults.
        const Theme t = parse({{"page_transitions", ValueMap{{"windows", "none"}, {"linux", "bogus"}}}});
        const PageTransitions &p = t.pageTransitions;
        QCOMPARE(p.builders[PageTransitions::Windows], PageTransition::None);
        QCOMPARE(p.builders[PageTransitions::Linux], PageTransition::Zoom);
        QCOMPARE(p.builders[PageTransitions::Android], PageTransition::FadeUpwards);
        QCOMPARE(p.builders[PageTransitions::IOS], PageTransition::Cupertino);
        // forPlatform reads the same per-platform entry through a TargetPlatform value.
        QCOMPARE(p.forPlatform(TargetPlatform::Windows), PageTransition::None);
        // An absent map keeps the parent's transitions.
        QCOMPARE(parse({}, Brightness::Light, &t).pageTransitions, p);
        // A given map starts from the platform defaults, not from the parent's choices.
        const Theme child = parse({{"page_transitions", ValueMap{{"macos", "FadeForwards"}}}}, Brightness::Light, &t);
        // Windows is back to its default Zoom even though the parent chose None.
        QCOMPARE(child.pageTransitions.builders[PageTransitions::Windows], PageTransition::Zoom);
        QCOMPARE(child.pageTransitions.builders[PageTransitions::MacOS], PageTransition::FadeForwards);
    }

    void componentThemesReplaceOnlyGivenKeys()
    {
        // The parent sets three appbar keys. The child changes one of them and adds a nested text
        // style.
        const Theme parent = parse({{"appbar_theme", ValueMap{{"bgcolor", "red"}, {"elevation", 3}, {"center_title", true}}}});
        const Theme child = parse({{"appbar_theme", ValueMap{{"elevation", 5}, {"title_text_style", ValueMap{{"size", 20}}}}}},
                                  Brightness::Light, &parent);
        // Keys merge one by one over the parent's map. bgcolor and center_title survive from the
        // parent, elevation is replaced (5), and title_text_style is added.
        const ComponentTheme appBar = child.component("appbar_theme");
        QCOMPARE(appBar.get<QColor>("bgcolor"), std::optional(kRed));
        QCOMPARE(appBar.get<double>("elevation"), std::optional(5.0));
        QCOMPARE(appBar.get<bool>("center_title"), std::optional(true));
        QCOMPARE(appBar.get<TextStyle>("title_text_style")->fontSize, 20.0);
        // A key that neither theme gave is absent, not filled with a default.
        QVERIFY(!appBar.find("toolbar_height"));
        // The parent theme is not changed by parsing a child on top of it.
        QCOMPARE(parent.component("appbar_theme").get<double>("elevation"), std::optional(3.0));
        // A component theme that was never given comes back empty.
        QVERIFY(child.component("card_theme").isEmpty());
    }

    void tabBarIndicatorDefaultsToPrimary()
    {
        const Theme parent = parse({{"tab_bar_theme", ValueMap{{"indicator_color", "green"}}}});
        QCOMPARE(parent.component("tab_bar_theme").get<QColor>("indicator_color"), std::optional(kGreen));
        const Theme child = parse({{"tab_bar_theme", ValueMap{{"divider_height", 2}}}}, Brightness::Light, &parent);
        // This is an exception to key-by-key merging. When the child gives a tab_bar_theme map
        // without indicator_color, the indicator becomes colorScheme.primary rather than the
        // parent's green.
        QCOMPARE(child.component("tab_bar_theme").get<QColor>("indicator_color"), std::optional(parent.colorScheme.primary));
        // Without the map the parent's indicator stays.
        QCOMPARE(parse({}, Brightness::Light, &parent).component("tab_bar_theme"), parent.component("tab_bar_theme"));
    }

    // One entry of each kind of grammar the component themes use.
    void componentGrammars()
    {
        // The unknown_theme key must not make parsing fail.
        const Theme t = parse({
            {"checkbox_theme", ValueMap{{"fill_color", ValueMap{{"selected", "red"}}}, {"visual_density", "compact"},
                                        {"mouse_cursor", "click"}}},
            {"chip_theme", ValueMap{{"brightness", "DARK"}, {"padding", 4}, {"border_side", ValueMap{{"width", 2}}}}},
            {"tooltip_theme", ValueMap{{"wait_duration", 500}, {"trigger_mode", "tap"}, {"text_align", "nonsense"}}},
            {"segmented_button_theme", ValueMap{{"selected_icon", 65536}, {"style", ValueMap{{"bgcolor", "red"}}}}},
            {"switch_theme", ValueMap{{"thumb_icon", ValueMap{{"selected", 65540}}}}},
            {"bottom_sheet_theme", ValueMap{{"bgcolor", "green"}}},
            {"bottom_app_bar_theme", ValueMap{{"shape", ValueMap{{"_type", "circular"}}}}},
            {"scrollbar_theme", ValueMap{{"radius", 4}, {"thickness", ValueMap{{"hovered", 10}}}}},
            {"dropdown_theme", ValueMap{{"menu_style", ValueMap{{"elevation", 2}}}}},
            {"expansion_tile_theme", ValueMap{{"expansion_animation_style", ValueMap{{"duration", 200}}}}},
            {"icon_theme", ValueMap{{"shadows", ValueMap{{"blur_radius", 3}}}}},
            {"tab_bar_theme", ValueMap{{"indicator", ValueMap{{"border_side", ValueMap{{"width", 3}}}}},
                                       {"indicator_size", "Label"}}},
            {"unknown_theme", ValueMap{{"x", 1}}},
        });
        const ComponentTheme checkbox = t.component("checkbox_theme");
        // State-dependent values are stored unresolved and resolved per WidgetState when read.
        QCOMPARE(checkbox.get<WidgetStateFromJSON<QColor>>("fill_color")->resolve(WidgetState::Selected), kRed);
        QCOMPARE(checkbox.get<VisualDensity>("visual_density"), std::optional(VisualDensity::compact()));
        // A state value given as a plain string ("click") resolves to the same cursor for the
        // empty state set.
        QCOMPARE(*checkbox.get<WidgetStateFromJSON<Qt::CursorShape>>("mouse_cursor")->resolve({}), Qt::PointingHandCursor);
        const ComponentTheme chip = t.component("chip_theme");
        // Enum names are matched without regard to case ("DARK").
        QCOMPARE(chip.get<ThemeEnum>("brightness")->as<Brightness>(), Brightness::Dark);
        // A single number for padding fills all four sides.
        QCOMPARE(chip.get<QMarginsF>("padding"), std::optional(QMarginsF(4, 4, 4, 4)));
        QCOMPARE(chip.get<BorderSide>("border_side")->width, 2.0);
        const ComponentTheme tooltip = t.component("tooltip_theme");
        QCOMPARE(tooltip.get<Duration>("wait_duration"), std::optional(Duration::fromMilliseconds(500)));
        QCOMPARE(tooltip.get<ThemeEnum>("trigger_mode")->as<TooltipTriggerMode>(), TooltipTriggerMode::Tap);
        // An enum value the parser does not know is dropped from the component theme instead of
        // raising an error.
        QVERIFY(!tooltip.find("text_align"));
        const ComponentTheme segmented = t.component("segmented_button_theme");
        // Integer icon codes are stored as glyphs whose names are compared here.
        QCOMPARE(QByteArray(segmented.get<IconGlyph>("selected_icon")->name), "abc");
        QCOMPARE(segmented.get<ButtonStyle>("style")->backgroundColor->resolve({}), kRed);
        QCOMPARE(QByteArray(t.component("switch_theme").get<WidgetStateFromJSON<IconGlyph>>("thumb_icon")
                                ->resolve(WidgetState::Selected)->name), "ac_unit");
        const ComponentTheme sheet = t.component("bottom_sheet_theme");
        QCOMPARE(sheet.get<QColor>("bgcolor"), std::optional(kGreen));
        // modal_bgcolor was not given, yet it reads back as bgcolor.
        QCOMPARE(sheet.get<QColor>("modal_bgcolor"), std::optional(kGreen));
        QCOMPARE(t.component("bottom_app_bar_theme").get<NotchedShape>("shape")->kind, NotchedShape::Kind::Circular);
        const ComponentTheme scrollbar = t.component("scrollbar_theme");
        // A single number for radius becomes a circular radius on all corners.
        QCOMPARE(scrollbar.get<BorderRadius>("radius"), std::optional(BorderRadius::circular(4)));
        QCOMPARE(*scrollbar.get<WidgetStateFromJSON<double>>("thickness")->resolve(WidgetState::Hovered), 10.0);
        QCOMPARE(*t.component("dropdown_theme").get<MenuStyle>("menu_style")->elevation->resolve({}), 2.0);
        QCOMPARE(t.component("expansion_tile_theme").get<AnimationStyle>("expansion_animation_style")->duration,
                 std::optional(Duration::fromMilliseconds(200)));
        QCOMPARE(t.component("icon_theme").get<QList<BoxShadow>>("shadows")->first().blurRadius, 3.0);
        const ComponentTheme tabs = t.component("tab_bar_theme");
        QCOMPARE(tabs.get<UnderlineTabIndicator>("indicator")->borderSide->width, 3.0);
        // ThemeEnum keeps the position of the matched name, and "Label" is expected at position 1.
        QCOMPARE(tabs.get<ThemeEnum>("indicator_size")->index, 1);
    }

    void overlayStyle()
    {
        // Dark theme with only status_bar_color given; the brightness fields are filled in from
        // the theme.
        const Theme dark = parse({{"system_overlay_style", ValueMap{{"status_bar_color", "red"}}}}, Brightness::Dark);
        const SystemUiOverlayStyle s = *dark.systemOverlayStyle.style;
        QCOMPARE(s.statusBarColor, std::optional(kRed));
        // The status bar brightness follows the theme, and both icon brightnesses take the
        // opposite value.
        QCOMPARE(s.statusBarBrightness, Brightness::Dark);
        QCOMPARE(s.statusBarIconBrightness, Brightness::Light);
        QCOMPARE(s.systemNavigationBarIconBrightness, Brightness::Light);
        const SystemUiOverlayStyleTheme same{s};
        // Wrapping an equal style must hash equally, so themes built with the same overlay style
        // hash the same.
        QCOMPARE(qHash(same), qHash(dark.systemOverlayStyle));
        // Without the key the overlay style stays unset even in Dark.
        QVERIFY(!parse({}, Brightness::Dark).systemOverlayStyle.style);
    }

    void textThemes()
    {
        // The body_large entry is merged over the base style, not used in its place. The role name
        // in "color" resolves against the base scheme, and "bold" maps to weight 700.
        const Theme t = parse({{"text_theme", ValueMap{{"body_large", ValueMap{{"size", 30}, {"color", "primary"}}}}},
                               {"primary_text_theme", ValueMap{{"title_small", ValueMap{{"weight", "bold"}}}}}});
        const Theme base = Theme::fromSeed(Brightness::Light);
        const TextStyle body = t.textTheme.style(TextTheme::BodyLarge);
        QCOMPARE(body.fontSize, 30.0);
        QCOMPARE(body.color, std::optional(base.colorScheme.primary));
        // Fields the entry does not give, such as letter spacing, come from the base style.
        QCOMPARE(body.letterSpacing, base.textTheme.style(TextTheme::BodyLarge).letterSpacing);
        // Styles not named in the map are unchanged from the base.
        QCOMPARE(t.textTheme.style(TextTheme::BodySmall), base.textTheme.style(TextTheme::BodySmall));
        QCOMPARE(t.primaryTextTheme.style(TextTheme::TitleSmall).fontWeight, 700);
    }

    void globalColors()
    {
        // Pointers to members let one loop check every global color key against its own field.
        const QList<std::pair<const char *, QColor Theme::*>> globals{
            {"splash_color", &Theme::splashColor},   {"highlight_color", &Theme::highlightColor},
            {"hover_color", &Theme::hoverColor},     {"focus_color", &Theme::focusColor},
            {"unselected_control_color", &Theme::unselectedControlColor},
            {"disabled_color", &Theme::disabledColor}, {"canvas_color", &Theme::canvasColor},
            {"scaffold_bgcolor", &Theme::scaffoldBackgroundColor}, {"card_bgcolor", &Theme::cardColor},
            {"divider_color", &Theme::dividerColor}, {"hint_color", &Theme::hintColor},
            {"secondary_header_color", &Theme::secondaryHeaderColor}};
        for (const auto &[key, field] : globals) {
            const Theme t = parse({{key, "#010203"}});
            // QVERIFY2 prints the key on failure, so a broken mapping names itself.
            QVERIFY2(t.*field == QColor(1, 2, 3), key);
        }
    }

    void cupertinoFollowsMaterial()
    {
        // Dark theme with only surface and on_surface overridden, to show they reach the Cupertino
        // theme.
        const Theme t = parse({{"color_scheme", ValueMap{{"surface", "#101010"}, {"on_surface", "#EEEEEE"}}}},
                              Brightness::Dark);
        // The Cupertino bar background comes from the Material surface, and the nav title color
        // comes from on_surface.
        QCOMPARE(t.cupertino.barBackgroundColor, QColor(0x10, 0x10, 0x10));
        QCOMPARE(t.cupertino.navTitleTextStyle.color, std::optional(QColor(0xEE, 0xEE, 0xEE)));
        QCOMPARE(t.cupertino.primaryColor, t.colorScheme.primary);
        QCOMPARE(t.cupertino.brightness, Brightness::Dark);
        // parseCupertinoTheme on the same input must agree with the cupertino part that parseTheme
        // builds.
        QCOMPARE(parseCupertinoTheme(Value(ValueMap{{"color_scheme_seed", "red"}}), Brightness::Light),
                 parse({{"color_scheme_seed", "red"}}).cupertino);
    }

    // Each row puts a string or number where a map is required: at the top level, or under a key
    // that takes a map. Unlike an unknown enum value, which is dropped, this raises TypeError.
    void wrongKinds_data()
    {
        QTest::addColumn<Value>("theme");
        QTest::newRow("theme") << Value("dark");
        QTest::newRow("text theme") << Value(ValueMap{{"text_theme", "big"}});
        QTest::newRow("color scheme") << Value(ValueMap{{"color_scheme", 3}});
        QTest::newRow("component") << Value(ValueMap{{"card_theme", "flat"}});
        QTest::newRow("page transitions") << Value(ValueMap{{"page_transitions", "none"}});
    }
    void wrongKinds()
    {
        QFETCH(Value, theme);
        QVERIFY_THROWS_EXCEPTION(TypeError, parseTheme(theme, Brightness::Light));
    }

    void readers()
    {
        // Builds a Page control with id 1 and no parent. Its properties are read back by the
        // getters below.
        const ControlPtr page = Control::fromMap(ValueMap{{"_c", "Page"},
                                                          {"_i", 1},
                                                          {"theme", ValueMap{{"color_scheme_seed", "green"}}},
                                                          {"theme_mode", "Dark"},
                                                          {"visual_density", "compact"}},
                                                 nullptr);
        QCOMPARE(getTheme(*page, "theme", Brightness::Light), parse({{"color_scheme_seed", "green"}}));
        // A theme property the control does not have gives the default for the requested
        // brightness.
        QCOMPARE(getTheme(*page, "dark_theme", Brightness::Dark), Theme::fromSeed(Brightness::Dark));
        QCOMPARE(getThemeMode(*page), std::optional(ThemeMode::Dark));
        QCOMPARE(getVisualDensity(*page), std::optional(VisualDensity::compact()));
        // Different seeds must compare unequal, so the equality checks above cannot pass just
        // because the comparison is too loose.
        QVERIFY(parse({{"color_scheme_seed", "green"}}) != parse({{"color_scheme_seed", "red"}}));
    }
};

// No application object is created, because theme parsing needs no GUI.
QTEST_APPLESS_MAIN(TestTheme)
#include "test_theme.moc"
