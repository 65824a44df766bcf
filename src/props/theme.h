#pragma once

// The theme: one map from the Python side that becomes a complete Material theme (and the
// matching iOS-style theme) for everything below the control that carries it.
//
// A theme is built over a base: the parent theme, or a theme generated from a seed color.
// Color role names inside the map's values resolve against the base's scheme, never against
// overrides in the same map.

#include "models/value.h"
#include "props/animations.h"
#include "props/borders.h"
#include "props/button_style.h"
#include "props/color_scheme.h"
#include "props/decoration.h"
#include "props/geometry.h"
#include "props/icons.h"
#include "props/menu_style.h"
#include "props/text_style.h"
#include "props/theme_types.h"
#include "props/widget_state.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>

#include <optional>
#include <variant>

class Control;

// An enumeration member by its index in the enumeration's declared order; the theme key tells
// which enumeration.
struct ThemeEnum {
    int index = 0;
    template <typename E>
    E as() const { return E(index); }
    bool operator==(const ThemeEnum &) const = default;
};

// The underline indicator of a tab bar.
struct UnderlineTabIndicator {
    std::optional<QMarginsF> insets;
    std::optional<BorderSide> borderSide;
    std::optional<BorderRadius> borderRadius;
    bool operator==(const UnderlineTabIndicator &) const = default;
};

// One parsed entry of a component theme.
using ThemeValue = std::variant<
    QColor, double, bool, TextStyle, OutlinedBorder, BorderSide, QMarginsF, BorderRadius, BoxConstraints,
    BoxDecoration, QList<BoxShadow>, QSizeF, Alignment, QPointF, Duration, AnimationStyle, ButtonStyle, MenuStyle,
    IconGlyph, ThemeEnum, NotchedShape, VisualDensity, UnderlineTabIndicator, WidgetStateFromJSON<QColor>,
    WidgetStateFromJSON<double>, WidgetStateFromJSON<bool>, WidgetStateFromJSON<TextStyle>,
    WidgetStateFromJSON<OutlinedBorder>, WidgetStateFromJSON<QMarginsF>, WidgetStateFromJSON<QSizeF>,
    WidgetStateFromJSON<Qt::CursorShape>, WidgetStateBorderSideFromJSON, WidgetStateFromJSON<IconGlyph>>;

// The theme of one Material component: the entries given so far, by wire key ("bgcolor",
// "title_text_style", ...). An entry not present means the component's own default.
class ComponentTheme {
public:
    const ThemeValue *find(QByteArrayView key) const;
    template <typename T>
    std::optional<T> get(QByteArrayView key) const
    {
        if (const ThemeValue *v = find(key))
            if (const T *t = std::get_if<T>(v))
                return *t;
        return std::nullopt;
    }
    void set(const QByteArray &key, ThemeValue value);
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool operator==(const ComponentTheme &) const = default;

private:
    QList<std::pair<QByteArray, ThemeValue>> m_entries;
};

// The theme keys of the component themes ("appbar_theme", ...), in a fixed order.
QList<QByteArray> componentThemeKeys();

// The iOS-style theme, derived from a Material theme.
struct CupertinoTheme {
    Brightness brightness = Brightness::Light;
    QColor primaryColor;
    QColor primaryContrastingColor;
    QColor barBackgroundColor;
    QColor scaffoldBackgroundColor;
    TextStyle textStyle;
    TextStyle actionTextStyle;
    TextStyle navTitleTextStyle;
    TextStyle navLargeTitleTextStyle;
    TextStyle tabLabelTextStyle;
    bool operator==(const CupertinoTheme &) const = default;
};

struct Theme {
    Brightness brightness = Brightness::Light;
    bool useMaterial3 = true;
    std::optional<QString> fontFamily;
    ColorScheme colorScheme;
    TextTheme textTheme;
    TextTheme primaryTextTheme;
    VisualDensity visualDensity;
    PageTransitions pageTransitions;
    SystemUiOverlayStyleTheme systemOverlayStyle;

    QColor splashColor;
    QColor highlightColor;
    QColor hoverColor;
    QColor focusColor;
    QColor unselectedControlColor;
    QColor disabledColor;
    QColor canvasColor;
    QColor scaffoldBackgroundColor;
    QColor cardColor;
    QColor dividerColor;
    QColor hintColor;
    QColor secondaryHeaderColor;
    QColor shadowColor;

    QMap<QByteArray, ComponentTheme> components;
    CupertinoTheme cupertino;

    // The component theme of a key; empty when the theme sets none.
    ComponentTheme component(QByteArrayView key) const;

    // A new theme for the brightness, its scheme generated from the seed.
    static Theme fromSeed(Brightness brightness, const QColor &seed = defaultSeedColor(),
                          std::optional<QString> fontFamily = std::nullopt, bool useMaterial3 = true);
    // The Material blue.
    static QColor defaultSeedColor() { return QColor(0x21, 0x96, 0xF3); }

    bool operator==(const Theme &) const = default;
};

// The whole theme map. Null gives the base; a value that is not a map raises TypeError, as
// does any part that must be a map and is not.
Theme parseTheme(const Value &value, Brightness brightness, const Theme *parentTheme = nullptr,
                 const DecorationContext &context = {});
Theme getTheme(const Control &control, QByteArrayView name, Brightness brightness, const Theme *parentTheme = nullptr,
               const DecorationContext &context = {});
CupertinoTheme parseCupertinoTheme(const Value &value, Brightness brightness, const DecorationContext &context = {});
CupertinoTheme getCupertinoTheme(const Control &control, QByteArrayView name, Brightness brightness,
                                 const DecorationContext &context = {});
// The iOS-style theme that follows a Material theme.
CupertinoTheme cupertinoThemeOf(const Theme &theme);

// The scheme with the roles the map gives replaced; null gives nothing.
std::optional<ColorScheme> parseColorScheme(const Value &value, const ColorScheme &base);
// The text theme with each given style applied over the base's; null gives nothing.
std::optional<TextTheme> parseTextTheme(const Value &value, const ColorScheme *scheme, const TextTheme &base);
// One component theme: the base with the given keys replaced. Null gives nothing.
std::optional<ComponentTheme> parseComponentTheme(QByteArrayView themeKey, const Value &value,
                                                  const ColorScheme *scheme, const ComponentTheme &base = {},
                                                  const DecorationContext &context = {});
