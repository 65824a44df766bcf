/*
 * Declares the enumerations that the property readers decode, each paired with an EnumInfo
 * specialisation whose table() in enums.cpp lists its wire names in member order. Decoding runs
 * from a value through EnumTable::indexOfValue to an index, which is then cast straight to the
 * enum, or the caller's default is returned when the index is -1. enumName runs the other way,
 * from a member's integer value to its declared name. The per-enumeration parse* wrappers only fix
 * a default, and getEnum first fetches a control's property through controlValue and then parses
 * it. Keyboard types and target platforms have hand-written parsers instead of, or on top of, this
 * path.
 */
#pragma once

// Enumerations decoded from texts. A text matches a member when both lower-cased are equal, in
// the members' declared order; nothing else is normalised (no trimming, "hard_edge" is not
// "hardEdge"). A null value, a non-text or an unmatched text gives the parser's default.
//
// Each enumeration declares its members in wire order, so a member's index is its position in
// its name table.

#include "models/value.h"
#include "props/color_scheme.h" // Brightness

#include <QLatin1StringView>
#include <QStringView>

#include <optional>
#include <span>

class Control;

// Lower-cased member names of one enumeration, matched against lower-cased texts.
class EnumTable {
public:
    // Built from a braced list of Latin-1 literals; the order of that list is the index space that
    // parseEnum and enumName rely on.
    EnumTable(std::initializer_list<QLatin1StringView> names);
    // Index of the member the text names, -1 when none.
    int indexOf(QStringView text) const;
    int indexOfValue(const Value &value) const; // -1 for a non-text
    // Returns the name as declared, not lower-cased. The index must lie in 0..size()-1, as
    // QList::at requires.
    QLatin1StringView name(int index) const { return m_names.at(index); }
    int size() const { return int(m_names.size()); }

private:
    // m_names keeps the declared spellings for name(); m_lower holds the same entries lower-cased,
    // index for index, for matching in indexOf.
    QList<QLatin1StringView> m_names;
    QList<QString> m_lower;
};

// Only the specialisations below supply table(). Each is declared here and defined in enums.cpp,
// where it returns one static EnumTable per enumeration.
template <typename E>
struct EnumInfo; // specialised below: static const EnumTable &table();

// In this optional form, an index of -1 gives def unchanged (nullopt by default), and any other
// index is cast to E. The cast assumes default enumerator numbering from 0 in table order. For
// example, parseEnum<BoxFit>("COVER") lower-cases the text to "cover", finds index 2 and gives
// BoxFit::Cover.
template <typename E>
std::optional<E> parseEnum(const Value &value, std::optional<E> def = std::nullopt)
{
    const int i = EnumInfo<E>::table().indexOfValue(value);
    return i < 0 ? def : std::optional<E>(E(i));
}

// This overload is chosen when def is a plain E, since it takes E exactly while the optional
// overload would need a conversion; the result is therefore never empty. For example,
// parseEnum<StackFit>(null, StackFit::Loose) gives Loose, because a null value maps to -1.
template <typename E>
E parseEnum(const Value &value, E def)
{
    const int i = EnumInfo<E>::table().indexOfValue(value);
    return i < 0 ? def : E(i);
}

// The wire name of a member, as declared.
template <typename E>
QLatin1StringView enumName(E member)
{
    // Indexes the table by the member's integer value, so it inverts parseEnum only while member
    // values and table positions agree; TargetPlatform::IOS gives "iOS".
    return EnumInfo<E>::table().name(int(member));
}

// Member values are the implicit 0 to 3, matching the four names in the clip table. The text
// "none" decodes to ClipBehavior::None, which differs from a nullopt result meaning that no usable
// value was given.
enum class ClipBehavior { None, HardEdge, AntiAlias, AntiAliasWithSaveLayer };
template <> struct EnumInfo<ClipBehavior> { static const EnumTable &table(); };
inline std::optional<ClipBehavior> parseClip(const Value &v, std::optional<ClipBehavior> def = std::nullopt) { return parseEnum<ClipBehavior>(v, def); }

enum class Axis { Horizontal, Vertical };
template <> struct EnumInfo<Axis> { static const EnumTable &table(); };
inline std::optional<Axis> parseAxis(const Value &v, std::optional<Axis> def = std::nullopt) { return parseEnum<Axis>(v, def); }

enum class StrokeCap { Butt, Round, Square };
template <> struct EnumInfo<StrokeCap> { static const EnumTable &table(); };
inline std::optional<StrokeCap> parseStrokeCap(const Value &v, std::optional<StrokeCap> def = std::nullopt) { return parseEnum<StrokeCap>(v, def); }

enum class StrokeJoin { Miter, Round, Bevel };
template <> struct EnumInfo<StrokeJoin> { static const EnumTable &table(); };
// Defaults to Miter, so a stroke join is never reported as missing, unlike the optional parsers
// such as parseStrokeCap.
inline StrokeJoin parseStrokeJoin(const Value &v, StrokeJoin def = StrokeJoin::Miter) { return parseEnum<StrokeJoin>(v, def); }

enum class BlurStyle { Normal, Solid, Outer, Inner };
template <> struct EnumInfo<BlurStyle> { static const EnumTable &table(); };
// Normal matches BoxShadow's default blur style, so a shadow map without "blur_style" and one with
// an unknown style decode the same way.
inline BlurStyle parseBlurStyle(const Value &v, BlurStyle def = BlurStyle::Normal) { return parseEnum<BlurStyle>(v, def); }

enum class Assertiveness { Polite, Assertive };
template <> struct EnumInfo<Assertiveness> { static const EnumTable &table(); };
inline Assertiveness parseAssertiveness(const Value &v, Assertiveness def = Assertiveness::Polite) { return parseEnum<Assertiveness>(v, def); }

enum class LabelPosition { Right, Left };
template <> struct EnumInfo<LabelPosition> { static const EnumTable &table(); };
inline LabelPosition parseLabelPosition(const Value &v, LabelPosition def = LabelPosition::Right) { return parseEnum<LabelPosition>(v, def); }

enum class ListTileControlAffinity { Leading, Trailing, Platform };
template <> struct EnumInfo<ListTileControlAffinity> { static const EnumTable &table(); };
inline std::optional<ListTileControlAffinity> parseListTileControlAffinity(const Value &v, std::optional<ListTileControlAffinity> def = std::nullopt) { return parseEnum<ListTileControlAffinity>(v, def); }

enum class PointerDeviceKind { Touch, Mouse, Stylus, InvertedStylus, Trackpad, Unknown };
template <> struct EnumInfo<PointerDeviceKind> { static const EnumTable &table(); };
inline std::optional<PointerDeviceKind> parsePointerDeviceKind(const Value &v, std::optional<PointerDeviceKind> def = std::nullopt) { return parseEnum<PointerDeviceKind>(v, def); }

enum class NavigationBarLabelBehavior { AlwaysShow, AlwaysHide, OnlyShowSelected };
template <> struct EnumInfo<NavigationBarLabelBehavior> { static const EnumTable &table(); };
inline std::optional<NavigationBarLabelBehavior> parseNavigationBarLabelBehavior(const Value &v, std::optional<NavigationBarLabelBehavior> def = std::nullopt) { return parseEnum<NavigationBarLabelBehavior>(v, def); }

enum class NavigationRailLabelType { None, Selected, All };
template <> struct EnumInfo<NavigationRailLabelType> { static const EnumTable &table(); };
inline std::optional<NavigationRailLabelType> parseNavigationRailLabelType(const Value &v, std::optional<NavigationRailLabelType> def = std::nullopt) { return parseEnum<NavigationRailLabelType>(v, def); }

enum class BoxShape { Rectangle, Circle };
template <> struct EnumInfo<BoxShape> { static const EnumTable &table(); };
// Rectangle matches the default shape field of BoxDecoration.
inline BoxShape parseBoxShape(const Value &v, BoxShape def = BoxShape::Rectangle) { return parseEnum<BoxShape>(v, def); }

enum class PopupMenuPosition { Over, Under };
template <> struct EnumInfo<PopupMenuPosition> { static const EnumTable &table(); };
inline std::optional<PopupMenuPosition> parsePopupMenuPosition(const Value &v, std::optional<PopupMenuPosition> def = std::nullopt) { return parseEnum<PopupMenuPosition>(v, def); }

enum class SliderInteraction { TapAndSlide, TapOnly, SlideOnly, SlideThumb };
template <> struct EnumInfo<SliderInteraction> { static const EnumTable &table(); };
inline std::optional<SliderInteraction> parseSliderInteraction(const Value &v, std::optional<SliderInteraction> def = std::nullopt) { return parseEnum<SliderInteraction>(v, def); }

enum class ListTileTitleAlignment { ThreeLine, TitleHeight, Top, Center, Bottom };
template <> struct EnumInfo<ListTileTitleAlignment> { static const EnumTable &table(); };
inline std::optional<ListTileTitleAlignment> parseListTileTitleAlignment(const Value &v, std::optional<ListTileTitleAlignment> def = std::nullopt) { return parseEnum<ListTileTitleAlignment>(v, def); }

enum class ListTileStyle { List, Drawer };
template <> struct EnumInfo<ListTileStyle> { static const EnumTable &table(); };
inline std::optional<ListTileStyle> parseListTileStyle(const Value &v, std::optional<ListTileStyle> def = std::nullopt) { return parseEnum<ListTileStyle>(v, def); }

enum class SnackBarBehavior { Fixed, Floating };
template <> struct EnumInfo<SnackBarBehavior> { static const EnumTable &table(); };
inline std::optional<SnackBarBehavior> parseSnackBarBehavior(const Value &v, std::optional<SnackBarBehavior> def = std::nullopt) { return parseEnum<SnackBarBehavior>(v, def); }

enum class ScrollMode { None, Auto, Adaptive, Always, Hidden };
template <> struct EnumInfo<ScrollMode> { static const EnumTable &table(); };
// Here "none" is index 0 and is also the default, so an absent value and the text "none" give the
// same ScrollMode::None.
inline ScrollMode parseScrollMode(const Value &v, ScrollMode def = ScrollMode::None) { return parseEnum<ScrollMode>(v, def); }

enum class CardVariant { Elevated, Filled, Outlined };
template <> struct EnumInfo<CardVariant> { static const EnumTable &table(); };
inline CardVariant parseCardVariant(const Value &v, CardVariant def = CardVariant::Elevated) { return parseEnum<CardVariant>(v, def); }

enum class Orientation { Portrait, Landscape };
template <> struct EnumInfo<Orientation> { static const EnumTable &table(); };
inline std::optional<Orientation> parseOrientation(const Value &v, std::optional<Orientation> def = std::nullopt) { return parseEnum<Orientation>(v, def); }

enum class StackFit { Loose, Expand, Passthrough };
template <> struct EnumInfo<StackFit> { static const EnumTable &table(); };
inline StackFit parseStackFit(const Value &v, StackFit def = StackFit::Loose) { return parseEnum<StackFit>(v, def); }

enum class MainAxisAlignment { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
template <> struct EnumInfo<MainAxisAlignment> { static const EnumTable &table(); };
inline std::optional<MainAxisAlignment> parseMainAxisAlignment(const Value &v, std::optional<MainAxisAlignment> def = std::nullopt) { return parseEnum<MainAxisAlignment>(v, def); }

enum class CrossAxisAlignment { Start, End, Center, Stretch, Baseline };
template <> struct EnumInfo<CrossAxisAlignment> { static const EnumTable &table(); };
inline std::optional<CrossAxisAlignment> parseCrossAxisAlignment(const Value &v, std::optional<CrossAxisAlignment> def = std::nullopt) { return parseEnum<CrossAxisAlignment>(v, def); }

enum class WrapAlignment { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
template <> struct EnumInfo<WrapAlignment> { static const EnumTable &table(); };
// Non-optional with Start as its default, the same default that getWrapAlignment uses.
inline WrapAlignment parseWrapAlignment(const Value &v, WrapAlignment def = WrapAlignment::Start) { return parseEnum<WrapAlignment>(v, def); }

enum class WrapCrossAlignment { Start, End, Center };
template <> struct EnumInfo<WrapCrossAlignment> { static const EnumTable &table(); };
inline std::optional<WrapCrossAlignment> parseWrapCrossAlignment(const Value &v, std::optional<WrapCrossAlignment> def = std::nullopt) { return parseEnum<WrapCrossAlignment>(v, def); }

enum class TabAlignment { Start, StartOffset, Fill, Center };
template <> struct EnumInfo<TabAlignment> { static const EnumTable &table(); };
inline std::optional<TabAlignment> parseTabAlignment(const Value &v, std::optional<TabAlignment> def = std::nullopt) { return parseEnum<TabAlignment>(v, def); }

enum class TextAlign { Left, Right, Center, Justify, Start, End };
template <> struct EnumInfo<TextAlign> { static const EnumTable &table(); };
inline std::optional<TextAlign> parseTextAlign(const Value &v, std::optional<TextAlign> def = std::nullopt) { return parseEnum<TextAlign>(v, def); }

enum class TextOverflow { Clip, Fade, Ellipsis, Visible };
template <> struct EnumInfo<TextOverflow> { static const EnumTable &table(); };
inline std::optional<TextOverflow> parseTextOverflow(const Value &v, std::optional<TextOverflow> def = std::nullopt) { return parseEnum<TextOverflow>(v, def); }

enum class TextBaseline { Alphabetic, Ideographic };
template <> struct EnumInfo<TextBaseline> { static const EnumTable &table(); };
inline std::optional<TextBaseline> parseTextBaseline(const Value &v, std::optional<TextBaseline> def = std::nullopt) { return parseEnum<TextBaseline>(v, def); }

enum class TextDecorationStyle { Solid, Double, Dotted, Dashed, Wavy };
template <> struct EnumInfo<TextDecorationStyle> { static const EnumTable &table(); };
inline std::optional<TextDecorationStyle> parseTextDecorationStyle(const Value &v, std::optional<TextDecorationStyle> def = std::nullopt) { return parseEnum<TextDecorationStyle>(v, def); }

enum class TextAffinity { Upstream, Downstream };
template <> struct EnumInfo<TextAffinity> { static const EnumTable &table(); };
inline TextAffinity parseTextAffinity(const Value &v, TextAffinity def = TextAffinity::Downstream) { return parseEnum<TextAffinity>(v, def); }

// None is the last member, at index 3, rather than the first as in several other enumerations,
// matching the order of its table.
enum class TextCapitalization { Words, Sentences, Characters, None };
template <> struct EnumInfo<TextCapitalization> { static const EnumTable &table(); };
inline std::optional<TextCapitalization> parseTextCapitalization(const Value &v, std::optional<TextCapitalization> def = std::nullopt) { return parseEnum<TextCapitalization>(v, def); }

enum class BoxFit { Fill, Contain, Cover, FitWidth, FitHeight, None, ScaleDown };
template <> struct EnumInfo<BoxFit> { static const EnumTable &table(); };
inline std::optional<BoxFit> parseBoxFit(const Value &v, std::optional<BoxFit> def = std::nullopt) { return parseEnum<BoxFit>(v, def); }

enum class ImageRepeat { Repeat, RepeatX, RepeatY, NoRepeat };
template <> struct EnumInfo<ImageRepeat> { static const EnumTable &table(); };
// NoRepeat is both this default and the initial repeat of DecorationImage.
inline ImageRepeat parseImageRepeat(const Value &v, ImageRepeat def = ImageRepeat::NoRepeat) { return parseEnum<ImageRepeat>(v, def); }

enum class FilterQuality { None, Low, Medium, High };
template <> struct EnumInfo<FilterQuality> { static const EnumTable &table(); };
// Medium is both this default and the initial filterQuality of DecorationImage.
inline FilterQuality parseFilterQuality(const Value &v, FilterQuality def = FilterQuality::Medium) { return parseEnum<FilterQuality>(v, def); }

// These 29 members must stay in the same order as the blend-mode names in enums.cpp, since each
// decoded index is cast straight to this type.
enum class BlendMode { Clear, Src, Dst, SrcOver, DstOver, SrcIn, DstIn, SrcOut, DstOut, SrcATop, DstATop, Xor, Plus, Modulate, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, HardLight, SoftLight, Difference, Exclusion, Multiply, Hue, Saturation, Color, Luminosity };
template <> struct EnumInfo<BlendMode> { static const EnumTable &table(); };
inline std::optional<BlendMode> parseBlendMode(const Value &v, std::optional<BlendMode> def = std::nullopt) { return parseEnum<BlendMode>(v, def); }

enum class TileMode { Clamp, Repeated, Mirror, Decal };
template <> struct EnumInfo<TileMode> { static const EnumTable &table(); };
inline std::optional<TileMode> parseTileMode(const Value &v, std::optional<TileMode> def = std::nullopt) { return parseEnum<TileMode>(v, def); }

enum class BorderStyle { None, Solid };
template <> struct EnumInfo<BorderStyle> { static const EnumTable &table(); };
// An absent or unknown style gives Solid; only the text "none", in any case, gives None.
inline BorderStyle parseBorderStyle(const Value &v, BorderStyle def = BorderStyle::Solid) { return parseEnum<BorderStyle>(v, def); }

enum class TooltipTriggerMode { Manual, LongPress, Tap };
template <> struct EnumInfo<TooltipTriggerMode> { static const EnumTable &table(); };
inline std::optional<TooltipTriggerMode> parseTooltipTriggerMode(const Value &v, std::optional<TooltipTriggerMode> def = std::nullopt) { return parseEnum<TooltipTriggerMode>(v, def); }

enum class CupertinoButtonSize { Small, Medium, Large };
template <> struct EnumInfo<CupertinoButtonSize> { static const EnumTable &table(); };
// Large is the default, so an unknown size does not fall back to the first member, Small.
inline CupertinoButtonSize parseCupertinoButtonSize(const Value &v, CupertinoButtonSize def = CupertinoButtonSize::Large) { return parseEnum<CupertinoButtonSize>(v, def); }

enum class CupertinoDatePickerMode { Time, Date, DateAndTime, MonthYear };
template <> struct EnumInfo<CupertinoDatePickerMode> { static const EnumTable &table(); };
// The default is DateAndTime, at index 2, not the member at index 0.
inline CupertinoDatePickerMode parseCupertinoDatePickerMode(const Value &v, CupertinoDatePickerMode def = CupertinoDatePickerMode::DateAndTime) { return parseEnum<CupertinoDatePickerMode>(v, def); }

enum class CupertinoTimerPickerMode { Hm, Ms, Hms };
template <> struct EnumInfo<CupertinoTimerPickerMode> { static const EnumTable &table(); };
inline CupertinoTimerPickerMode parseCupertinoTimerPickerMode(const Value &v, CupertinoTimerPickerMode def = CupertinoTimerPickerMode::Hms) { return parseEnum<CupertinoTimerPickerMode>(v, def); }

enum class DatePickerDateOrder { Dmy, Mdy, Ymd, Ydm };
template <> struct EnumInfo<DatePickerDateOrder> { static const EnumTable &table(); };
inline std::optional<DatePickerDateOrder> parseDatePickerDateOrder(const Value &v, std::optional<DatePickerDateOrder> def = std::nullopt) { return parseEnum<DatePickerDateOrder>(v, def); }

enum class DatePickerEntryMode { Calendar, Input, CalendarOnly, InputOnly };
template <> struct EnumInfo<DatePickerEntryMode> { static const EnumTable &table(); };
inline DatePickerEntryMode parseDatePickerEntryMode(const Value &v, DatePickerEntryMode def = DatePickerEntryMode::Calendar) { return parseEnum<DatePickerEntryMode>(v, def); }

enum class DatePickerMode { Day, Year };
template <> struct EnumInfo<DatePickerMode> { static const EnumTable &table(); };
inline DatePickerMode parseDatePickerMode(const Value &v, DatePickerMode def = DatePickerMode::Day) { return parseEnum<DatePickerMode>(v, def); }

enum class TimePickerEntryMode { Dial, Input, DialOnly, InputOnly };
template <> struct EnumInfo<TimePickerEntryMode> { static const EnumTable &table(); };
inline TimePickerEntryMode parseTimePickerEntryMode(const Value &v, TimePickerEntryMode def = TimePickerEntryMode::Dial) { return parseEnum<TimePickerEntryMode>(v, def); }

// Brightness is declared in props/color_scheme.h; only its name table is added here, and that
// table's order (dark, then light) must match the member values of Brightness.
template <> struct EnumInfo<Brightness> { static const EnumTable &table(); };
inline std::optional<Brightness> parseBrightness(const Value &v, std::optional<Brightness> def = std::nullopt) { return parseEnum<Brightness>(v, def); }

enum class ThemeMode { System, Light, Dark };
template <> struct EnumInfo<ThemeMode> { static const EnumTable &table(); };
inline std::optional<ThemeMode> parseThemeMode(const Value &v, std::optional<ThemeMode> def = std::nullopt) { return parseEnum<ThemeMode>(v, def); }

enum class ShimmerDirection { Ltr, Rtl, Ttb, Btt };
template <> struct EnumInfo<ShimmerDirection> { static const EnumTable &table(); };
inline ShimmerDirection parseShimmerDirection(const Value &v, ShimmerDirection def = ShimmerDirection::Ltr) { return parseEnum<ShimmerDirection>(v, def); }

enum class DismissDirection { Vertical, Horizontal, EndToStart, StartToEnd, Up, Down, None };
template <> struct EnumInfo<DismissDirection> { static const EnumTable &table(); };
inline std::optional<DismissDirection> parseDismissDirection(const Value &v, std::optional<DismissDirection> def = std::nullopt) { return parseEnum<DismissDirection>(v, def); }

// Keyboard of a text entry: looked up by the lower-cased text in a fixed table (not by member
// name); anything else gives the plain text keyboard.
enum class KeyboardType {
    // The declaration order matches the pairs list in parseKeyboardType, but nothing depends on
    // it, since that parser maps each name to a named member rather than casting an index.
    DateTime, EmailAddress, Multiline, Name, None, Number, Phone, StreetAddress, Text, Url,
    VisiblePassword, WebSearch, Twitter
};
KeyboardType parseKeyboardType(const Value &value);

// The platform a page designs for. An absent or unknown name gives the platform of this build.
enum class TargetPlatform { Android, Fuchsia, IOS, Linux, MacOS, Windows };
// The table spellings "iOS" and "macOS" are matched without regard to case, like every other
// table.
template <> struct EnumInfo<TargetPlatform> { static const EnumTable &table(); };
// Fixed at compile time: Windows, macOS, or Linux for every other build target.
TargetPlatform hostTargetPlatform();
// Never empty: an absent or unknown name gives hostTargetPlatform().
TargetPlatform parseTargetPlatform(const Value &value);
// Lower-case name as reported to the Python side ("linux", "ios", "macos", ...).
QString targetPlatformName(TargetPlatform platform);

// Readers: the property `name` of the control through the enumeration's parser.
template <typename E>
std::optional<E> getEnum(const Control &control, QByteArrayView name, std::optional<E> def = std::nullopt);
// Overload for plain defaults; both getEnum forms are defined at the end of this file.
template <typename E>
E getEnum(const Control &control, QByteArrayView name, E def);

// Reads the fixed property "clip_behavior"; the other readers below take the property name from
// the caller.
std::optional<ClipBehavior> getClipBehavior(const Control &control, std::optional<ClipBehavior> def = std::nullopt);
std::optional<MainAxisAlignment> getMainAxisAlignment(const Control &control, QByteArrayView name,
                                                      std::optional<MainAxisAlignment> def = std::nullopt);
std::optional<CrossAxisAlignment> getCrossAxisAlignment(const Control &control, QByteArrayView name,
                                                        std::optional<CrossAxisAlignment> def = std::nullopt);
// Returns a plain WrapAlignment, defaulting to Start, where its sibling readers return optionals.
WrapAlignment getWrapAlignment(const Control &control, QByteArrayView name,
                               WrapAlignment def = WrapAlignment::Start);
std::optional<WrapCrossAlignment> getWrapCrossAlignment(const Control &control, QByteArrayView name,
                                                        std::optional<WrapCrossAlignment> def = std::nullopt);
std::optional<TabAlignment> getTabAlignment(const Control &control, QByteArrayView name,
                                            std::optional<TabAlignment> def = std::nullopt);

#include "props/control_value.h"

// Defined after the include of props/control_value.h because controlValue is called with
// non-dependent arguments, so it must already be declared at this point. The fetched value is then
// decoded exactly as parseEnum decodes any other value.
template <typename E>
std::optional<E> getEnum(const Control &control, QByteArrayView name, std::optional<E> def)
{
    return parseEnum<E>(controlValue(control, name), def);
}

// Performs the same fetch, but goes through the parseEnum that takes a plain default, so the
// result is never empty.
template <typename E>
E getEnum(const Control &control, QByteArrayView name, E def)
{
    return parseEnum<E>(controlValue(control, name), def);
}
