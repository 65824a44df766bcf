/*
 * Defines the name table for each enumeration that enums.h gives an EnumInfo specialisation, plus
 * the few parsers that do not go through a table. Each EnumInfo<E>::table() builds its EnumTable
 * once, as a function-local static on the first call, and returns that same instance afterwards.
 * parseEnum and enumName in the header index straight into it, so the order of names in each list
 * fixes which member an index is cast to. Keyboard types use their own pairs list because their
 * wire names differ from the member names, and an unnamed target platform falls back to the
 * platform this binary was compiled for.
 */
#include "props/enums.h"

using namespace Qt::Literals::StringLiterals;

// Keeps the names as given, so name() can return the declared spelling, and builds a parallel list
// of lower-cased copies once here, so each lookup only has to lower-case the incoming text. Both
// lists share indices: "hardEdge" at index 1 is stored as "hardedge" at index 1.
EnumTable::EnumTable(std::initializer_list<QLatin1StringView> names) : m_names(names)
{
    m_lower.reserve(m_names.size());
    for (QLatin1StringView n : m_names)
        m_lower.append(QString(n).toLower());
}

int EnumTable::indexOf(QStringView text) const
{
    // Lower-cases the text with QString's Unicode-aware toLower, then scans in declared order and
    // returns the first equal entry. In the clip table, "HARDEDGE" and "hardEdge" both give 1
    // while "hard_edge" gives -1. The scan is linear; the longest table here, the blend modes, has
    // 29 names.
    const QString lower = text.toString().toLower();
    for (int i = 0; i < m_lower.size(); ++i)
        if (m_lower[i] == lower)
            return i;
    return -1;
}

int EnumTable::indexOfValue(const Value &value) const
{
    // Any non-string value, null included, gives -1 without being converted. A number such as 1
    // therefore never selects the member at index 1; only text is looked up.
    return value.isString() ? indexOf(QStringView(value.toString())) : -1;
}

const EnumTable &EnumInfo<ClipBehavior>::table()
{
    // Names are camelCase as on the wire, and a name's position is the member's value, so
    // "antiAliasWithSaveLayer" at index 3 becomes ClipBehavior::AntiAliasWithSaveLayer.
    static const EnumTable t{"none"_L1, "hardEdge"_L1, "antiAlias"_L1, "antiAliasWithSaveLayer"_L1};
    return t;
}

const EnumTable &EnumInfo<Axis>::table()
{
    static const EnumTable t{"horizontal"_L1, "vertical"_L1};
    return t;
}

const EnumTable &EnumInfo<StrokeCap>::table()
{
    static const EnumTable t{"butt"_L1, "round"_L1, "square"_L1};
    return t;
}

const EnumTable &EnumInfo<StrokeJoin>::table()
{
    static const EnumTable t{"miter"_L1, "round"_L1, "bevel"_L1};
    return t;
}

const EnumTable &EnumInfo<BlurStyle>::table()
{
    static const EnumTable t{"normal"_L1, "solid"_L1, "outer"_L1, "inner"_L1};
    return t;
}

const EnumTable &EnumInfo<Assertiveness>::table()
{
    static const EnumTable t{"polite"_L1, "assertive"_L1};
    return t;
}

const EnumTable &EnumInfo<LabelPosition>::table()
{
    static const EnumTable t{"right"_L1, "left"_L1};
    return t;
}

const EnumTable &EnumInfo<ListTileControlAffinity>::table()
{
    static const EnumTable t{"leading"_L1, "trailing"_L1, "platform"_L1};
    return t;
}

const EnumTable &EnumInfo<PointerDeviceKind>::table()
{
    static const EnumTable t{"touch"_L1, "mouse"_L1, "stylus"_L1, "invertedStylus"_L1, "trackpad"_L1, "unknown"_L1};
    return t;
}

const EnumTable &EnumInfo<NavigationBarLabelBehavior>::table()
{
    static const EnumTable t{"alwaysShow"_L1, "alwaysHide"_L1, "onlyShowSelected"_L1};
    return t;
}

const EnumTable &EnumInfo<NavigationRailLabelType>::table()
{
    static const EnumTable t{"none"_L1, "selected"_L1, "all"_L1};
    return t;
}

const EnumTable &EnumInfo<BoxShape>::table()
{
    static const EnumTable t{"rectangle"_L1, "circle"_L1};
    return t;
}

const EnumTable &EnumInfo<PopupMenuPosition>::table()
{
    static const EnumTable t{"over"_L1, "under"_L1};
    return t;
}

const EnumTable &EnumInfo<SliderInteraction>::table()
{
    static const EnumTable t{"tapAndSlide"_L1, "tapOnly"_L1, "slideOnly"_L1, "slideThumb"_L1};
    return t;
}

const EnumTable &EnumInfo<ListTileTitleAlignment>::table()
{
    static const EnumTable t{"threeLine"_L1, "titleHeight"_L1, "top"_L1, "center"_L1, "bottom"_L1};
    return t;
}

const EnumTable &EnumInfo<ListTileStyle>::table()
{
    static const EnumTable t{"list"_L1, "drawer"_L1};
    return t;
}

const EnumTable &EnumInfo<SnackBarBehavior>::table()
{
    static const EnumTable t{"fixed"_L1, "floating"_L1};
    return t;
}

const EnumTable &EnumInfo<ScrollMode>::table()
{
    static const EnumTable t{"none"_L1, "auto"_L1, "adaptive"_L1, "always"_L1, "hidden"_L1};
    return t;
}

const EnumTable &EnumInfo<CardVariant>::table()
{
    static const EnumTable t{"elevated"_L1, "filled"_L1, "outlined"_L1};
    return t;
}

const EnumTable &EnumInfo<Orientation>::table()
{
    static const EnumTable t{"portrait"_L1, "landscape"_L1};
    return t;
}

const EnumTable &EnumInfo<StackFit>::table()
{
    static const EnumTable t{"loose"_L1, "expand"_L1, "passthrough"_L1};
    return t;
}

const EnumTable &EnumInfo<MainAxisAlignment>::table()
{
    static const EnumTable t{"start"_L1, "end"_L1, "center"_L1, "spaceBetween"_L1, "spaceAround"_L1, "spaceEvenly"_L1};
    return t;
}

const EnumTable &EnumInfo<CrossAxisAlignment>::table()
{
    static const EnumTable t{"start"_L1, "end"_L1, "center"_L1, "stretch"_L1, "baseline"_L1};
    return t;
}

const EnumTable &EnumInfo<WrapAlignment>::table()
{
    static const EnumTable t{"start"_L1, "end"_L1, "center"_L1, "spaceBetween"_L1, "spaceAround"_L1, "spaceEvenly"_L1};
    return t;
}

const EnumTable &EnumInfo<WrapCrossAlignment>::table()
{
    static const EnumTable t{"start"_L1, "end"_L1, "center"_L1};
    return t;
}

const EnumTable &EnumInfo<TabAlignment>::table()
{
    static const EnumTable t{"start"_L1, "startOffset"_L1, "fill"_L1, "center"_L1};
    return t;
}

const EnumTable &EnumInfo<TextAlign>::table()
{
    static const EnumTable t{"left"_L1, "right"_L1, "center"_L1, "justify"_L1, "start"_L1, "end"_L1};
    return t;
}

const EnumTable &EnumInfo<TextOverflow>::table()
{
    static const EnumTable t{"clip"_L1, "fade"_L1, "ellipsis"_L1, "visible"_L1};
    return t;
}

const EnumTable &EnumInfo<TextBaseline>::table()
{
    static const EnumTable t{"alphabetic"_L1, "ideographic"_L1};
    return t;
}

const EnumTable &EnumInfo<TextDecorationStyle>::table()
{
    static const EnumTable t{"solid"_L1, "double"_L1, "dotted"_L1, "dashed"_L1, "wavy"_L1};
    return t;
}

const EnumTable &EnumInfo<TextAffinity>::table()
{
    static const EnumTable t{"upstream"_L1, "downstream"_L1};
    return t;
}

const EnumTable &EnumInfo<TextCapitalization>::table()
{
    static const EnumTable t{"words"_L1, "sentences"_L1, "characters"_L1, "none"_L1};
    return t;
}

const EnumTable &EnumInfo<BoxFit>::table()
{
    static const EnumTable t{"fill"_L1, "contain"_L1, "cover"_L1, "fitWidth"_L1, "fitHeight"_L1, "none"_L1, "scaleDown"_L1};
    return t;
}

const EnumTable &EnumInfo<ImageRepeat>::table()
{
    static const EnumTable t{"repeat"_L1, "repeatX"_L1, "repeatY"_L1, "noRepeat"_L1};
    return t;
}

const EnumTable &EnumInfo<FilterQuality>::table()
{
    static const EnumTable t{"none"_L1, "low"_L1, "medium"_L1, "high"_L1};
    return t;
}

const EnumTable &EnumInfo<BlendMode>::table()
{
    // Positions follow BlendMode's declaration: "srcOver" at index 3 is BlendMode::SrcOver, the
    // default of ColorFilter. Inserting a name here without the matching member would shift every
    // later mode.
    static const EnumTable t{"clear"_L1, "src"_L1, "dst"_L1, "srcOver"_L1, "dstOver"_L1, "srcIn"_L1, "dstIn"_L1, "srcOut"_L1, "dstOut"_L1, "srcATop"_L1, "dstATop"_L1, "xor"_L1, "plus"_L1, "modulate"_L1, "screen"_L1, "overlay"_L1, "darken"_L1, "lighten"_L1, "colorDodge"_L1, "colorBurn"_L1, "hardLight"_L1, "softLight"_L1, "difference"_L1, "exclusion"_L1, "multiply"_L1, "hue"_L1, "saturation"_L1, "color"_L1, "luminosity"_L1};
    return t;
}

const EnumTable &EnumInfo<TileMode>::table()
{
    // The wire name of TileMode::Repeated is "repeated"; the text "repeat" matches nothing in this
    // table and gives the parser's default.
    static const EnumTable t{"clamp"_L1, "repeated"_L1, "mirror"_L1, "decal"_L1};
    return t;
}

const EnumTable &EnumInfo<BorderStyle>::table()
{
    static const EnumTable t{"none"_L1, "solid"_L1};
    return t;
}

const EnumTable &EnumInfo<TooltipTriggerMode>::table()
{
    static const EnumTable t{"manual"_L1, "longPress"_L1, "tap"_L1};
    return t;
}

const EnumTable &EnumInfo<CupertinoButtonSize>::table()
{
    static const EnumTable t{"small"_L1, "medium"_L1, "large"_L1};
    return t;
}

const EnumTable &EnumInfo<CupertinoDatePickerMode>::table()
{
    static const EnumTable t{"time"_L1, "date"_L1, "dateAndTime"_L1, "monthYear"_L1};
    return t;
}

const EnumTable &EnumInfo<CupertinoTimerPickerMode>::table()
{
    static const EnumTable t{"hm"_L1, "ms"_L1, "hms"_L1};
    return t;
}

const EnumTable &EnumInfo<DatePickerDateOrder>::table()
{
    static const EnumTable t{"dmy"_L1, "mdy"_L1, "ymd"_L1, "ydm"_L1};
    return t;
}

const EnumTable &EnumInfo<DatePickerEntryMode>::table()
{
    static const EnumTable t{"calendar"_L1, "input"_L1, "calendarOnly"_L1, "inputOnly"_L1};
    return t;
}

const EnumTable &EnumInfo<DatePickerMode>::table()
{
    static const EnumTable t{"day"_L1, "year"_L1};
    return t;
}

const EnumTable &EnumInfo<TimePickerEntryMode>::table()
{
    static const EnumTable t{"dial"_L1, "input"_L1, "dialOnly"_L1, "inputOnly"_L1};
    return t;
}

const EnumTable &EnumInfo<Brightness>::table()
{
    // Index 0 is "dark" and index 1 is "light". parseEnum casts these indices directly, so they
    // must agree with the member values of Brightness. ThemeMode's table lists light before dark
    // and does not share this order.
    static const EnumTable t{"dark"_L1, "light"_L1};
    return t;
}

const EnumTable &EnumInfo<ThemeMode>::table()
{
    static const EnumTable t{"system"_L1, "light"_L1, "dark"_L1};
    return t;
}

const EnumTable &EnumInfo<ShimmerDirection>::table()
{
    static const EnumTable t{"ltr"_L1, "rtl"_L1, "ttb"_L1, "btt"_L1};
    return t;
}

const EnumTable &EnumInfo<DismissDirection>::table()
{
    static const EnumTable t{"vertical"_L1, "horizontal"_L1, "endToStart"_L1, "startToEnd"_L1, "up"_L1, "down"_L1, "none"_L1};
    return t;
}

KeyboardType parseKeyboardType(const Value &value)
{
    // A separate pairs list is used rather than an EnumTable because several wire names differ
    // from member names, such as "email" for EmailAddress and "datetime" for DateTime. The names
    // here are already lower-case, so only the input is lowered.
    static const QList<std::pair<QLatin1StringView, KeyboardType>> table{
        {"datetime"_L1, KeyboardType::DateTime},
        {"email"_L1, KeyboardType::EmailAddress},
        {"multiline"_L1, KeyboardType::Multiline},
        {"name"_L1, KeyboardType::Name},
        {"none"_L1, KeyboardType::None},
        {"number"_L1, KeyboardType::Number},
        {"phone"_L1, KeyboardType::Phone},
        {"streetaddress"_L1, KeyboardType::StreetAddress},
        {"text"_L1, KeyboardType::Text},
        {"url"_L1, KeyboardType::Url},
        {"visiblepassword"_L1, KeyboardType::VisiblePassword},
        {"websearch"_L1, KeyboardType::WebSearch},
        {"twitter"_L1, KeyboardType::Twitter},
    };
    // A non-text value, null included, falls back to the text keyboard, and so does any unknown
    // name: "EMAIL" gives EmailAddress, while "emailaddress" gives Text.
    if (!value.isString())
        return KeyboardType::Text;
    const QString lower = value.toString().toLower();
    for (const auto &[name, type] : table)
        if (lower == name)
            return type;
    return KeyboardType::Text;
}

const EnumTable &EnumInfo<TargetPlatform>::table()
{
    // The mixed-case names "iOS" and "macOS" still match input in any case, and targetPlatformName
    // lower-cases them again on the way out.
    static const EnumTable t{"android"_L1, "fuchsia"_L1, "iOS"_L1, "linux"_L1, "macOS"_L1, "windows"_L1};
    return t;
}

TargetPlatform hostTargetPlatform()
{
#if defined(Q_OS_WIN)
    // The platform is chosen at compile time from Qt's OS macros; a build for any system other
    // than Windows or macOS reports Linux.
    return TargetPlatform::Windows;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::MacOS;
#else
    return TargetPlatform::Linux;
#endif
}

TargetPlatform parseTargetPlatform(const Value &value)
{
    // Uses the non-optional overload, so null, a non-text value or an unknown name such as "web"
    // gives hostTargetPlatform(), and the result always names a platform.
    return parseEnum<TargetPlatform>(value, hostTargetPlatform());
}

QString targetPlatformName(TargetPlatform platform)
{
    // Lower-cases the declared spelling, so IOS gives "ios" and MacOS gives "macos". The argument
    // must be one of the six members, since enumName indexes the table by its integer value.
    return QString(enumName(platform)).toLower();
}

std::optional<ClipBehavior> getClipBehavior(const Control &control, std::optional<ClipBehavior> def)
{
    // Always reads the property "clip_behavior"; def is returned when that property is not text or
    // names no member.
    return getEnum<ClipBehavior>(control, "clip_behavior", def);
}

std::optional<MainAxisAlignment> getMainAxisAlignment(const Control &control, QByteArrayView name,
                                                      std::optional<MainAxisAlignment> def)
{
    return getEnum<MainAxisAlignment>(control, name, def);
}

std::optional<CrossAxisAlignment> getCrossAxisAlignment(const Control &control, QByteArrayView name,
                                                        std::optional<CrossAxisAlignment> def)
{
    return getEnum<CrossAxisAlignment>(control, name, def);
}

WrapAlignment getWrapAlignment(const Control &control, QByteArrayView name, WrapAlignment def)
{
    // Uses the getEnum overload that takes a plain default, so an unmatched value yields def
    // (Start unless one is passed) rather than nothing.
    return getEnum<WrapAlignment>(control, name, def);
}

std::optional<WrapCrossAlignment> getWrapCrossAlignment(const Control &control, QByteArrayView name,
                                                        std::optional<WrapCrossAlignment> def)
{
    return getEnum<WrapCrossAlignment>(control, name, def);
}

std::optional<TabAlignment> getTabAlignment(const Control &control, QByteArrayView name,
                                            std::optional<TabAlignment> def)
{
    return getEnum<TabAlignment>(control, name, def);
}
