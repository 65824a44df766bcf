// Popup menus from lists of "PopupMenuItem" controls: the button that opens one ("PopupMenuButton")
// and the area that opens one on a mouse button or a long press at the pointer ("ContextMenu").

#include "controls/menus/menus_support.h"
#include "controls/menus/menu_popup.h"
#include "controls/menus/menus_controls.h"
#include "controls/menus/tile_layout.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/icons.h"
#include "props/mouse_cursor.h"
#include "props/animations.h"
#include "props/text_style.h"
#include "props/theme.h"

#include <QCursor>
#include <QFont>
#include <QKeyEvent>
#include <QQuickWindow>

namespace {

using menus::faded;

// A glyph of the Material table by name.
std::optional<IconGlyph> materialGlyph(const char *name)
{
    // Scans the whole Material table with a C-string compare on every call and returns the first
    // glyph with that name, or nothing when no glyph has it.
    for (const IconGlyph &g : materialIcons())
        if (qstrcmp(g.name, name) == 0)
            return g;
    return std::nullopt;
}

// A view that opens menus of "PopupMenuItem" controls: builds the entries (texts, icons, check
// marks and the item controls given as content), shows them, and reports the choice.
class MenuOwnerView : public ItemControlView<BoxLayout> {
public:
    using ItemControlView::ItemControlView;
    // dropMenu takes the caller-owned entries back from the popup before deleting the popup and
    // the leaves.
    ~MenuOwnerView() override { dropMenu(); }

protected:
    // The visible items of type "PopupMenuItem" of a list property.
    QList<ControlPtr> menuItems(QByteArrayView name) const
    {
        // Only children whose type is exactly "PopupMenuItem" are kept. Positions in the result
        // count only kept children, and that position is the index the choice callback later
        // receives.
        QList<ControlPtr> out;
        for (const ControlPtr &item : control()->children(name))
            if (item->type() == QLatin1String("PopupMenuItem"))
                out.append(item);
        return out;
    }

    // Opens the menu of the items at the anchor (window coordinates). chosen gets the item and
    // its position in the list; dismissed runs when the menu closes without a choice.
    void showMenu(const QList<ControlPtr> &items, const QRectF &anchor, MenuPopup::Placement placement,
                  std::function<void(const ControlPtr &, int)> chosen, std::function<void()> dismissed)
    {
        // The popup is created on the first opening and reused afterwards. As a QObject child of
        // the item it goes with the item, and dropMenu deletes it explicitly before that happens.
        if (!m_menu) {
            m_menu = new MenuPopup(context(), m_item);
            m_menu->setParent(m_item);
        }
        const ColorScheme &s = theme().scheme;
        const ComponentTheme t = theme().material.component("popup_menu_theme");
        const Control &c = *control();
        MenuPopup::Look look;
        // Each value follows the same order: the control's own property, then the
        // "popup_menu_theme" component theme, then a scheme color or fixed default.
        look.color = ui::color(c.get("bgcolor"), &s).value_or(t.get<QColor>("color").value_or(s.surfaceContainer));
        look.shadowColor = ui::color(c.get("shadow_color"), &s).value_or(t.get<QColor>("shadow_color").value_or(s.shadow));
        look.elevation = ui::number(c.get("elevation")).value_or(t.get<double>("elevation").value_or(3));
        // Only the top-left radius of the parsed shape is used; when no shape results, the Look
        // keeps its default radius of 4.
        if (const auto shape = parseShape(c.get("shape"), &s, t.get<OutlinedBorder>("shape")))
            look.radius = shape->radius.topLeft;
        look.padding = ui::insets(c.get("menu_padding"), t.get<QMarginsF>("menu_padding").value_or(QMarginsF(0, 8, 0, 8)));
        look.hover = faded(s.onSurface, 0.08);
        look.pressed = faded(s.onSurface, 0.10);
        look.divider = s.outlineVariant;
        // Width bounds come only from a size_constraints map; a key that is absent keeps the
        // default of 112 or 280.
        if (const Value limits = c.get("size_constraints"); limits.isMap()) {
            look.minWidth = ui::number(limits.map().value("min_width")).value_or(look.minWidth);
            look.maxWidth = ui::number(limits.map().value("max_width")).value_or(look.maxWidth);
        }
        // Any clip_behavior other than "none", compared case-insensitively, turns clipping on; an
        // absent value counts as "none".
        look.clip = c.getString("clip_behavior", QStringLiteral("none")).toLower() != QLatin1String("none");
        if (const auto motion = parseAnimationStyle(c.get("popup_animation_style"))) {
            // Clamping to 0..60000 ms keeps negative or huge durations from becoming out-of-range
            // int values.
            auto ms = [](const Duration &d) { return int(std::clamp<qint64>(d.milliseconds(), 0, 60000)); };
            if (motion->duration)
                look.enterMs = ms(*motion->duration);
            // The exit takes reverseDuration when set, else duration, else keeps 80 ms. For
            // example, duration 200 with no reverse gives 200 ms in and 200 ms out.
            if (const auto back = motion->reverseDuration ? motion->reverseDuration : motion->duration)
                look.exitMs = ms(*back);
            // The closing takes the opening's curve unless it has its own.
            if (motion->curve)
                look.enterCurve = look.exitCurve = *motion->curve;
            if (motion->reverseCurve)
                look.exitCurve = *motion->reverseCurve;
        }
        m_menu->setLook(look);

        // The entries: built fresh for every opening from the items as they are now.
        m_menu->releaseEntries();
        qDeleteAll(m_leaves);
        m_leaves.clear();
        // Visible content controls are gathered in item order. The widgets reconcile returns are
        // then consumed by position through widgetIndex, using the same visibility test, so each
        // text-free entry gets the widget of its own item.
        QList<ControlPtr> contents;
        for (const ControlPtr &item : items)
            if (const Value v = item->get("content"); v.isControl() && v.control()->visible())
                contents.append(v.control());
        const QList<ControlWidget *> widgets = reconcile("menu_contents", contents);
        const QColor text = s.onSurface;
        const QColor iconColor = ui::color(c.get("icon_color"), &s).value_or(t.get<QColor>("icon_color").value_or(s.onSurfaceVariant));
        QList<MenuPopup::Entry> entries;
        int widgetIndex = 0;
        for (const ControlPtr &item : items) {
            MenuPopup::Entry e;
            const Value content = item->get("content");
            const Value icon = item->get("icon");
            // An entry is disabled when either the item itself or the whole owning control is
            // disabled.
            e.enabled = !item->disabled() && !c.disabled();
            const QColor color = e.enabled ? text : faded(s.onSurface, 0.38);
            // An item with neither content nor icon becomes a divider. It still takes a position
            // in entries, so reported indexes keep matching positions in items.
            if (content.isNil() && icon.isNil()) {
                e.divider = true;
                entries.append(e);
                continue;
            }
            if (content.isControl() && content.control()->visible()) {
                e.label = widgets.value(widgetIndex++);
            } else if (content.isString()) {
                // A checked entry's label takes the style's selected state.
                const WidgetStates states = menus::entryStates(e.enabled, item->get("checked").toBool());
                // Text labels start from the theme's LabelLarge style, merged with the item's
                // label_text_style resolved in the entry's states.
                TextStyle style = theme().material.textTheme.style(TextTheme::LabelLarge);
                if (const auto own = parseWidgetStateTextStyle(item->get("label_text_style"), &s))
                    style = style.merge(own->resolve(states, {}));
                // The style's own color is used only for an enabled entry whose style names one;
                // otherwise the label is onSurface, or onSurface at 38% when disabled.
                if (!style.color || !e.enabled)
                    style.color = color;
                QFont base;
                base.setPixelSize(14);
                e.label = leaf(QStringLiteral("TextView"), {{"text", content.toString()},
                                                            {"font", style.font(base)},
                                                            {"color", *style.color},
                                                            {"wrapMode", 0}});
                // Only text labels get an accessible name; an entry whose content is a control
                // leaves its name empty.
                e.name = content.toString();
            }
            // The leading place: a check mark for a checkable entry, else the icon.
            const Value checked = item->get("checked");
            std::optional<IconGlyph> glyph;
            // A boolean "checked" takes the leading place even when the item also has an icon.
            // True shows the check glyph, and false shows no glyph.
            if (checked.isBool())
                glyph = checked.toBool() ? materialGlyph("check") : std::nullopt;
            else if (icon.isInt())
                glyph = parseIconData(icon);
            // An unchecked checkable entry still gets a leading TextView, with empty text, so
            // checked and unchecked rows of one menu both have a leading item.
            if (glyph || checked.isBool()) {
                QFont font(glyph ? glyph->fontFamily() : QString());
                font.setPixelSize(24);
                e.leading = leaf(QStringLiteral("TextView"), {{"text", glyph ? glyph->text() : QString()},
                                                              {"font", font},
                                                              {"color", e.enabled ? iconColor : color},
                                                              {"wrapMode", 0}});
            }
            // Height defaults to 48. Padding stays unset unless the item has a padding property,
            // which leaves the choice to the popup.
            e.height = item->getDouble("height", 48);
            e.cursor = getMouseCursor(*item);
            if (item->has("padding"))
                e.padding = ui::insets(item->get("padding"));
            entries.append(e);
        }
        m_menu->setEntries(entries);
        // The item list is captured by value, so a reported index maps to the items as they were
        // at opening. An out-of-range index yields a default ControlPtr, and both callers return
        // early when they get one.
        m_menu->onChosen = [items, chosen](int index) { chosen(items.value(index), index); };
        m_menu->onDismissed = dismissed;
        // No focus index is passed, so keyboard focus starts on the first enabled entry.
        m_menu->openAt(anchor, placement);
    }

    MenuPopup *menu() const { return m_menu; }

private:
    LayoutItem *leaf(const QString &look, const QVariantMap &props)
    {
        // The leaf is parented to the item and recorded in m_leaves, which showMenu and dropMenu
        // empty. Its visual is created by the render context from the named look and properties.
        auto *leaf = new VisualLeaf;
        leaf->setParent(m_item);
        leaf->setVisual(context()->createVisual(look, leaf, props));
        m_leaves.append(leaf);
        return leaf;
    }
    void dropMenu()
    {
        if (m_menu)
            m_menu->releaseEntries();
        delete m_menu;
        m_menu = nullptr;
        qDeleteAll(m_leaves);
        m_leaves.clear();
    }

    MenuPopup *m_menu = nullptr;
    QList<VisualLeaf *> m_leaves;
};

// Sends "click" on a chosen item: nothing for a plain entry, the new state for a checkable one.
void clickItem(const ControlPtr &item)
{
    const Value checked = item->get("checked");
    // The item's own "checked" value is left unchanged here; only the event carries the toggled
    // value, e.g. checked true sends false.
    item->triggerEvent(QStringLiteral("click"), checked.isBool() ? Value(!checked.toBool()) : Value());
}

// ---------------------------------------------------------------------------------------------

class PopupMenuButtonControl : public MenuOwnerView {
public:
    explicit PopupMenuButtonControl(ControlWidget *widget) : MenuOwnerView(widget)
    {
        // Of the surface's events only "click" is handled, and it opens the menu.
        m_relay = new EventRelay([this](const QString &name, const QVariant &) {
            if (name == QLatin1String("click"))
                open();
        }, m_item);
        // The clickable TileSurface is installed as the item's background and takes the button's
        // presses.
        m_surface = context()->createVisual(QStringLiteral("TileSurface"), m_item,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)}, {"clickable", true}});
        m_item->setBackground(m_surface);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("PopupMenuButton build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme t = theme().material.component("popup_menu_theme");
        const bool enabled = !c.disabled();
        // Any non-nil content makes a custom button with corner radius 4; otherwise the surface
        // uses -1, the stadium marker.
        const bool custom = !c.get("content").isNil();
        // "style" (a button style) over the button's look; "icon_color" and "icon_size" win.
        menus::StyledLook look;
        look.foreground = enabled ? s.onSurface : faded(s.onSurface, 0.38);
        look.icon = enabled ? t.get<QColor>("icon_color").value_or(s.onSurfaceVariant) : faded(s.onSurface, 0.38);
        look.iconSize = t.get<double>("icon_size").value_or(24);
        look.hover = faded(s.onSurfaceVariant, 0.08);
        look.focus = look.splash = faded(s.onSurfaceVariant, 0.10);
        look.radius = custom ? 4.0 : -1.0;
        look.padding = QMarginsF(8, 8, 8, 8);
        // styled() runs first, so the control's own padding, icon_color and icon_size then
        // override the button style. icon_color is read only while enabled, so a disabled button
        // keeps the style's icon color.
        look = menus::styled(look, getButtonStyle(c, &s), menus::entryStates(enabled));
        if (c.has("padding"))
            look.padding = ui::insets(c.get("padding"), look.padding);
        const QColor iconColor = enabled ? ui::color(c.get("icon_color"), &s).value_or(look.icon) : look.icon;
        const qreal iconSize = ui::number(c.get("icon_size")).value_or(look.iconSize);
        widget()->setContentColor(look.foreground);
        LayoutItem *child = nullptr;
        if (custom) {
            // Reconciling the slot of the other mode with an empty list drops widgets left over
            // when content switches between set and unset.
            reconcile("icon", {});
            child = buildTextOrWidget("content");
        } else {
            reconcile("content", {});
            // Without an icon, a "more_vert" glyph is drawn in a leaf that is created once and
            // updated on later builds.
            child = c.get("icon").isNil() ? defaultIcon(iconColor, iconSize) : buildIconOrWidget("icon", iconColor, iconSize);
        }
        m_item->setChild(child);
        m_item->setPadding(look.padding);
        menus::applySurface(m_surface, look);
        m_surface->setProperty("enabled", enabled);
        // -1 is sent when no splash_radius is given.
        m_surface->setProperty("splashRadius", ui::number(c.get("splash_radius")).value_or(-1));
        const Value tooltip = c.get("tooltip");
        accessibility::describe(m_surface, {.role = QAccessible::ButtonMenu,
                                            .name = tooltip.isString() ? tooltip.toString() : QStringLiteral("Show menu")});
    }

private:
    LayoutItem *defaultIcon(const QColor &color, qreal size)
    {
        // The leaf is created once and then reconfigured on every build that needs it, so
        // rebuilding does not pile up visuals.
        if (!m_icon) {
            m_icon = new VisualLeaf;
            m_icon->setParent(m_item);
            m_icon->setVisual(context()->createVisual(QStringLiteral("TextView"), m_icon));
        }
        const auto glyph = materialGlyph("more_vert");
        QFont font(glyph ? glyph->fontFamily() : QString());
        font.setPixelSize(qRound(size));
        m_icon->visual()->setProperty("text", glyph ? glyph->text() : QString());
        m_icon->visual()->setProperty("font", font);
        m_icon->visual()->setProperty("color", color);
        m_icon->visual()->setProperty("wrapMode", 0);
        return m_icon;
    }

    void open()
    {
        const ControlPtr c = control();
        // Opening is ignored while the control is disabled or while this button's menu is already
        // showing, so repeated clicks never rebuild an open menu.
        if (c->disabled() || (menu() && menu()->isOpen()))
            return;
        const ComponentTheme t = theme().material.component("popup_menu_theme");
        const Value position = c->get("menu_position");
        // A "menu_position" string gives Under only when it is "under" in any case; any other
        // string gives Over. Without the property, index 1 of the theme's enum means Under.
        const bool under = position.isString() ? position.toString().toLower() == QLatin1String("under")
                                               : t.get<ThemeEnum>("menu_position").value_or(ThemeEnum{}).index == 1;
        // The anchor is the button's whole rectangle mapped into scene coordinates, the window
        // coordinates that openAt takes.
        const QRectF anchor = m_item->mapRectToScene(QRectF(QPointF(), m_item->size()));
        // The QPointer lets both callbacks notice that the item was destroyed before the menu
        // reported; they then do nothing.
        const QPointer<QQuickItem> guard(m_item);
        showMenu(menuItems("items"), anchor, under ? MenuPopup::Placement::Under : MenuPopup::Placement::Over,
                 [this, guard](const ControlPtr &item, int) {
                     if (!guard || !item)
                         return;
                     clickItem(item);
                     // After the item's own click, the button sends "select" with the chosen
                     // item's id as a string.
                     control()->triggerEvent(QStringLiteral("select"), QString::number(item->id()));
                 },
                 [this, guard] {
                     if (guard)
                         control()->triggerEvent(QStringLiteral("cancel"));
                 });
        // "open" is sent after showMenu returns, whether or not the list had any items.
        c->triggerEvent(QStringLiteral("open"));
    }

    EventRelay *m_relay;
    QQuickItem *m_surface;
    VisualLeaf *m_icon = nullptr;
};

// ---------------------------------------------------------------------------------------------

class ContextMenuControl : public MenuOwnerView {
public:
    explicit ContextMenuControl(ControlWidget *widget) : MenuOwnerView(widget)
    {
        // Every event of the trigger area reaches onPointer with its name and a map holding the
        // pressed buttons and the point.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onPointer(name, data.toMap()); },
                                 m_item);
        // Over the content: it watches the pointer without taking it from the content.
        m_watcher = context()->createVisual(QStringLiteral("MenuTriggerArea"), m_item,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
        // A z of 10 keeps the watcher above the content child. The two connections keep the
        // watcher at the item's size whenever the item is resized.
        m_watcher->setZ(10);
        auto follow = [this] { m_watcher->setSize(m_item->size()); };
        QObject::connect(m_item, &QQuickItem::widthChanged, m_watcher, follow);
        QObject::connect(m_item, &QQuickItem::heightChanged, m_watcher, follow);
        m_menuKey.onEvent = [this](QEvent *event) {
            if (event->type() != QEvent::KeyPress)
                return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            // Only the Menu key, or F10 with Shift and no other modifier, counts. Auto-repeats are
            // ignored, and returning true keeps the key from reaching the focused item.
            const bool menuKey = key->key() == Qt::Key_Menu
                                 || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
            return menuKey && !key->isAutoRepeat() && onMenuKey();
        };
        // The filter follows the item into each new window, and watch(nullptr) when it leaves one.
        QObject::connect(m_item, &QQuickItem::windowChanged, m_item, [this](QQuickWindow *w) { m_menuKey.watch(w); });
    }
    ~ContextMenuControl() override
    {
        // The filter is detached and the method listener removed while this view is still whole,
        // so neither can call into it afterwards.
        m_menuKey.watch(nullptr);
        detachMethods();
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ContextMenu build: %1").arg(c.id()));
        // The "open" method listener is attached once per control object and moved when the view
        // is given a different control.
        if (m_methodsOwner != control())
            attachMethods();
        const Value content = c.get("content");
        // A missing or hidden content fails the build, since the area has nothing to lay out or
        // watch.
        if (!content.isControl() || !content.control()->visible())
            throw VornError(QStringLiteral("ContextMenu.content must be visible"));
        m_item->setChild(buildWidget("content"));
        int longPressButtons = 0;
        int downButtons = 0;
        // Builds one button mask per trigger kind for the watcher. With the default triggers
        // (primary disabled, the others down) this gives downButtons = Right|Middle and
        // longPressButtons = 0.
        for (int b = 0; b < 3; ++b) {
            const QString trigger = triggerOf(b);
            if (trigger == QLatin1String("longPress"))
                longPressButtons |= kButtons[b];
            else if (trigger == QLatin1String("down"))
                downButtons |= kButtons[b];
        }
        m_watcher->setProperty("enabled", !c.disabled());
        m_watcher->setProperty("downButtons", downButtons);
        m_watcher->setProperty("longPressButtons", longPressButtons);
        // Also called on each build, for an item already inside a window, where windowChanged does
        // not fire.
        m_menuKey.watch(m_item->window());
    }

private:
    static constexpr int kButtons[3] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    static constexpr const char *kNames[3] = {"primary", "secondary", "tertiary"};
    static constexpr const char *kItems[3] = {"primary_items", "secondary_items", "tertiary_items"};

    // The trigger of a button by its wire name ("disabled", "down", "longPress").
    QString triggerOf(int button) const
    {
        // Matching is case-insensitive, and "longpress" is returned as "longPress". An unknown or
        // absent value gives "disabled" for the primary button and "down" for the others.
        static const char *keys[3] = {"primary_trigger", "secondary_trigger", "tertiary_trigger"};
        const Value v = control()->get(keys[button]);
        const QString name = v.isString() ? v.toString().toLower() : QString();
        if (name == QLatin1String("longpress"))
            return QStringLiteral("longPress");
        if (name == QLatin1String("down") || name == QLatin1String("disabled"))
            return name;
        return button == 0 ? QStringLiteral("disabled") : QStringLiteral("down");
    }

    void onPointer(const QString &name, const QVariantMap &data)
    {
        if (control()->disabled())
            return;
        const int buttons = data.value("buttons").toInt();
        // The button of the press: primary when its bit is set, else secondary, else tertiary.
        const int b = buttons & Qt::LeftButton ? 0 : buttons & Qt::RightButton ? 1 : buttons & Qt::MiddleButton ? 2 : -1;
        if (b < 0)
            return;
        const QString trigger = triggerOf(b);
        // A "down" event opens a menu only for a button triggered by down, and "long_press" only
        // for one triggered by longPress.
        if ((name == QLatin1String("down") && trigger != QLatin1String("down"))
            || (name == QLatin1String("long_press") && trigger != QLatin1String("longPress")))
            return;
        // The event's x and y are used as a point local to the item.
        open(b, kItems[b], QPointF(data.value("x").toReal(), data.value("y").toReal()));
    }

    // The Menu key (or Shift+F10) opens the menu of the first button that has a trigger, as a
    // click of that button would: over the focused item when it is inside the content, else at
    // the pointer when it is over the content. True when it opened (or offered) a menu.
    bool onMenuKey()
    {
        if (control()->disabled())
            return false;
        QQuickWindow *window = m_item->window();
        QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
        QPointF local;
        // The menu opens at the centre of the focused item, mapped into this item's coordinates.
        if (focus && m_item->isAncestorOf(focus)) {
            local = m_item->mapFromItem(focus, QPointF(focus->width() / 2, focus->height() / 2));
        } else {
            // Otherwise the pointer's screen position is used. Outside the item, false lets the
            // key travel on.
            local = m_item->mapFromGlobal(QCursor::pos());
            if (!m_item->contains(local))
                return false;
        }
        // Buttons are tried in the order secondary, primary, tertiary, so with the default
        // triggers the secondary menu opens.
        for (const int b : {1, 0, 2})
            if (triggerOf(b) != QLatin1String("disabled")) {
                open(b, kItems[b], local);
                return true;
            }
        return false;
    }

    // Opens the menu of a list at a local point; button -1 for the "open" method.
    void open(int button, const char *list, const QPointF &local)
    {
        // Clearing onDismissed before close() keeps the replaced menu from sending "dismiss" for
        // an opening that is being superseded.
        if (menu() && menu()->isOpen()) {
            // One menu at a time: the open one closes (without a choice) before the next shows.
            menu()->onDismissed = nullptr;
            menu()->close();
        }
        const QPointF global = m_item->mapToScene(local);
        const QList<ControlPtr> items = menuItems(list);
        // Everything in the payload is captured by value. "ic" counts the list's items, "id" and
        // "idx" are nil when there is no item, and "b" is nil for button -1.
        auto payload = [button, global, local, count = int(items.size())](const ControlPtr &item, int index) {
            ValueMap m;
            m.insert("b", button < 0 ? Value() : Value(QString::fromLatin1(kNames[button])));
            m.insert("tr", Value());
            m.insert("id", item ? Value(item->id()) : Value());
            m.insert("idx", item ? Value(index) : Value());
            m.insert("ic", count);
            m.insert("g", ValueMap{{"x", global.x()}, {"y", global.y()}});
            m.insert("l", ValueMap{{"x", local.x()}, {"y", local.y()}});
            return m;
        };
        // Only a menu opened by a mouse button carries a trigger, and withTrigger then fills "tr"
        // with it; the "open" method leaves "tr" nil.
        const QString trigger = button < 0 ? QString() : triggerOf(button);
        auto withTrigger = [trigger](ValueMap m) {
            if (!trigger.isEmpty())
                m.insert("tr", trigger);
            return m;
        };
        // An empty list opens no menu and reports "dismiss" at once, with nil item fields.
        if (items.isEmpty()) {
            control()->triggerEvent(QStringLiteral("dismiss"), withTrigger(payload(nullptr, -1)));
            return;
        }
        const QPointer<QQuickItem> guard(m_item);
        // A zero-size rectangle at the scene point, so AtPoint places the menu's corner on the
        // pointer.
        showMenu(items, QRectF(global, QSizeF(0, 0)), MenuPopup::Placement::AtPoint,
                 [this, guard, payload, withTrigger](const ControlPtr &item, int index) {
                     if (!guard || !item)
                         return;
                     clickItem(item);
                     control()->triggerEvent(QStringLiteral("select"), withTrigger(payload(item, index)));
                 },
                 [this, guard, payload, withTrigger] {
                     if (guard)
                         control()->triggerEvent(QStringLiteral("dismiss"), withTrigger(payload(nullptr, -1)));
                 });
    }

    void attachMethods()
    {
        detachMethods();
        m_methodsOwner = control();
        // The listener answers only "open"; any other method name gets an error reply.
        m_methods = m_methodsOwner->addInvokeMethodListener([this](const QString &name, const Value &args,
                                                                   MethodReply reply) {
            if (name != QLatin1String("open")) {
                reply({}, QStringLiteral("Unsupported method: ") + name);
                return;
            }
            // Without a window or a layout there is nowhere to map points, so the call fails with
            // an error reply.
            if (!m_item->window() || !m_item->hasLayout()) {
                reply({}, QStringLiteral("ContextMenu render box is not ready to display a menu."));
                return;
            }
            const ValueMap a = args.isMap() ? args.map() : ValueMap();
            auto offset = [](const Value &v) -> std::optional<QPointF> {
                if (!v.isMap())
                    return std::nullopt;
                return QPointF(ui::number(v.map().value("x")).value_or(0), ui::number(v.map().value("y")).value_or(0));
            };
            const auto global = offset(a.value("global_position"));
            const auto local = offset(a.value("local_position"));
            // local_position wins over global_position, which is mapped from the scene; with
            // neither, the item's centre is used, e.g. (100, 50) for a 200×100 item. A missing x
            // or y counts as 0.
            QPointF point = local ? *local
                          : global ? m_item->mapFromScene(*global)
                                   : QPointF(m_item->width() / 2, m_item->height() / 2);
            // Button -1 with the "items" list: the payload then has nil "b" and "tr".
            open(-1, "items", point);
            // The reply is sent right after opening, not when the menu later closes.
            reply({}, std::nullopt);
        });
    }
    void detachMethods()
    {
        // The listener is removed from the control it was added to, even when control() has
        // changed since.
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        m_methodsOwner.reset();
    }

    EventRelay *m_relay;
    QQuickItem *m_watcher;
    menus::WindowKeyFilter m_menuKey;
    // -1 until attachMethods stores the listener's handle.
    int m_methods = -1;
    ControlPtr m_methodsOwner;
};

} // namespace

std::unique_ptr<ControlView> createPopupMenuButtonControl(ControlWidget *widget)
{
    return std::make_unique<PopupMenuButtonControl>(widget);
}

std::unique_ptr<ControlView> createContextMenuControl(ControlWidget *widget)
{
    return std::make_unique<ContextMenuControl>(widget);
}
