// List tiles: the Material 3 tile ("ListTile", with the list tile theme) and the iOS-style one
// ("CupertinoListTile"). A tap opens the "url", toggles the check boxes, radios and switches
// inside while "toggle_inputs" is on (ListTileClicks), and sends "click".

#include "controls/menus/menus_controls.h"
#include "controls/menus/tile_layout.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/list_tile_clicks.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/mouse_cursor.h"
#include "props/text_style.h"
#include "props/theme.h"

#include <QCursor>

namespace {

// Scales the color's existing alpha rather than replacing it, so a color already at 0.5 alpha
// faded by 0.38 ends at 0.19. The color is taken by value, so the caller's copy is untouched.
QColor alpha(QColor color, qreal a)
{
    color.setAlphaF(color.alphaF() * a);
    return color;
}

// The color is always overwritten. The font size changes only when a size is passed, so with
// nullopt the theme's own size stays.
TextStyle styled(TextStyle style, const QColor &color, std::optional<qreal> size = std::nullopt)
{
    style.color = color;
    if (size)
        style.fontSize = *size;
    return style;
}

// The tile lays out from its start edge and mirrors in right-to-left pages, so its own padding
// is start/end; insets given as left/right are turned round to stay where they were asked.
QMarginsF startEndPadding(const Value &own, std::optional<QMarginsF> themed, const QMarginsF &def, bool rtl)
{
    // A non-nil value on the control wins outright over the themed insets. The themed ones apply
    // only when the control's value is nil, and the default only when neither exists.
    const std::optional<QMarginsF> given = own.isNil() ? themed : std::optional<QMarginsF>(ui::insets(own));
    if (!given)
        return def;
    // In right-to-left the left and right sides swap, so insets of (16, 0, 24, 0) become (24, 0,
    // 16, 0).
    return rtl ? QMarginsF(given->right(), given->top(), given->left(), given->bottom()) : *given;
}

// What both tiles share: the surface with its relay, the row, the click scope and the events.
class TileView : public ItemControlView<TileLayout> {
public:
    // Order matters here. The click scope is provided first, then the relay, parented to the item,
    // forwards every surface event name into onInput. The surface is created with that relay as a
    // property before being attached to the item.
    TileView(ControlWidget *widget, const char *typeName) : ItemControlView(widget), m_typeName(typeName)
    {
        m_clicks = ListTileClicks::provide(widget);
        m_relay = new EventRelay([this](const QString &name, const QVariant &) { onInput(name); }, m_item);
        m_surface = context()->createVisual(QStringLiteral("TileSurface"), m_item,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
        m_item->setSurface(m_surface);
    }

protected:
    // The tap handler exists with "on_click", "toggle_inputs" or a "url", while enabled.
    void buildSurface(const QVariantMap &look, const QString &name, bool selected)
    {
        const Control &c = *control();
        const bool enabled = !c.disabled();
        // Child inputs are toggled by taps only while "toggle_inputs" is on and the tile is
        // enabled; disabling the tile switches the scope off on the next build.
        m_clicks->setActive(c.getBool("toggle_inputs") && enabled);
        QVariantMap props = look;
        props.insert("enabled", enabled);
        // "clickable" is true if any of the three triggers is present, even when the tile is
        // disabled; "enabled" is passed separately.
        props.insert("clickable", c.getBool("on_click") || c.getBool("toggle_inputs") || c.has("url"));
        props.insert("longPressable", c.getBool("on_long_press"));
        // Each entry becomes a property on the surface under its Latin-1 name, so keys must be
        // plain ASCII. Properties from earlier builds are overwritten but never removed.
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            m_surface->setProperty(it.key().toLatin1().constData(), it.value());
        // An explicit mouse cursor wins. Otherwise the surface's "interactive" property, read
        // after the values above are applied, picks the hand or the arrow.
        m_surface->setCursor(QCursor(getMouseCursor(c).value_or(
            m_surface->property("interactive").toBool() ? Qt::PointingHandCursor : Qt::ArrowCursor)));
        accessibility::describe(m_surface, {.role = QAccessible::ListItem, .name = name, .selected = selected});
        // The press action rechecks "clickable" at the moment it runs, so it follows later builds
        // without being re-registered. Disabled tiles are still filtered in onInput.
        accessibility::setActions(m_surface, {.press = [this] {
                                                 if (m_surface->property("clickable").toBool())
                                                     onInput(QStringLiteral("click"));
                                             }});
        // Autofocus is requested once for the life of this view. The call is queued so focus is
        // taken after build returns, not while the parts are still being set up.
        if (!m_autofocused && c.getBool("autofocus")) {
            m_autofocused = true;
            QMetaObject::invokeMethod(m_surface, "forceActiveFocus", Qt::QueuedConnection);
        }
    }

    // A text part in the style, or the control in the property; wraps within the room given.
    LayoutItem *part(QByteArrayView name, const TextStyle &style)
    {
        // Only a plain string value is made to wrap to the given width; a control in the property
        // keeps its own sizing.
        LayoutItem *item = buildTextOrWidget(name, &style);
        if (auto *leaf = qobject_cast<VisualLeaf *>(item); leaf && control()->get(name).isString())
            leaf->setWrapsWidth(true);
        return item;
    }

    // Non-string values, such as a title given as a control, yield an empty string, which then
    // becomes the accessible name.
    static QString textOf(const Control &c, QByteArrayView name)
    {
        return c.get(name).isString() ? c.getString(name) : QString();
    }

    QQuickItem *m_surface;

private:
    // A click on a disabled tile is dropped. Otherwise inputs are toggled first, then the url is
    // opened, then the "click" event is sent. Long presses are gated the same way, and any other
    // name is forwarded unchanged.
    void onInput(const QString &name)
    {
        const ControlPtr c = control();
        if (name == QLatin1String("click")) {
            if (c->disabled())
                return;
            if (c->getBool("toggle_inputs"))
                m_clicks->click();
            if (c->has("url"))
                ui::openTapUrl(*c);
            c->triggerEvent(QStringLiteral("click"));
        } else if (name == QLatin1String("long_press")) {
            if (!c->disabled())
                c->triggerEvent(QStringLiteral("long_press"));
        } else {
            c->triggerEvent(name); // focus, blur
        }
    }

    const char *m_typeName;
    ListTileClicks *m_clicks;
    EventRelay *m_relay;
    // Keeps autofocus from firing again on rebuilds.
    bool m_autofocused = false;
};

class ListTileControl : public TileView {
public:
    explicit ListTileControl(ControlWidget *widget) : TileView(widget, "ListTile") {}

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ListTile build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme t = theme().material.component("list_tile_theme");
        const TextTheme &type = theme().material.textTheme;
        // Lookup order for each key: the control's own value, then the list tile theme, then the
        // given default.
        auto color = [&](QByteArrayView key, QColor def) {
            return ui::color(c.get(key), &s).value_or(t.get<QColor>(key).value_or(def));
        };
        auto number = [&](QByteArrayView key, qreal def) {
            return ui::number(c.get(key)).value_or(t.get<double>(key).value_or(def));
        };
        auto flag = [&](QByteArrayView key) {
            // Only a real bool on the control counts; any other value falls back to the theme, and
            // then to false.
            return c.get(key).isBool() ? c.getBool(key) : t.get<bool>(key).value_or(false);
        };
        // Styles layer from the default, then the theme's style merged over it, then the control's
        // own, so later layers win field by field.
        auto style = [&](QByteArrayView key, const TextStyle &def) {
            const auto own = getTextStyle(c, key, &s);
            const auto themed = t.get<TextStyle>(key);
            TextStyle out = def;
            if (themed)
                out = out.merge(*themed);
            if (own)
                out = out.merge(*own);
            return out;
        };

        const bool enabled = !c.disabled();
        const bool selected = c.getBool("selected");
        const bool dense = flag("dense");
        const bool hasSubtitle = !c.get("subtitle").isNil();
        const bool threeLine = flag("is_three_line");
        // The tile counts as a drawer tile only when the control's "style", or failing that the
        // theme's, resolves to Drawer.
        const bool drawer = parseListTileStyle(c.get("style"))
                                .value_or(t.get<ThemeEnum>("style").value_or(ThemeEnum{}).as<ListTileStyle>())
                            == ListTileStyle::Drawer;

        // Colors: selected parts in "selected_color" (primary), disabled ones faded.
        const QColor selectedColor = color("selected_color", s.primary);
        QColor textColor = selected ? selectedColor : color("text_color", s.onSurface);
        QColor iconColor = selected ? selectedColor : color("icon_color", s.onSurfaceVariant);
        // The subtitle reads the same "text_color" key as the title, but its default is
        // onSurfaceVariant instead of onSurface.
        QColor subtitleColor = selected ? selectedColor : color("text_color", s.onSurfaceVariant);
        // Disabled overrides selection: every part fades to onSurface at 0.38 alpha, even on a
        // selected tile.
        if (!enabled)
            textColor = iconColor = subtitleColor = alpha(s.onSurface, 0.38);
        // Texts and icons given as controls draw in the tile's text color (or its icon color
        // when only that one is set).
        widget()->setContentColor(c.has("text_color") || !c.has("icon_color") || selected ? textColor : iconColor);

        // Dense tiles fix the title at 13 and the subtitle at 12; otherwise the text theme's sizes
        // stay.
        const std::optional<qreal> denseSize = dense ? std::optional<qreal>(13) : std::nullopt;
        const TextStyle title = style("title_text_style",
                                      styled(type.style(drawer ? TextTheme::LabelLarge : TextTheme::BodyLarge),
                                             textColor, denseSize));
        const TextStyle subtitle = style("subtitle_text_style",
                                         styled(type.style(TextTheme::BodyMedium), subtitleColor,
                                                dense ? std::optional<qreal>(12) : std::nullopt));
        const TextStyle sides = style("leading_and_trailing_text_style",
                                      styled(type.style(TextTheme::LabelSmall), iconColor));
        // A text style's color wins over the tile's unless the tile is selected or disabled.
        auto forced = [&](TextStyle st, const QColor &col) {
            if (selected || !enabled || !st.color)
                st.color = col;
            return st;
        };

        // A string leading is drawn as text in the side style; an icon or control is built at size
        // 24 in the icon color.
        LayoutItem *leading = c.get("leading").isString() ? part("leading", forced(sides, iconColor))
                                                          : buildIconOrWidget("leading", iconColor, 24);
        LayoutItem *titleItem = part("title", forced(title, textColor));
        LayoutItem *subtitleItem = part("subtitle", forced(subtitle, subtitleColor));
        LayoutItem *trailing = c.get("trailing").isString() ? part("trailing", forced(sides, iconColor))
                                                            : buildIconOrWidget("trailing", iconColor, 24);
        // The Material tile has no additional-info slot, hence the null fourth part.
        m_item->setParts(leading, titleItem, subtitleItem, nullptr, trailing);

        // Metrics of the Material 3 tile, adjusted by the visual density.
        const VisualDensity density = getVisualDensity(c).value_or(
            t.get<VisualDensity>("visual_density").value_or(theme().material.visualDensity));
        // For example, a non-dense tile with a subtitle but not three-line gets 72; with a
        // vertical density of -1 the minimum becomes 72 - 4 = 68. A "min_height" on the control or
        // theme replaces this computed value entirely.
        const qreal base = dense ? (threeLine ? 76 : hasSubtitle ? 64 : 48) : (threeLine ? 88 : hasSubtitle ? 72 : 56);
        TileLayout::Params p;
        p.minHeight = ui::number(c.get("min_height")).value_or(
            t.get<double>("min_height").value_or(base + density.vertical * 4));
        p.minVerticalPadding = number("min_vertical_padding", 8);
        p.minLeadingWidth = number("min_leading_width", 24);
        // One spacing value sets both gaps, between the leading part and the text and between the
        // text and the trailing part.
        p.leadingGap = p.trailingGap = number("horizontal_spacing", 16);
        p.rtl = widget()->isRtl();
        // The default padding is 16 at the start edge and 24 at the end edge.
        p.padding = startEndPadding(c.get("content_padding"), t.get<QMarginsF>("content_padding"),
                                    QMarginsF(16, 0, 24, 0), p.rtl);
        p.threeLine = threeLine;
        p.alignment = parseListTileTitleAlignment(c.get("title_alignment"))
                          .value_or(t.get<ThemeEnum>("title_alignment").value_or(ThemeEnum{}).as<ListTileTitleAlignment>());
        m_item->setParams(p);

        // The surface: tile color (selected tile color when selected), the state layers.
        const QColor tileColor = selected ? color("selected_tile_color", Qt::transparent)
                                          : color("bgcolor", Qt::transparent);
        // State layers are tinted with the selected color on selected tiles and with onSurface
        // otherwise.
        const QColor layer = selected ? selectedColor : s.onSurface;
        qreal radius = 0;
        // A stadium shape is passed as radius -1. Any other shape passes only its top-left radius,
        // and with no shape the corners stay square at 0.
        if (const auto shape = parseShape(c.get("shape"), &s, t.get<OutlinedBorder>("shape")))
            radius = shape->kind == ShapeKind::Stadium ? -1 : shape->radius.topLeft;
        // Pressing draws no separate color here; hover, focus and splash default to the layer
        // color at 0.08, 0.10 and 0.10 alpha unless given.
        buildSurface({{"tileColor", tileColor},
                      {"hoverColor", ui::color(c.get("hover_color"), &s).value_or(alpha(layer, 0.08))},
                      {"focusColor", ui::color(c.get("focus_color"), &s).value_or(alpha(layer, 0.10))},
                      {"splashColor", ui::color(c.get("splash_color"), &s).value_or(alpha(layer, 0.10))},
                      {"pressedColor", QColor(Qt::transparent)},
                      {"radius", radius}},
                     textOf(c, "title"), selected);
    }
};

// The iOS system colors the tile uses, light and dark.
QColor label(bool dark) { return dark ? QColor(Qt::white) : QColor(Qt::black); }
QColor secondaryLabel(bool dark) { return dark ? QColor(0xeb, 0xeb, 0xf5, 153) : QColor(0x3c, 0x3c, 0x43, 153); }
QColor systemGrey4(bool dark) { return dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xd1, 0xd1, 0xd6); }

class CupertinoListTileControl : public TileView {
public:
    explicit CupertinoListTileControl(ControlWidget *widget) : TileView(widget, "CupertinoListTile") {}

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoListTile build: %1").arg(c.id()));
        const Value titleValue = c.get("title");
        // The title must be a string or a visible control; anything else, including a missing
        // title, throws instead of building.
        if (!titleValue.isString() && !(titleValue.isControl() && titleValue.control()->visible()))
            throw VornError(QStringLiteral("CupertinoListTile.title must be provided and visible"));
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        const bool notched = c.getBool("notched");
        const bool hasSubtitle = !c.get("subtitle").isNil();
        const bool hasLeading = !c.get("leading").isNil();
        const QColor primary = label(dark);
        const QColor secondary = secondaryLabel(dark);
        // Controls placed in the tile inherit the label color, faded to 0.38 alpha when disabled.
        widget()->setContentColor(c.disabled() ? alpha(primary, 0.38) : primary);

        TextStyle base = theme().material.textTheme.style(TextTheme::BodyLarge);
        // Every text part shares this letter spacing, since all three styles below start from this
        // base.
        base.letterSpacing = -0.4;
        // The title shrinks from 17 to 16 only on a notched tile that also has a subtitle.
        const TextStyle title = styled(base, c.disabled() ? alpha(primary, 0.38) : primary,
                                       notched && hasSubtitle ? 16 : 17);
        const TextStyle subtitle = styled(base, secondary, notched ? 14 : 12);
        const TextStyle info = styled(base, secondary, 17);

        // The leading slot keeps its full size while its icon is drawn at 0.8 of it, so the
        // default 28 gives a 22.4 icon in a 28 box.
        const qreal leadingSize = ui::number(c.get("leading_size")).value_or(notched ? 30 : 28);
        LayoutItem *leading = buildIconOrWidget("leading", s.primary, leadingSize * 0.8);
        LayoutItem *trailing = buildIconOrWidget("trailing", QColor(dark ? 0x5a5a5f : 0xc4c4c7), 20);
        m_item->setParts(leading, part("title", title), part("subtitle", subtitle), part("additional_info", info),
                         trailing);

        TileLayout::Params p;
        // Padding is chosen from the shape and the parts. A notched tile without leading gets a 28
        // start inset; a plain tile without subtitle gets no vertical padding.
        QMarginsF padding = notched ? (hasLeading ? QMarginsF(14, 12, 14, 12) : QMarginsF(28, 10, 14, 10))
                                    : (hasSubtitle ? QMarginsF(20, 10, 14, 10) : QMarginsF(20, 0, 14, 0));
        // No theme value applies here; only the control's "content_padding" replaces the chosen
        // default.
        p.padding = startEndPadding(c.get("content_padding"), std::nullopt, padding, widget()->isRtl());
        // The minimum height rises by 4 when the notched tile has a leading part and the plain
        // tile has a subtitle.
        p.minHeight = notched ? (hasLeading ? 54 : 50) : (hasSubtitle ? 48 : 44);
        p.minVerticalPadding = 0;
        p.leadingBox = leadingSize;
        p.leadingGap = ui::number(c.get("leading_to_title")).value_or(notched ? 12 : 16);
        p.infoGap = 16;
        p.trailingGap = 6;
        p.titleToSubtitle = notched ? 3 : 0;
        // Title alignment is fixed to center for this tile and is not read from the control.
        p.alignment = ListTileTitleAlignment::Center;
        p.rtl = widget()->isRtl();
        m_item->setParams(p);

        // This tile is always built as not selected. Hover and splash are transparent, and
        // feedback comes from the pressed color, which defaults to the grey unless
        // "bgcolor_activated" is set.
        buildSurface({{"tileColor", ui::color(c.get("bgcolor"), &s).value_or(Qt::transparent)},
                      {"hoverColor", QColor(Qt::transparent)},
                      {"focusColor", alpha(systemGrey4(dark), 0.6)},
                      {"splashColor", QColor(Qt::transparent)},
                      {"pressedColor", ui::color(c.get("bgcolor_activated"), &s).value_or(systemGrey4(dark))},
                      {"radius", notched ? 10.0 : 0.0}},
                     textOf(c, "title"), false);
    }
};

} // namespace

// Returns a fresh Material tile view owned by the caller.
std::unique_ptr<ControlView> createListTileControl(ControlWidget *widget)
{
    return std::make_unique<ListTileControl>(widget);
}

// Returns a fresh iOS-style tile view owned by the caller.
std::unique_ptr<ControlView> createCupertinoListTileControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoListTileControl>(widget);
}
