/*
 * Builds a Theme from a theme map. The base is either a parent theme or a theme generated from a
 * seed color, and it is then overridden by a color scheme, text themes, global colors and
 * per-component maps. Component maps are read through a table of keys and short grammar codes,
 * which is parsed once into ComponentDef records whose fields say which parser reads each key; a
 * trailing "*" selects the per-widget-state form. Parsed values are stored by key in a
 * ComponentTheme, layered over the base theme's entry for the same component. The Cupertino theme
 * is recomputed from the finished Material theme as the last step.
 */
#include "props/theme.h"

#include "models/control.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/material_color.h"
#include "props/mouse_cursor.h"
#include "props/numbers.h"
#include "props/time.h"

#include <QHash>

namespace {

// How a component theme entry is read.
enum class G {
    // Each grammar selects one parser in parseField. Enum fields also carry the table in which
    // their value is looked up.
    Color, StateColor, Number, StateNumber, Bool, StateBool, Text, StateText, Shape, StateShape, Side,
    StateSide, Insets, StateInsets, BorderRadius, Radius, Constraints, Decoration, Shadows, Size, StateSize,
    Alignment, Offset, StateCursor, Duration, AnimationStyle, ButtonStyle, MenuStyle, Density, Icon,
    StateIcon, Notched, Underline, Enum
};

// One key of a component map together with the grammar that parses it. table is set only for Enum
// fields and points at a function-local static table.
struct Field {
    QByteArray key;
    G grammar;
    const EnumTable *table = nullptr; // for Enum
};

// Tab bar values that have no enum of their own. A parsed value is stored as its index, so the
// order of names fixes the stored number: "tab" is 0 and "label" is 1.
const EnumTable &tabIndicatorSizeTable()
{
    static const EnumTable t{QLatin1StringView("tab"), QLatin1StringView("label")};
    return t;
}

const EnumTable &tabIndicatorAnimationTable()
{
    static const EnumTable t{QLatin1StringView("linear"), QLatin1StringView("elastic")};
    return t;
}

// Maps the name after "E/" in a definition to its table. Unknown names give null, which
// componentDefs treats as fatal.
const EnumTable *enumTable(const QByteArray &name)
{
    static const QHash<QByteArray, const EnumTable *> tables{
        {"clip", &EnumInfo<ClipBehavior>::table()},
        {"brightness", &EnumInfo<Brightness>::table()},
        {"mainaxis", &EnumInfo<MainAxisAlignment>::table()},
        {"textalign", &EnumInfo<TextAlign>::table()},
        {"tooltiptrigger", &EnumInfo<TooltipTriggerMode>::table()},
        {"tileaffinity", &EnumInfo<ListTileControlAffinity>::table()},
        {"tilestyle", &EnumInfo<ListTileStyle>::table()},
        {"tiletitle", &EnumInfo<ListTileTitleAlignment>::table()},
        {"navbarlabel", &EnumInfo<NavigationBarLabelBehavior>::table()},
        {"raillabel", &EnumInfo<NavigationRailLabelType>::table()},
        {"popupposition", &EnumInfo<PopupMenuPosition>::table()},
        {"strokecap", &EnumInfo<StrokeCap>::table()},
        {"slider", &EnumInfo<SliderInteraction>::table()},
        {"snackbar", &EnumInfo<SnackBarBehavior>::table()},
        {"capitalization", &EnumInfo<TextCapitalization>::table()},
        {"tabalign", &EnumInfo<TabAlignment>::table()},
        {"dismiss", &EnumInfo<DismissDirection>::table()},
        {"indicatorsize", &tabIndicatorSizeTable()},
        {"indicatoranimation", &tabIndicatorAnimationTable()},
    };
    return tables.value(name);
}

// Turns a code from kComponentDefs into its grammar. An unknown code aborts through qFatal instead
// of skipping the field, so a typo in the table fails the first time the definitions are built.
G grammarOf(const QByteArray &code)
{
    static const QHash<QByteArray, G> codes{
        {"C", G::Color},        {"C*", G::StateColor},   {"N", G::Number},        {"N*", G::StateNumber},
        {"B", G::Bool},         {"B*", G::StateBool},    {"T", G::Text},          {"T*", G::StateText},
        {"S", G::Shape},        {"S*", G::StateShape},   {"BS", G::Side},         {"BS*", G::StateSide},
        {"I", G::Insets},       {"I*", G::StateInsets},  {"BR", G::BorderRadius}, {"R", G::Radius},
        {"BC", G::Constraints}, {"BD", G::Decoration},   {"SH", G::Shadows},      {"SZ", G::Size},
        {"SZ*", G::StateSize},  {"A", G::Alignment},     {"O", G::Offset},        {"M*", G::StateCursor},
        {"D", G::Duration},     {"AS", G::AnimationStyle}, {"BT", G::ButtonStyle}, {"MS", G::MenuStyle},
        {"VD", G::Density},     {"IC", G::Icon},         {"IC*", G::StateIcon},   {"NS", G::Notched},
        {"UI", G::Underline},
    };
    const auto it = codes.constFind(code);
    if (it == codes.constEnd())
        qFatal("theme: unknown grammar code %s", code.constData());
    return *it;
}

// The keys of every component theme with their grammars: "key:CODE", or "key:E/table" for an
// enumeration.
const char *const kComponentDefs[][2] = {
    {"appbar_theme",
     "bgcolor:C shadow_color:C color:C title_text_style:T toolbar_text_style:T shape:S elevation:N center_title:B "
     "title_spacing:N elevation_on_scroll:N toolbar_height:N actions_padding:I"},
    {"badge_theme",
     "bgcolor:C text_color:C text_style:T padding:I alignment:A offset:O small_size:N large_size:N"},
    {"banner_theme",
     "bgcolor:C elevation:N divider_color:C padding:I leading_padding:I shadow_color:C content_text_style:T"},
    {"bottom_app_bar_theme", "color:C shadow_color:C elevation:N height:N padding:I shape:NS"},
    {"bottom_sheet_theme",
     "bgcolor:C shape:S show_drag_handle:B clip_behavior:E/clip size_constraints:BC barrier_color:C shadow_color:C "
     "drag_handle_color:C elevation:N"},
    {"button_theme", "style:BT"},
    {"outlined_button_theme", "style:BT"},
    {"text_button_theme", "style:BT"},
    {"filled_button_theme", "style:BT"},
    {"icon_button_theme", "style:BT"},
    {"segmented_button_theme", "selected_icon:IC style:BT"},
    {"card_theme", "color:C shadow_color:C elevation:N shape:S clip_behavior:E/clip margin:I"},
    {"checkbox_theme",
     "fill_color:C* check_color:C* overlay_color:C* splash_radius:N visual_density:VD border_side:BS shape:S "
     "mouse_cursor:M*"},
    {"chip_theme",
     "color:C* bgcolor:C shadow_color:C elevation:N shape:S padding:I label_padding:I label_text_style:T "
     "disabled_color:C selected_color:C check_color:C delete_icon_color:C border_side:BS brightness:E/brightness "
     "selected_shadow_color:C show_checkmark:B elevation_on_click:N leading_size_constraints:BC "
     "delete_icon_size_constraints:BC"},
    {"data_table_theme",
     "checkbox_horizontal_margin:N column_spacing:N data_row_max_height:N data_row_min_height:N data_row_color:C* "
     "data_text_style:T divider_thickness:N horizontal_margin:N heading_text_style:T heading_row_color:C* "
     "heading_row_height:N data_row_cursor:M* decoration:BD heading_row_alignment:E/mainaxis "
     "heading_cell_cursor:M*"},
    {"date_picker_theme",
     "bgcolor:C elevation:N divider_color:C shadow_color:C cancel_button_style:BT confirm_button_style:BT "
     "day_bgcolor:C* day_foreground_color:C* day_overlay_color:C* day_shape:S* day_text_style:T year_bgcolor:C* "
     "year_foreground_color:C* year_overlay_color:C* year_text_style:T today_bgcolor:C* today_foreground_color:C* "
     "today_border_side:BS weekday_text_style:T shape:S header_bgcolor:C header_foreground_color:C "
     "header_headline_text_style:T header_help_text_style:T range_picker_bgcolor:C range_picker_elevation:N "
     "range_picker_shadow_color:C range_picker_shape:S range_picker_header_bgcolor:C "
     "range_picker_header_foreground_color:C range_picker_header_headline_text_style:T "
     "range_picker_header_help_text_style:T range_selection_bgcolor:C range_selection_overlay_color:C*"},
    {"dialog_theme",
     "bgcolor:C shadow_color:C icon_color:C elevation:N shape:S title_text_style:T content_text_style:T "
     "alignment:A actions_padding:I clip_behavior:E/clip barrier_color:C inset_padding:I"},
    {"divider_theme", "color:C space:N thickness:N leading_indent:N trailing_indent:N"},
    {"dropdown_theme", "menu_style:MS text_style:T"},
    {"expansion_tile_theme",
     "bgcolor:C icon_color:C text_color:C collapsed_bgcolor:C collapsed_icon_color:C collapsed_text_color:C "
     "clip_behavior:E/clip tile_padding:I expanded_alignment:A controls_padding:I shape:S collapsed_shape:S "
     "expansion_animation_style:AS"},
    {"floating_action_button_theme",
     "bgcolor:C hover_color:C focus_color:C foreground_color:C splash_color:C elevation:N focus_elevation:N "
     "hover_elevation:N highlight_elevation:N disabled_elevation:N shape:S enable_feedback:B extended_padding:I "
     "text_style:T icon_label_spacing:N mouse_cursor:M* icon_size:N extended_size_constraints:BC "
     "size_constraints:BC"},
    {"icon_theme",
     "color:C apply_text_scaling:B fill:N opacity:N size:N optical_size:N grade:N weight:N shadows:SH"},
    {"list_tile_theme",
     "icon_color:C text_color:C bgcolor:C selected_color:C selected_tile_color:C shape:S content_padding:I "
     "is_three_line:B visual_density:VD title_text_style:T subtitle_text_style:T leading_and_trailing_text_style:T "
     "min_vertical_padding:N enable_feedback:B dense:B horizontal_spacing:N min_leading_width:N min_height:N "
     "mouse_cursor:M* affinity:E/tileaffinity style:E/tilestyle title_alignment:E/tiletitle"},
    {"navigation_bar_theme",
     "bgcolor:C shadow_color:C indicator_color:C overlay_color:C* elevation:N height:N label_text_style:T* "
     "indicator_shape:S label_behavior:E/navbarlabel label_padding:I"},
    {"navigation_drawer_theme",
     "bgcolor:C shadow_color:C indicator_color:C elevation:N indicator_size:SZ tile_height:N label_text_style:T* "
     "indicator_shape:S"},
    {"navigation_rail_theme",
     "bgcolor:C elevation:N indicator_color:C unselected_label_text_style:T selected_label_text_style:T "
     "min_width:N label_type:E/raillabel group_alignment:N indicator_shape:S min_extended_width:N "
     "use_indicator:B"},
    {"popup_menu_theme",
     "color:C shadow_color:C icon_color:C label_text_style:T* enable_feedback:B elevation:N icon_size:N "
     "menu_position:E/popupposition mouse_cursor:M* shape:S menu_padding:I"},
    {"progress_indicator_theme",
     "color:C circular_track_color:C linear_track_color:C refresh_bgcolor:C linear_min_height:N border_radius:BR "
     "track_gap:N circular_track_padding:I size_constraints:BC stop_indicator_color:C stop_indicator_radius:N "
     "stroke_align:N stroke_cap:E/strokecap stroke_width:N year_2023:B"},
    {"radio_theme", "fill_color:C* overlay_color:C* splash_radius:N visual_density:VD mouse_cursor:M*"},
    {"scrollbar_theme",
     "track_visibility:B* track_color:C* track_border_color:C* thumb_visibility:B* thumb_color:C* thickness:N* "
     "radius:R cross_axis_margin:N main_axis_margin:N min_thumb_length:N interactive:B"},
    {"search_bar_theme",
     "bgcolor:C* shadow_color:C* overlay_color:C* elevation:N* text_style:T* hint_style:T* shape:S* "
     "text_capitalization:E/capitalization padding:I* size_constraints:BC border_side:BS*"},
    {"search_view_theme",
     "bgcolor:C divider_color:C elevation:N header_hint_text_style:T header_text_style:T shape:S border_side:BS "
     "size_constraints:BC header_height:N padding:I bar_padding:I shrink_wrap:B"},
    {"slider_theme",
     "active_track_color:C inactive_track_color:C secondary_active_track_color:C disabled_active_track_color:C "
     "disabled_inactive_track_color:C disabled_secondary_active_track_color:C active_tick_mark_color:C "
     "inactive_tick_mark_color:C disabled_active_tick_mark_color:C disabled_inactive_tick_mark_color:C "
     "thumb_color:C disabled_thumb_color:C overlay_color:C value_indicator_color:C "
     "value_indicator_stroke_color:C overlapping_shape_stroke_color:C value_indicator_text_style:T "
     "mouse_cursor:M* min_thumb_separation:N track_height:N interaction:E/slider padding:I track_gap:N "
     "thumb_size:SZ* year_2023:B"},
    {"snackbar_theme",
     "bgcolor:C action_text_color:C action_bgcolor:C close_icon_color:C disabled_action_text_color:C "
     "disabled_action_bgcolor:C elevation:N shape:S behavior:E/snackbar content_text_style:T width:N "
     "inset_padding:I dismiss_direction:E/dismiss show_close_icon:B action_overflow_threshold:N"},
    {"switch_theme",
     "thumb_color:C* track_color:C* overlay_color:C* track_outline_color:C* track_outline_width:N* "
     "thumb_icon:IC* splash_radius:N mouse_cursor:M* padding:I"},
    {"tab_bar_theme",
     "indicator_color:C indicator_size:E/indicatorsize indicator:UI indicator_animation:E/indicatoranimation "
     "splash_border_radius:BR tab_alignment:E/tabalign overlay_color:C* divider_color:C divider_height:N "
     "mouse_cursor:M* label_color:C unselected_label_color:C label_padding:I label_text_style:T "
     "unselected_label_text_style:T"},
    {"time_picker_theme",
     "bgcolor:C elevation:N padding:I shape:S day_period_border_side:BS day_period_button_style:BT "
     "day_period_color:C day_period_shape:S day_period_text_color:C day_period_text_style:T dial_bgcolor:C "
     "dial_hand_color:C dial_text_color:C dial_text_style:T entry_mode_icon_color:C help_text_style:T "
     "hour_minute_color:C hour_minute_text_color:C hour_minute_text_style:T hour_minute_shape:S "
     "cancel_button_style:BT confirm_button_style:BT time_selector_separator_color:C* "
     "time_selector_separator_text_style:T*"},
    {"tooltip_theme",
     "enable_feedback:B size_constraints:BC exclude_from_semantics:B text_style:T prefer_below:B "
     "vertical_offset:N padding:I margin:I wait_duration:D show_duration:D exit_duration:D "
     "text_align:E/textalign trigger_mode:E/tooltiptrigger decoration:BD"},
};

struct ComponentDef {
    QByteArray themeKey;
    QList<Field> fields;
};

// Built once, on first use, from kComponentDefs; the static local is initialised a single time
// even with several threads. Each definition string is split on spaces, and each "key:CODE" entry
// is split at its first colon.
const QList<ComponentDef> &componentDefs()
{
    static const QList<ComponentDef> defs = [] {
        QList<ComponentDef> out;
        for (const auto &def : kComponentDefs) {
            ComponentDef c{def[0], {}};
            for (const QByteArray &entry : QByteArray(def[1]).split(' ')) {
                // Empty pieces, such as those from doubled spaces, are skipped.
                if (entry.isEmpty())
                    continue;
                const qsizetype colon = entry.indexOf(':');
                const QByteArray key = entry.left(colon);
                const QByteArray code = entry.mid(colon + 1);
                // An "E/name" code becomes an Enum field with its table; "clip_behavior:E/clip",
                // for example, is looked up under "clip". Every other code goes through grammarOf.
                if (code.startsWith("E/")) {
                    const EnumTable *table = enumTable(code.mid(2));
                    if (!table)
                        qFatal("theme: unknown enumeration %s", code.constData());
                    c.fields.append({key, G::Enum, table});
                } else {
                    c.fields.append({key, grammarOf(code)});
                }
            }
            out.append(std::move(c));
        }
        return out;
    }();
    return defs;
}

// A linear search by theme key. The returned pointer points into the static list and stays valid
// for the rest of the program.
const ComponentDef *componentDef(QByteArrayView themeKey)
{
    for (const ComponentDef &d : componentDefs())
        if (d.themeKey == themeKey)
            return &d;
    return nullptr;
}

// Moves a parser's optional result into a ThemeValue and leaves an empty result empty, so the
// caller can leave the key unset.
template <typename T>
std::optional<ThemeValue> wrap(std::optional<T> v)
{
    return v ? std::optional<ThemeValue>(std::move(*v)) : std::nullopt;
}

// Dispatches on the field's grammar to the matching parser and passes the scheme to each parser
// that reads colors. An empty result means the value did not parse, and parseComponentTheme then
// keeps the base entry.
std::optional<ThemeValue> parseField(const Field &f, const Value &v, const ColorScheme *scheme,
                                     const DecorationContext &context)
{
    switch (f.grammar) {
    // An invalid color counts as a failed parse and yields nothing.
    case G::Color: {
        const QColor c = parseColor(v, scheme);
        return c.isValid() ? std::optional<ThemeValue>(c) : std::nullopt;
    }
    case G::StateColor:
        return wrap(parseWidgetStateColor(v, scheme));
    case G::Number:
        return wrap(parseDouble(v));
    case G::StateNumber:
        return wrap(parseWidgetStateDouble(v));
    case G::Bool:
        return wrap(parseBool(v));
    case G::StateBool:
        return wrap(parseWidgetStateBool(v));
    case G::Text:
        return wrap(parseTextStyle(v, scheme));
    case G::StateText:
        return wrap(parseWidgetStateTextStyle(v, scheme));
    case G::Shape:
        return wrap(parseOutlinedBorder(v, scheme));
    case G::StateShape:
        return wrap(parseWidgetStateOutlinedBorder(v, scheme));
    case G::Side:
        return wrap(parseBorderSide(v, scheme));
    case G::StateSide:
        return wrap(parseWidgetStateBorderSide(v, scheme));
    case G::Insets:
        return wrap(parseEdgeInsets(v));
    case G::StateInsets:
        return wrap(parseWidgetStateEdgeInsets(v));
    case G::BorderRadius:
        return wrap(parseBorderRadius(v));
    case G::Radius: {
        // A circular radius; kept as the same radius on every corner.
        const auto r = parseRadius(v);
        return r ? std::optional<ThemeValue>(BorderRadius::circular(*r)) : std::nullopt;
    }
    case G::Constraints:
        return wrap(parseBoxConstraints(v));
    // The decoration parser gets a copy of the context with its scheme replaced by this theme's,
    // so the caller's context is left unchanged.
    case G::Decoration: {
        DecorationContext c = context;
        c.scheme = scheme;
        return wrap(parseBoxDecoration(v, c));
    }
    // Unlike the other grammars, shadows always produce a value, so a present, non-null shadows
    // key always replaces the base entry.
    case G::Shadows:
        return ThemeValue(parseBoxShadows(v, scheme));
    case G::Size:
        return wrap(parseSize(v));
    case G::StateSize:
        return wrap(parseWidgetStateSize(v));
    case G::Alignment:
        return wrap(parseAlignment(v));
    case G::Offset:
        return wrap(parseOffset(v));
    case G::StateCursor:
        return wrap(parseWidgetStateMouseCursor(v));
    case G::Duration:
        return wrap(parseDuration(v));
    case G::AnimationStyle:
        return wrap(parseAnimationStyle(v));
    case G::ButtonStyle:
        return wrap(parseButtonStyle(v, scheme));
    case G::MenuStyle:
        return wrap(parseMenuStyle(v, scheme));
    case G::Density:
        return wrap(parseVisualDensity(v));
    case G::Icon:
        return wrap(parseIconData(v));
    case G::StateIcon:
        return wrap(parseWidgetStateIcon(v));
    case G::Notched:
        return wrap(parseNotchedShape(v, scheme));
    // The indicator must be a map, or requireMap raises. Its insets, border side and border radius
    // are each parsed from their own key and stored together, whatever each one parses to.
    case G::Underline: {
        const ValueMap &m = requireMap(v, "a tab indicator");
        return ThemeValue(UnderlineTabIndicator{parseEdgeInsets(m.value("insets")),
                                                parseBorderSide(m.value("border_side"), scheme),
                                                parseBorderRadius(m.value("border_radius"))});
    }
    // Stores the value's index in the field's table; a value that is not in the table gives
    // nothing.
    case G::Enum: {
        const int i = f.table->indexOfValue(v);
        return i < 0 ? std::nullopt : std::optional<ThemeValue>(ThemeEnum{i});
    }
    }
    // Reached only when the grammar holds a value outside the enum.
    return std::nullopt;
}

// Reads a packed 32-bit value with alpha in the top byte, as QColor::fromRgba takes it.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

} // namespace

// A linear search over the entries in insertion order. Returns null for a key that was never set.
const ThemeValue *ComponentTheme::find(QByteArrayView key) const
{
    for (const auto &[k, v] : m_entries)
        if (k == key)
            return &v;
    return nullptr;
}

// Replaces an existing entry in place, keeping its position, or appends a new one, so each key
// appears at most once.
void ComponentTheme::set(const QByteArray &key, ThemeValue value)
{
    for (auto &[k, v] : m_entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    m_entries.append({key, std::move(value)});
}

// The theme keys, in the order of kComponentDefs.
QList<QByteArray> componentThemeKeys()
{
    QList<QByteArray> keys;
    for (const ComponentDef &d : componentDefs())
        keys.append(d.themeKey);
    return keys;
}

// Returns a copy, or an empty ComponentTheme for a key with no entry.
ComponentTheme Theme::component(QByteArrayView key) const
{
    return components.value(key.toByteArray());
}

// Derives the Cupertino theme from the Material one. The primary, on-primary and surface colors
// are resolved from the scheme, the scaffold color is copied, and every text style takes the
// theme's font family. The text styles differ only in size, weight and color; the action style,
// for example, is size 17, weight 400, in the primary color.
CupertinoTheme cupertinoThemeOf(const Theme &theme)
{
    const ColorScheme &s = theme.colorScheme;
    const QColor onSurface = s.resolve(&ColorScheme::onSurface);
    auto style = [&](double size, int weight, const QColor &color) {
        TextStyle t;
        t.fontSize = size;
        t.fontWeight = weight;
        t.color = color;
        t.fontFamily = theme.fontFamily;
        return t;
    };
    CupertinoTheme c;
    c.brightness = theme.brightness;
    c.primaryColor = s.resolve(&ColorScheme::primary);
    c.primaryContrastingColor = s.resolve(&ColorScheme::onPrimary);
    c.barBackgroundColor = s.resolve(&ColorScheme::surface);
    c.scaffoldBackgroundColor = theme.scaffoldBackgroundColor;
    c.textStyle = style(17, 400, onSurface);
    c.actionTextStyle = style(17, 400, c.primaryColor);
    c.navTitleTextStyle = style(17, 600, onSurface);
    c.navLargeTitleTextStyle = style(34, 700, onSurface);
    c.tabLabelTextStyle = style(10, 500, s.resolve(&ColorScheme::onSurfaceVariant));
    return c;
}

// Generates a complete theme from a seed: a color scheme for the brightness, text themes in the
// on-surface and on-primary colors, fixed state colors that differ between dark and light, and
// background colors taken from the surface role.
Theme Theme::fromSeed(Brightness brightness, const QColor &seed, std::optional<QString> fontFamily, bool useMaterial3)
{
    const bool dark = brightness == Brightness::Dark;
    Theme t;
    t.brightness = brightness;
    t.useMaterial3 = useMaterial3;
    t.fontFamily = fontFamily;
    t.colorScheme = colorSchemeFromSeed(seed, brightness);
    const ColorScheme &s = t.colorScheme;
    t.textTheme = TextTheme::material(s.onSurface);
    t.primaryTextTheme = TextTheme::material(s.onPrimary);
    // A given font family is copied into every style of both text themes, so text themes merged
    // over them later keep it unless they set their own.
    if (fontFamily)
        for (TextTheme *tt : {&t.textTheme, &t.primaryTextTheme})
            for (TextStyle &style : tt->styles)
                style.fontFamily = fontFamily;
    t.visualDensity = VisualDensity::adaptivePlatform();
    // Fixed overlay and state colors, with one value for each brightness.
    t.splashColor = argb(dark ? 0x40CCCCCC : 0x66C8C8C8);
    t.highlightColor = argb(dark ? 0x40CCCCCC : 0x66BCBCBC);
    t.hoverColor = argb(dark ? 0x0AFFFFFF : 0x0A000000);
    t.focusColor = argb(dark ? 0x1FFFFFFF : 0x1F000000);
    t.unselectedControlColor = argb(dark ? 0xB3FFFFFF : 0x8A000000);
    t.disabledColor = argb(dark ? 0x62FFFFFF : 0x61000000);
    t.hintColor = argb(dark ? 0x99FFFFFF : 0x99000000);
    t.secondaryHeaderColor = argb(dark ? 0xFF616161 : 0xFFE3F2FD);
    t.canvasColor = s.surface;
    t.scaffoldBackgroundColor = s.surface;
    t.cardColor = s.surface;
    t.dividerColor = s.outlineVariant;
    // An unset shadow role falls back to opaque black.
    t.shadowColor = s.shadow.isValid() ? s.shadow : QColor(0, 0, 0);
    // Computed last because it reads the scheme, the scaffold color and the font family set above.
    t.cupertino = cupertinoThemeOf(t);
    return t;
}

// Starts from base and overwrites each role whose key holds a color that parses; roles without one
// keep the base value. Every color is parsed with base as its scheme, never with the scheme being
// built.
std::optional<ColorScheme> parseColorScheme(const Value &value, const ColorScheme &base)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a color scheme");
    ColorScheme scheme = base;
    for (const ColorScheme::Role &role : ColorScheme::roles()) {
        const Value v = m.value(QByteArrayView(role.key.data(), role.key.size()));
        const QColor c = parseColor(v, &base);
        if (c.isValid())
            scheme.*role.field = c;
    }
    return scheme;
}

// Each of the 15 keys that holds a style is merged over the base style at the same index, so its
// unset fields keep the base values, while a non-inheriting style replaces the base style. Missing
// keys keep the base style.
std::optional<TextTheme> parseTextTheme(const Value &value, const ColorScheme *scheme, const TextTheme &base)
{
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "a text theme");
    TextTheme theme = base;
    for (int i = 0; i < TextTheme::Count; ++i)
        if (const auto style = parseTextStyle(m.value(kTextThemeKeys[i]), scheme))
            theme.styles[i] = base.styles[i].merge(*style);
    return theme;
}

// Returns nothing for a null value or for a theme key with no definition. Any other non-map makes
// requireMap raise with the theme key as its description. Only the keys of the definition are
// read, and the map's other keys are ignored.
std::optional<ComponentTheme> parseComponentTheme(QByteArrayView themeKey, const Value &value,
                                                  const ColorScheme *scheme, const ComponentTheme &base,
                                                  const DecorationContext &context)
{
    if (value.isNil())
        return std::nullopt;
    const ComponentDef *def = componentDef(themeKey);
    if (!def)
        return std::nullopt;
    const ValueMap &m = requireMap(value, def->themeKey.constData());
    ComponentTheme theme = base;
    for (const Field &f : def->fields) {
        const Value v = m.value(QByteArrayView(f.key));
        // A null value, or one that fails to parse, keeps whatever the base theme had for the key.
        if (v.isNil())
            continue;
        if (auto parsed = parseField(f, v, scheme, context))
            theme.set(f.key, std::move(*parsed));
    }
    // The bottom sheet's modal background copies the resulting bgcolor, but only when this map
    // itself has a bgcolor key; an inherited bgcolor alone does not set it.
    if (themeKey == "bottom_sheet_theme")
        if (const ThemeValue *bg = theme.find("bgcolor"); bg && m.contains("bgcolor"))
            theme.set("modal_bgcolor", *bg);
    // When this map has no indicator color, the tab bar gets the scheme's primary color, which
    // replaces any indicator color inherited from base. With no scheme, nothing is set.
    if (themeKey == "tab_bar_theme" && m.value("indicator_color").isNil() && scheme)
        theme.set("indicator_color", scheme->resolve(&ColorScheme::primary));
    return theme;
}

Theme parseTheme(const Value &value, Brightness brightness, const Theme *parentTheme, const DecorationContext &context)
{
    // Only a null value or a map gets past this check. Anything else raises TypeError with its
    // type name and text.
    if (!value.isNil() && !value.isMap())
        throw TypeError(QStringLiteral("A theme must be a map, got %1: %2").arg(value.typeName(), value.toText()));
    const ValueMap &m = value.map();

    Theme base;
    // With a parent theme, the parent is the base, brightness included. The seed, font family and
    // use_material3 keys are then not read, and the brightness argument is not used.
    if (parentTheme) {
        base = *parentTheme;
    } else {
        // Without a parent, the theme is generated from the seed color, which falls back to
        // Theme::defaultSeedColor() when the key gives no color. use_material3 defaults to true.
        const QColor seed = parseColor(m.value("color_scheme_seed"), nullptr, Theme::defaultSeedColor());
        const Value family = m.value("font_family");
        base = Theme::fromSeed(brightness, seed, family.isNil() ? std::nullopt : std::optional(valueText(family)),
                               parseBool(m.value("use_material3"), true));
    }
    Theme t = base;
    // Every color in the map is parsed with the base scheme, not with a color_scheme set in the
    // same map.
    const ColorScheme *scheme = &base.colorScheme;

    if (auto cs = parseColorScheme(m.value("color_scheme"), base.colorScheme)) {
        t.colorScheme = *cs;
        // The shadow color follows the new scheme's shadow role, and is black when that role is
        // unset.
        t.shadowColor = cs->shadow.isValid() ? cs->shadow : QColor(0, 0, 0);
    }
    if (auto tt = parseTextTheme(m.value("text_theme"), scheme, base.textTheme))
        t.textTheme = *tt;
    if (auto tt = parseTextTheme(m.value("primary_text_theme"), scheme, base.primaryTextTheme))
        t.primaryTextTheme = *tt;
    // The base density is the default for this key.
    t.visualDensity = parseVisualDensity(m.value("visual_density"), base.visualDensity).value();
    t.pageTransitions = parsePageTransitions(m.value("page_transitions"), base.pageTransitions);
    // Uses the theme's brightness, which is the parent's when a parent is given.
    t.systemOverlayStyle.style = parseSystemUiOverlayStyle(m.value("system_overlay_style"), scheme, t.brightness);

    const std::pair<const char *, QColor Theme::*> globals[] = {
        {"splash_color", &Theme::splashColor},
        {"highlight_color", &Theme::highlightColor},
        {"hover_color", &Theme::hoverColor},
        {"focus_color", &Theme::focusColor},
        {"unselected_control_color", &Theme::unselectedControlColor},
        {"disabled_color", &Theme::disabledColor},
        {"canvas_color", &Theme::canvasColor},
        {"scaffold_bgcolor", &Theme::scaffoldBackgroundColor},
        {"card_bgcolor", &Theme::cardColor},
        {"divider_color", &Theme::dividerColor},
        {"hint_color", &Theme::hintColor},
        {"secondary_header_color", &Theme::secondaryHeaderColor},
    };
    // Each global color overrides the base only when its key parses to a valid color.
    for (const auto &[key, field] : globals) {
        const QColor c = parseColor(m.value(key), scheme);
        if (c.isValid())
            t.*field = c;
    }

    // Each component is parsed over the base theme's entry for the same key, and is inserted only
    // when the map holds that key. Components that are absent keep the base entry that was copied
    // into t.
    for (const ComponentDef &def : componentDefs()) {
        const auto parsed = parseComponentTheme(def.themeKey, m.value(QByteArrayView(def.themeKey)), scheme,
                                                base.component(def.themeKey), context);
        if (parsed)
            t.components.insert(def.themeKey, *parsed);
    }

    // Recomputed so the Cupertino theme reflects the overridden scheme and scaffold color.
    t.cupertino = cupertinoThemeOf(t);
    return t;
}

Theme getTheme(const Control &control, QByteArrayView name, Brightness brightness, const Theme *parentTheme,
               const DecorationContext &context)
{
    return parseTheme(control.get(name), brightness, parentTheme, context);
}

CupertinoTheme parseCupertinoTheme(const Value &value, Brightness brightness, const DecorationContext &context)
{
    // Builds a whole theme without a parent and keeps only its Cupertino part.
    return parseTheme(value, brightness, nullptr, context).cupertino;
}

CupertinoTheme getCupertinoTheme(const Control &control, QByteArrayView name, Brightness brightness,
                                 const DecorationContext &context)
{
    return parseCupertinoTheme(control.get(name), brightness, context);
}
