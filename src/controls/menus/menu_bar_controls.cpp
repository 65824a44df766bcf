// The menu bar ("MenuBar") with its entries: "SubmenuButton" opens a submenu of further entries
// (beside it when nested, under it in the bar), "MenuItemButton" is a command with an optional
// keyboard "shortcut". The bar keeps the shortcuts of all its items active while the window has
// the focus, and Alt alone moves the focus to the bar.

#include "controls/menus/menus_support.h"
#include "controls/menus/menu_popup.h"
#include "controls/menus/menus_controls.h"
#include "controls/menus/tile_layout.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "models/weak_value_map.h"
#include "props/icons.h"
#include "props/menu_style.h"
#include "props/text_style.h"
#include "props/theme.h"

#include <QFont>
#include <QKeyEvent>
#include <QQuickWindow>

namespace {

using menus::faded;

// A null widget, such as the missing parent of a top-level control, matches no type.
bool isType(const ControlWidget *w, const char *type) { return w && w->control()->type() == QLatin1String(type); }

// The keyboard focus moves to the next (or previous) entry of the same menu or bar.
void moveFocus(QQuickItem *from, bool forward)
{
    // Follows Qt's focus chain from the surface; forward false walks it backwards, and nothing
    // happens when the chain gives no item.
    if (QQuickItem *next = from->nextItemInFocusChain(forward))
        next->forceActiveFocus(Qt::TabFocusReason);
}

// A shortcut text ("Ctrl+S") or map ({"key": "S", "control": true, "shift": ..., "alt": ...,
// "meta": ...}) in the portable form Qt reads.
QString shortcutText(const Value &v)
{
    // A string goes to QKeySequence as written; a value that is neither string nor map gives an
    // empty text, which shortcutOf treats as no shortcut.
    if (v.isString())
        return v.toString();
    if (!v.isMap())
        return {};
    const ValueMap &m = v.map();
    QString out;
    // Modifiers come out in a fixed order whatever the map's order, e.g. {"shift": true,
    // "control": true, "key": "S"} gives "Ctrl+Shift+S".
    for (const auto &[key, name] : {std::pair{"control", "Ctrl+"}, std::pair{"alt", "Alt+"},
                                    std::pair{"shift", "Shift+"}, std::pair{"meta", "Meta+"}})
        if (m.value(key).toBool())
            out += QLatin1String(name);
    // "key" wins; "character" is read only when "key" is nil. A non-string key drops the whole
    // shortcut, even with modifiers set.
    const Value key = m.value("key").isNil() ? m.value("character") : m.value("key");
    return key.isString() ? out + key.toString() : QString();
}

class SubmenuButtonControl;

// What the submenu button and the menu item button share: the pressable row (leading, label,
// trailing) and the focus token.
class MenuEntryView : public ItemControlView<TileLayout> {
public:
    // The surface and relay are made once per view; later builds only restyle them. The relay
    // passes every input event of the surface to onInput, which dispatches by event name.
    MenuEntryView(ControlWidget *widget, const char *typeName) : ItemControlView(widget), m_typeName(typeName)
    {
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        // The flags ask the surface to report arrow keys and hover changes, which arrive in
        // onInput as "step", "side" and "hover".
        m_surface = context()->createVisual(QStringLiteral("TileSurface"), m_item,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)},
                                             {"arrowKeys", true},
                                             {"hoverReports", true}});
        m_item->setSurface(m_surface);
    }
    QQuickItem *surface() const { return m_surface; }
    // The submenu this entry sits in, or null in the bar or alone.
    SubmenuButtonControl *enclosingMenu() const;
    // Only the direct parent decides, so an entry inside a submenu of the bar is not in the bar.
    bool inBar() const
    {
        const ControlWidget *p = widget()->parentWidget();
        return isType(p, "MenuBar");
    }

protected:
    // selected: the entry's submenu is open.
    void buildRow(const char *trailingName, LayoutItem *defaultTrailing, bool enabled, bool selected = false)
    {
        // Derives the entry's look from the menu defaults with the "style" states laid over it,
        // and applies it to the tile row, the surface, the content colour and accessibility; each
        // subclass calls it on every build.
        const Control &c = *control();
        const ColorScheme &s = theme().scheme;
        // "style" (a button style) over the menu look.
        menus::StyledLook look = menus::menuEntry(s, theme().material.textTheme.style(TextTheme::LabelLarge), enabled);
        // Bar entries are compact rounded buttons (radius 4, at least 40 high); entries in a
        // submenu are square rows at least 48 high.
        look.radius = inBar() ? 4.0 : 0.0;
        look.minHeight = inBar() ? 40 : 48;
        // The states passed in choose which style states resolve, so a disabled entry, or one
        // whose submenu is open, takes those colours.
        look = menus::styled(look, getButtonStyle(c, &s), menus::entryStates(enabled, selected));
        // The content colour is set before the children are built so icons and text take the
        // resolved foreground.
        widget()->setContentColor(look.foreground);
        const TextStyle label = look.label;
        LayoutItem *leading = buildIconOrWidget("leading", look.icon, look.iconSize);
        // Without a child under the trailing name, the subclass default is used: the arrow for a
        // submenu button, the shortcut text for an item; either default may be null.
        LayoutItem *trailing = c.get(trailingName).isNil() ? defaultTrailing
                                                           : buildIconOrWidget(trailingName, look.icon, look.iconSize);
        // An overlong text label grows along "overflow_axis": onto more lines when vertical,
        // else it stays on one line (cut by the menu's edge).
        LayoutItem *content = buildTextOrWidget("content", &label);
        // Only plain text content can wrap; a widget given as content is left as built. The axis
        // is compared ignoring case, so "Vertical" works too.
        if (auto *leaf = qobject_cast<VisualLeaf *>(content); leaf && c.get("content").isString())
            leaf->setWrapsWidth(c.getString("overflow_axis").toLower() == QLatin1String("vertical"));
        // The row has five slots; the two middle ones stay empty here.
        m_item->setParts(leading, content, nullptr, nullptr, trailing);
        TileLayout::Params p;
        p.padding = look.padding;
        p.minHeight = look.minHeight;
        p.minVerticalPadding = 0;
        // Fixed gaps: 12 after the leading part and 24 before the trailing part, keeping the label
        // apart from the shortcut text or arrow.
        p.leadingGap = 12;
        p.trailingGap = 24;
        p.alignment = ListTileTitleAlignment::Center;
        p.rtl = widget()->isRtl();
        m_item->setParams(p);
        menus::applySurface(m_surface, look);
        m_surface->setProperty("enabled", enabled);
        m_surface->setProperty("clickable", true);
        // The submenu button clips by default, the item does not.
        const QString clip = c.getString("clip_behavior", isType(widget(), "SubmenuButton") ? QStringLiteral("hardEdge")
                                                                                             : QStringLiteral("none"));
        // Any value other than "none", in any case, turns clipping on.
        m_item->setClip(clip.toLower() != QLatin1String("none"));
        // A new focus token asks for the focus once.
        const Value token = c.get("focus");
        // A rebuild with the same token does not take the focus again; only a changed string does.
        // The request is queued so it runs after this build, when the surface is set up.
        if (token.isString() && token.toString() != m_focusToken) {
            m_focusToken = token.toString();
            QMetaObject::invokeMethod(m_surface, "forceActiveFocus", Qt::QueuedConnection);
        }
        // The accessible name falls back to text content; a widget content without
        // "semantics_label" leaves the name empty.
        const QString name = c.getString("semantics_label", c.get("content").isString() ? c.getString("content") : QString());
        accessibility::describe(m_surface, {.role = isType(widget(), "SubmenuButton") ? QAccessible::ButtonMenu
                                                                                       : QAccessible::MenuItem,
                                            .name = name});
    }

    // Runs the entry: toggles the submenu or clicks the item.
    virtual void activate() = 0;
    // Handles left and right arrows; a negative direction is left.
    virtual void side(int direction);

    EventRelay *m_relay;
    QQuickItem *m_surface;

private:
    // Disabled entries ignore clicks and hover but still move the focus with the arrow keys and
    // report focus and blur.
    void onInput(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        if (name == QLatin1String("click")) {
            if (!c->disabled())
                activate();
        } else if (name == QLatin1String("hover")) {
            if (!c->disabled())
                c->triggerEvent(QStringLiteral("hover"), data.toBool());
        } else if (name == QLatin1String("step")) {
            // In a submenu up and down walk the focus chain; in the bar up does nothing and down
            // acts like a click.
            if (!inBar())
                moveFocus(m_surface, data.toInt() > 0);
            else if (data.toInt() > 0)
                activate(); // Down in the bar opens a submenu
        } else if (name == QLatin1String("side")) {
            side(data.toInt());
        } else if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
            c->triggerEvent(name);
        }
    }

    const char *m_typeName;
    // The last focus token acted on.
    QString m_focusToken;
};

// A menu entry with a popup of its child entries; the popup is made on the first activation and
// reused, and the child widgets stay built while it is closed.
class SubmenuButtonControl : public MenuEntryView {
public:
    explicit SubmenuButtonControl(ControlWidget *widget) : MenuEntryView(widget, "SubmenuButton") {}
    // The entry widgets are taken out of the popup's layout before the popup is deleted.
    ~SubmenuButtonControl() override
    {
        if (m_menu)
            m_menu->setItems({});
        delete m_menu;
        delete m_arrow;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("SubmenuButton build: %1").arg(c.id()));
        const bool enabled = !c.disabled();
        // The child widgets are rebuilt on every build, open or not, so their state stays current.
        m_entries = buildWidgets("controls");
        LayoutItem *arrow = nullptr;
        // Only nested submenu buttons get a default arrow; a bar button has no default trailing
        // part.
        if (!inBar()) {
            if (!m_arrow) {
                m_arrow = new VisualLeaf;
                m_arrow->setParent(m_item);
                m_arrow->setVisual(context()->createVisual(QStringLiteral("TextView"), m_arrow));
            }
            std::optional<IconGlyph> glyph;
            // Looks the arrow up by name, pointing where the submenu opens (left in right-to-left
            // layouts); when no glyph matches, the arrow shows empty text.
            for (const IconGlyph &g : materialIcons())
                if (qstrcmp(g.name, widget()->isRtl() ? "arrow_left" : "arrow_right") == 0)
                    glyph = g;
            QFont font(glyph ? glyph->fontFamily() : QString());
            font.setPixelSize(24);
            m_arrow->visual()->setProperty("text", glyph ? glyph->text() : QString());
            m_arrow->visual()->setProperty("font", font);
            // A disabled arrow uses onSurface at 38% opacity.
            m_arrow->visual()->setProperty("color", enabled ? theme().scheme.onSurfaceVariant
                                                            : faded(theme().scheme.onSurface, 0.38));
            arrow = m_arrow;
        }
        // The selected look is on exactly while the popup is open.
        buildRow("trailing", arrow, enabled, m_menu && m_menu->isOpen());
        // An open popup gets the freshly built entries so changes show at once; a closed one holds
        // none of them.
        if (m_menu && m_menu->isOpen())
            m_menu->setItems(QList<LayoutItem *>(m_entries.cbegin(), m_entries.cend()));
        else
            parkEntries();
    }

    void closeMenu()
    {
        if (m_menu && m_menu->isOpen())
            m_menu->close();
    }
    // Closes this submenu and every one it sits in.
    void closeChain()
    {
        // Closes from the inside out: this popup first, then each enclosing submenu, stopping at
        // the bar or at a submenu button with no enclosing one.
        closeMenu();
        if (SubmenuButtonControl *outer = enclosingMenu())
            outer->closeChain();
    }

protected:
    void activate() override
    {
        // A second activation while open closes the menu, so the button toggles.
        if (m_menu && m_menu->isOpen()) {
            m_menu->close();
            return;
        }
        // This popup is filled by setItems and never records a choice, so each of its closes runs
        // onDismissed.
        if (!m_menu) {
            m_menu = new MenuPopup(context(), m_item);
            m_menu->setParent(m_item);
            // Parks the entries, rebuilds as unselected and reports "close" unless the button is
            // disabled.
            m_menu->onDismissed = [this] {
                parkEntries();
                widget()->rebuild(); // no longer selected
                if (!control()->disabled())
                    control()->triggerEvent(QStringLiteral("close"));
            };
        }
        const ColorScheme &s = theme().scheme;
        MenuPopup::Look look;
        // Defaults come from the theme, with hover at 8% and pressed at 10% of onSurface;
        // "menu_style" overrides them field by field.
        look.color = s.surfaceContainer;
        look.shadowColor = s.shadow;
        look.hover = faded(s.onSurface, 0.08);
        look.pressed = faded(s.onSurface, 0.10);
        look.divider = s.outlineVariant;
        if (const auto style = getMenuStyle(*control(), "menu_style", &s))
            look.apply(*style);
        m_menu->setLook(look);
        m_menu->setItems(QList<LayoutItem *>(m_entries.cbegin(), m_entries.cend()));
        // The anchor is the entry's rectangle in scene coordinates.
        const QRectF anchor = m_item->mapRectToScene(QRectF(QPointF(), m_item->size()));
        QPointF offset;
        // {"x": ..., "y": ...} shifts the anchor; a missing or non-numeric part counts as 0, e.g.
        // {"x": 8} moves it 8 px right.
        if (const Value o = control()->get("alignment_offset"); o.isMap())
            offset = {ui::number(o.map().value("x")).value_or(0), ui::number(o.map().value("y")).value_or(0)};
        // Bar buttons open the menu below (above when there is no room); nested ones open beside
        // (right, else left).
        m_menu->openAt(anchor.translated(offset), inBar() ? MenuPopup::Placement::Under : MenuPopup::Placement::Beside);
        // Rebuilt after opening so buildRow sees the open popup and shows the selected state.
        widget()->rebuild(); // selected while open
        control()->triggerEvent(QStringLiteral("open"));
    }
    void side(int direction) override
    {
        // In the bar left and right move between bar entries. In a submenu the arrow towards the
        // opening side opens this submenu and the other closes the enclosing one; e.g. in
        // right-to-left, left (negative) opens it.
        if (inBar())
            moveFocus(m_surface, direction > 0);
        else if ((direction > 0) != widget()->isRtl())
            activate();
        else if (SubmenuButtonControl *outer = enclosingMenu())
            outer->closeMenu();
    }

private:
    // Entries of a closed submenu stay built (their state survives) but out of the window.
    void parkEntries()
    {
        // The popup is emptied first; clearing the parent item then takes the widgets out of the
        // scene without deleting them.
        if (m_menu)
            m_menu->setItems({});
        for (ControlWidget *w : std::as_const(m_entries)) {
            w->setParentItem(nullptr);
        }
    }

    QList<ControlWidget *> m_entries;
    MenuPopup *m_menu = nullptr;
    VisualLeaf *m_arrow = nullptr;
};

SubmenuButtonControl *MenuEntryView::enclosingMenu() const
{
    // Walks up the parents: the first MenuBar ends the search with null, the first SubmenuButton
    // is the answer; the cast gives null when that widget's view is not a SubmenuButtonControl.
    for (ControlWidget *w = widget()->parentWidget(); w; w = w->parentWidget()) {
        if (isType(w, "MenuBar"))
            return nullptr;
        if (isType(w, "SubmenuButton"))
            return dynamic_cast<SubmenuButtonControl *>(w->view());
    }
    return nullptr;
}

// Used by menu items. In left-to-right, left closes the enclosing submenu; in right-to-left, right
// does; the other arrow does nothing.
void MenuEntryView::side(int direction)
{
    if (inBar()) {
        moveFocus(m_surface, direction > 0);
        return;
    }
    // Left in a nested submenu closes it; in the first level the bar moves on.
    if (SubmenuButtonControl *outer = enclosingMenu())
        if ((direction < 0) != widget()->isRtl())
            outer->closeMenu();
}

// The shortcuts of menu items, answered while the window has the focus: a filter on the window
// matches key presses with the items' key sequences (before the focused item sees them). With
// altToFocus, Alt pressed and released alone runs onAlt.
class ShortcutFilter : public menus::WindowKeyFilter {
public:
    // The window filter calls onEvent for each event; handle returning true consumes it.
    explicit ShortcutFilter(std::function<void(qint64)> onShortcut) : m_onShortcut(std::move(onShortcut))
    {
        onEvent = [this](QEvent *event) { return handle(event); };
    }

    // Optional; only the bar sets it.
    std::function<void()> onAlt;

    // Replaces the whole list; the ids are handed back to the shortcut callback.
    void set(const QList<std::pair<qint64, QKeySequence>> &shortcuts) { m_shortcuts = shortcuts; }

private:
    bool handle(QEvent *event)
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Set on an Alt press, cleared by any other key press, any key release or a mouse
            // press, so Alt followed by S does not run onAlt.
            m_altAlone = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
            for (const auto &[id, sequence] : std::as_const(m_shortcuts)) {
                // Only one-chord sequences match; a sequence like "Ctrl+K, Ctrl+C" never fires.
                // The combination includes the modifiers, so Ctrl+S does not match a plain S. The
                // first match in the list wins.
                if (sequence.count() == 1 && sequence[0] == key->keyCombination()) {
                    // Repeats are still consumed but do not fire again, so holding the keys
                    // triggers once.
                    if (!key->isAutoRepeat())
                        m_onShortcut(id);
                    return true;
                }
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Alt && m_altAlone && onAlt)
                onAlt();
            m_altAlone = false;
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_altAlone = false;
        }
        return false;
    }

    std::function<void(qint64)> m_onShortcut;
    QList<std::pair<qint64, QKeySequence>> m_shortcuts;
    bool m_altAlone = false;
};

// The key sequence of an item's "shortcut" (none when it has none or it does not parse).
std::optional<QKeySequence> shortcutOf(const Control &item)
{
    // An empty text means no "shortcut" or one in an unusable form.
    const QString text = shortcutText(item.get("shortcut"));
    if (text.isEmpty())
        return std::nullopt;
    // PortableText reads "Ctrl+S" the same way on every platform; text it cannot parse gives an
    // empty sequence, treated as none.
    const QKeySequence sequence(text, QKeySequence::PortableText);
    return sequence.isEmpty() ? std::nullopt : std::optional(sequence);
}

// Sends "click" for an item by its id when it is enabled (a shortcut of a closed menu).
void clickById(const ControlWidget *widget, qint64 id)
{
    // The item is looked up by id at key time, so a shortcut works while its submenu is closed and
    // its widget is out of the window; a missing host or removed control is ignored.
    ControlHost *host = widget->context()->host;
    const ControlPtr item = host ? host->controls().get(id) : nullptr;
    // Same rule as activate, but no submenu is closed.
    if (item && !item->disabled() && item->getBool("on_click"))
        item->triggerEvent(QStringLiteral("click"));
}

// A command row: clicking or its shortcut sends "click" and by default closes the submenus it sits
// in.
class MenuItemButtonControl : public MenuEntryView {
public:
    explicit MenuItemButtonControl(ControlWidget *widget) : MenuEntryView(widget, "MenuItemButton") {}

    void build() override
    {
        const Control &c = *control();
        // The default trailing part is the shortcut text; a "trailing_icon" replaces it.
        VORN_DEBUG(QStringLiteral("MenuItemButton build: %1").arg(c.id()));
        // Without on_click the item shows disabled.
        buildRow("trailing_icon", shortcutLabel(), !c.disabled() && c.getBool("on_click"));
        // Autofocus happens at most once per view, on the first build that has it set.
        if (c.getBool("autofocus") && !m_autofocused) {
            m_autofocused = true;
            QMetaObject::invokeMethod(m_surface, "forceActiveFocus", Qt::QueuedConnection);
        }
        // Hovering moves the focus unless "focus_on_hover" is false.
        m_surface->setProperty("focusOnHover", c.getBool("focus_on_hover", true));
        // Alone, the item keeps its own shortcut; in a bar the bar keeps them all.
        bool inMenuBar = false;
        // Searches all ancestors, unlike inBar, since the bar collects the shortcuts of items at
        // any depth.
        for (ControlWidget *w = widget()->parentWidget(); w && !inMenuBar; w = w->parentWidget())
            inMenuBar = isType(w, "MenuBar");
        if (!inMenuBar) {
            // The filter is made once and follows the item into another window; its callback goes
            // through activate, so the disabled state and close_on_click apply.
            if (!m_shortcut) {
                m_shortcut = std::make_unique<ShortcutFilter>([this](qint64) { activate(); });
                QObject::connect(m_item, &QQuickItem::windowChanged, m_item,
                                 [this](QQuickWindow *w) { m_shortcut->watch(w); });
            }
            const auto sequence = shortcutOf(c);
            // Without a valid shortcut the filter stays but with an empty list.
            m_shortcut->set(sequence ? QList<std::pair<qint64, QKeySequence>>{{c.id(), *sequence}}
                                     : QList<std::pair<qint64, QKeySequence>>{});
            m_shortcut->watch(m_item->window());
        } else {
            // Under a bar the item's own filter is dropped so its key is not handled twice.
            m_shortcut.reset();
        }
    }

protected:
    void activate() override
    {
        const ControlPtr c = control();
        if (c->disabled() || !c->getBool("on_click"))
            return;
        c->triggerEvent(QStringLiteral("click"));
        // close_on_click defaults to true.
        if (c->getBool("close_on_click", true))
            if (SubmenuButtonControl *menu = enclosingMenu())
                menu->closeChain();
    }

private:
    // The shortcut's text at the end of the row, when there is one.
    LayoutItem *shortcutLabel()
    {
        // The text leaf is made once and reused, and deleted when the shortcut goes away.
        const auto sequence = shortcutOf(*control());
        if (!sequence) {
            delete m_keys;
            m_keys = nullptr;
            return nullptr;
        }
        if (!m_keys) {
            m_keys = new VisualLeaf;
            m_keys->setParent(m_item);
            m_keys->setVisual(context()->createVisual(QStringLiteral("TextView"), m_keys));
        }
        QFont font;
        font.setPixelSize(14);
        // NativeText shows the shortcut in the platform's own notation.
        m_keys->visual()->setProperty("text", sequence->toString(QKeySequence::NativeText));
        m_keys->visual()->setProperty("font", font);
        m_keys->visual()->setProperty("color", theme().scheme.onSurfaceVariant);
        m_keys->visual()->setProperty("wrapMode", 0);
        return m_keys;
    }

    VisualLeaf *m_keys = nullptr;
    std::unique_ptr<ShortcutFilter> m_shortcut;
    bool m_autofocused = false;
};

// A horizontal row of entries on a menu surface, with one shortcut filter for the whole tree.
class MenuBarControl : public ItemControlView<BoxLayout> {
public:
    explicit MenuBarControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_row = new FlexLayout(m_item);
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        m_row->setParams(p);
        m_item->setChild(m_row);
        m_item->setBackground(context()->createVisual(QStringLiteral("MenuSurface"), m_item));
        // Shortcut ids are resolved by clickById at the time of the key press.
        m_shortcuts = std::make_unique<ShortcutFilter>([this](qint64 id) { clickById(this->widget(), id); });
        // Alt pressed and released alone focuses the first entry.
        m_shortcuts->onAlt = [this] { focusFirst(); };
        QObject::connect(m_item, &QQuickItem::windowChanged, m_item,
                         [this](QQuickWindow *w) { m_shortcuts->watch(w); });
    }
    // Empties the row so it no longer refers to the entry widgets.
    ~MenuBarControl() override { m_row->setLayoutChildren({}); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("MenuBar build: %1").arg(c.id()));
        const QList<ControlWidget *> entries = buildWidgets("controls");
        // An empty "controls" list stops the build with an error.
        if (entries.isEmpty())
            throw VornError(QStringLiteral("MenuBar must have at minimum one visible child control"));
        m_row->setLayoutChildren(QList<LayoutItem *>(entries.cbegin(), entries.cend()));
        const ColorScheme &s = theme().scheme;
        QColor color = s.surfaceContainer, shadow = s.shadow;
        // Defaults: elevation 3, radius 4 and padding 4 on each side; "style" overrides each part
        // it sets, resolved with no widget states.
        qreal elevation = 3, radius = 4;
        QMarginsF padding(4, 4, 4, 4);
        if (const auto style = getMenuStyle(c, "style", &s)) {
            const WidgetStates none{};
            if (style->backgroundColor)
                color = style->backgroundColor->resolve(none, color);
            if (style->shadowColor)
                shadow = style->shadowColor->resolve(none, shadow);
            if (style->elevation)
                elevation = style->elevation->resolve(none, elevation);
            if (style->padding)
                padding = style->padding->resolve(none, padding);
            // Only the top-left corner radius is used for the whole surface.
            if (style->shape)
                if (const auto shape = style->shape->resolve(none))
                    radius = shape->radius.topLeft;
        }
        QQuickItem *surface = m_item->background();
        surface->setProperty("color", color);
        surface->setProperty("shadowColor", shadow);
        surface->setProperty("elevation", elevation);
        surface->setProperty("radius", radius);
        m_item->setPadding(padding);
        // Every item with a shortcut, however deep, answers it while the window has the focus.
        QList<std::pair<qint64, QKeySequence>> shortcuts;
        // Depth first over the control tree, not the widgets, so items in closed submenus count.
        // An item adds its shortcut; any other control is searched through its "controls".
        // Example: bar, File, Save with Ctrl+S gives one pair (Save's id, Ctrl+S).
        std::function<void(const Control &)> collect = [&](const Control &entry) {
            for (const ControlPtr &child : entry.children("controls")) {
                if (child->type() == QLatin1String("MenuItemButton")) {
                    if (const auto sequence = shortcutOf(*child))
                        shortcuts.append({child->id(), *sequence});
                } else {
                    collect(*child);
                }
            }
        };
        collect(c);
        m_shortcuts->set(shortcuts);
        m_entries = entries;
        // Watches the current window here too, since windowChanged only reports later changes.
        m_shortcuts->watch(m_item->window());
    }

private:
    void focusFirst()
    {
        // Skips entries whose view is not a menu entry; with none, nothing is focused.
        for (ControlWidget *w : std::as_const(m_entries))
            if (auto *entry = dynamic_cast<MenuEntryView *>(w->view())) {
                entry->surface()->forceActiveFocus(Qt::TabFocusReason);
                return;
            }
    }

    FlexLayout *m_row;
    std::unique_ptr<ShortcutFilter> m_shortcuts;
    QList<ControlWidget *> m_entries;
};

} // namespace

// Each factory makes the view for one control type over the given widget.
std::unique_ptr<ControlView> createMenuBarControl(ControlWidget *widget)
{
    return std::make_unique<MenuBarControl>(widget);
}

std::unique_ptr<ControlView> createSubmenuButtonControl(ControlWidget *widget)
{
    return std::make_unique<SubmenuButtonControl>(widget);
}

std::unique_ptr<ControlView> createMenuItemButtonControl(ControlWidget *widget)
{
    return std::make_unique<MenuItemButtonControl>(widget);
}
