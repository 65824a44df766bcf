// The iOS-style context menu: "CupertinoContextMenu" shows its content; a long press (or, on the
// desktop, a right click) lifts a picture of the content above a dimmed page and lists the
// "CupertinoContextMenuAction" controls under it. Pressing an action sends its "click" and
// closes the menu; a click outside or Escape closes it too.

#include "controls/dialogs/dialog_layer.h"
#include "controls/menus/menus_support.h"
#include "controls/menus/menus_controls.h"
#include "controls/menus/tile_layout.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/icons.h"
#include "props/text_style.h"

#include <QQuickItemGrabResult>

namespace {

// The actions list is always laid out at exactly this width.
constexpr qreal kActionsWidth = 250;
// Margin kept from the window edges and between the picture and the actions list.
constexpr qreal kEdge = 8;

// Fills the window: the lifted picture where the content was (kept inside the window), the
// actions under it, or above it when there is no room below.
class LiftPlacer : public LayoutItem {
public:
    QRectF from; // the content in window coordinates
    QQuickItem *picture = nullptr;
    LayoutItem *actions = nullptr;

protected:
    // The list is laid out first at the fixed width, with at most the room's height less two
    // margins. It goes below when it fits there, or when it doesn't fit above either. With room
    // height 800, a picture spanning 400 to 700 and a list 200 high: below needs 908, more than
    // 792, while above leaves 192, at least 8, so the list is placed above at y 192.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const QSizeF room = c.biggest();
        QRectF pic = from;
        const QSizeF list = actions ? actions->layout({kActionsWidth, kActionsWidth, 0, room.height() - 2 * kEdge})
                                    : QSizeF();
        const bool below = pic.bottom() + kEdge + list.height() <= room.height() - kEdge
                           || pic.top() - kEdge - list.height() < kEdge;
        if (below && pic.bottom() + kEdge + list.height() > room.height() - kEdge)
            pic.moveBottom(room.height() - 2 * kEdge - list.height()); // lifts the picture to make room
        // moveTop shifts the rect and keeps its size, so the picture's top never sits above the
        // margin.
        pic.moveTop(std::max(kEdge, pic.top()));
        if (picture) {
            picture->setPosition(pic.topLeft());
            picture->setSize(pic.size());
        }
        if (actions) {
            // The list lines up with the picture's left edge, clamped inside the window; the inner
            // max keeps the bound at kEdge when the list is wider than the room.
            qreal x = std::clamp(pic.left(), kEdge, std::max(kEdge, room.width() - kEdge - list.width()));
            const qreal y = below ? pic.bottom() + kEdge : pic.top() - kEdge - list.height();
            actions->setPosition({x, std::max(kEdge, y)});
        }
        // The placer always takes the whole room it is given, so it covers the dialog layer's
        // content area.
        return room;
    }
};

class CupertinoContextMenuControl : public ItemControlView<BoxLayout> {
public:
    explicit CupertinoContextMenuControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // A right-button "down" or a left-button "long_press" from the trigger area opens the
        // menu.
        m_relay = new EventRelay([this](const QString &name, const QVariant &) {
            if (name == QLatin1String("down") || name == QLatin1String("long_press"))
                open();
        }, m_item);
        m_watcher = context()->createVisual(QStringLiteral("MenuTriggerArea"), m_item,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)},
                                             {"downButtons", int(Qt::RightButton)},
                                             {"longPressButtons", int(Qt::LeftButton)}});
        // Stacks the trigger area above the content child; the two connections keep it the item's
        // size.
        m_watcher->setZ(10);
        auto follow = [this] { m_watcher->setSize(m_item->size()); };
        QObject::connect(m_item, &QQuickItem::widthChanged, m_watcher, follow);
        QObject::connect(m_item, &QQuickItem::heightChanged, m_watcher, follow);
    }
    ~CupertinoContextMenuControl() override
    {
        // onClosed is cleared before the layer is destroyed, so destruction cannot call back into
        // this view, whose callback touches m_column and m_picture.
        if (m_layer) {
            m_layer->onClosed = nullptr;
            m_layer.reset();
        }
    }

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoContextMenu build: %1").arg(c.id()));
        // Throws when there are no action children or the content is not a visible control.
        if (c.children("actions").isEmpty())
            throw VornError(QStringLiteral("at least one action in CupertinoContextMenu.actions must be visible"));
        const Value content = c.get("content");
        if (!content.isControl() || !content.control()->visible())
            throw VornError(QStringLiteral("CupertinoContextMenu.content must be visible"));
        m_item->setChild(buildWidget("content"));
        // A disabled menu turns the trigger area off, so presses cannot open it.
        m_watcher->setProperty("enabled", !c.disabled());
        // Actions are rebuilt only while the menu is open; a closed menu builds them when it
        // opens.
        if (m_layer && m_layer->isOpen())
            buildActions();
    }

    // Closes the menu (an action was pressed).
    void close()
    {
        if (m_layer)
            m_layer->close();
    }

private:
    void open()
    {
        // Ignores the request when disabled, already open, or while a grab is still pending, so
        // repeated presses start at most one grab.
        if (control()->disabled() || (m_layer && m_layer->isOpen()) || m_grabbing)
            return;
        QQuickItem *content = m_item->layoutChildren().value(0);
        // The content must be in a window before grabToImage can run.
        if (!content || !content->window())
            return;
        m_grabbing = true;
        const QPointer<QQuickItem> guard(m_item);
        // The grab is asynchronous; show runs on its ready signal, and the QPointer guard skips
        // show if m_item is gone by then.
        m_grab = content->grabToImage();
        if (!m_grab) {
            // A failed grab clears the flag so a later press can try again.
            m_grabbing = false;
            return;
        }
        QObject::connect(m_grab.data(), &QQuickItemGrabResult::ready, m_item, [this, guard] {
            if (guard)
                show();
        });
    }

    void show()
    {
        m_grabbing = false;
        QQuickItem *content = m_item->layoutChildren().value(0);
        if (!content)
            return;
        // The layer and its item tree are created on the first show only and reused on later
        // opens.
        if (!m_layer) {
            m_layer = std::make_unique<DialogLayer>(context(), m_item);
            DialogLayer::Options o;
            // Black at alpha 0x4d (77 of 255, about 30%) dims the page.
            o.barrierColor = QColor(0, 0, 0, 0x4d);
            o.motion = DialogLayer::Motion::Appear;
            o.enterMs = 150;
            o.exitMs = 120;
            m_layer->setOptions(o);
            m_placer = new LiftPlacer;
            m_column = new FlexLayout;
            FlexLayout::Params p;
            p.direction = Axis::Vertical;
            p.crossAlignment = CrossAxisAlignment::Stretch;
            p.mainSizeMin = true;
            p.spacing = 0;
            m_column->setParams(p);
            m_list = new BoxLayout(m_placer);
            m_listLook = context()->createVisual(QStringLiteral("WheelBand"), m_list, {{"radius", 13}});
            m_list->setBackground(m_listLook);
            m_list->setChild(m_column);
            m_list->setClip(true);
            m_placer->actions = m_list;
            m_placer->setLayoutChildren({m_list});
            m_layer->content()->setChild(m_placer);
            // On close, the action widgets are reconciled away, the column emptied and the picture
            // deleted, so the next open grabs and builds afresh.
            m_layer->onClosed = [this] {
                reconcile("actions", {});
                m_column->setLayoutChildren({});
                delete m_picture;
                m_picture = nullptr;
            };
        }
        // Each open replaces the picture with one made from the latest grab.
        delete m_picture;
        m_picture = context()->createVisual(QStringLiteral("LiftedContent"), m_placer,
                                            {{"source", m_grab ? m_grab->url() : QUrl()}});
        // A z of -1 stacks the picture below the actions list inside the placer.
        m_picture->setZ(-1);
        m_placer->picture = m_picture;
        // The content's rect in scene coordinates lets the placer put the picture exactly over the
        // content it was grabbed from.
        m_placer->from = content->mapRectToScene(QRectF(QPointF(), content->size()));
        const bool dark = theme().brightness == Brightness::Dark;
        // The list's background is a nearly opaque dark or light grey, chosen by the theme's
        // brightness.
        m_listLook->setProperty("color", dark ? QColor(0x25, 0x25, 0x25, 0xf0) : QColor(0xf2, 0xf2, 0xf2, 0xf0));
        buildActions();
        m_placer->markNeedsLayout();
        m_layer->setPreferredFocus(nullptr);
        m_layer->open();
    }

    void buildActions()
    {
        // reconcile yields the widgets for the current "actions" children, and they become the
        // column's rows in that order.
        const QList<ControlWidget *> actions = reconcile("actions", control()->children("actions"));
        QList<LayoutItem *> rows;
        for (ControlWidget *a : actions)
            rows.append(a);
        m_column->setLayoutChildren(rows);
        m_placer->markNeedsLayout();
    }

    EventRelay *m_relay;
    QQuickItem *m_watcher;
    std::unique_ptr<DialogLayer> m_layer;
    LiftPlacer *m_placer = nullptr;
    BoxLayout *m_list = nullptr;
    QQuickItem *m_listLook = nullptr;
    FlexLayout *m_column = nullptr;
    QQuickItem *m_picture = nullptr;
    QSharedPointer<QQuickItemGrabResult> m_grab;
    bool m_grabbing = false;
};

// One action of the menu: a pressable row with its text and trailing icon; the default action
// in bold, a destructive one in red.
class CupertinoContextMenuActionControl : public ItemControlView<TileLayout> {
public:
    explicit CupertinoContextMenuActionControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // "click" presses the action; "step" moves focus along the focus chain, forward when the
        // data is positive and backward otherwise.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) {
            if (name == QLatin1String("click"))
                press();
            else if (name == QLatin1String("step"))
                if (QQuickItem *next = m_surface->nextItemInFocusChain(data.toInt() > 0))
                    next->forceActiveFocus(Qt::TabFocusReason);
        }, m_item);
        m_surface = context()->createVisual(QStringLiteral("TileSurface"), m_item,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)},
                                             {"clickable", true},
                                             {"arrowKeys", true}});
        m_item->setSurface(m_surface);
    }

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoContextMenuAction build: %1").arg(c.id()));
        const Value content = c.get("content");
        // Throws unless the content is a string or a visible control.
        if (!(content.isString() || (content.isControl() && content.control()->visible())))
            throw VornError(QStringLiteral("content (string or visible Control) must be provided"));
        const bool dark = theme().brightness == Brightness::Dark;
        const bool enabled = !c.disabled();
        // Destructive actions use the system red; otherwise white on dark themes and black on
        // light ones. A disabled action overrides either with the tertiary label color.
        QColor color = c.getBool("destructive") ? menus::systemColor("systemred", dark) : dark ? QColor(Qt::white) : QColor(Qt::black);
        if (!enabled)
            color = menus::systemColor("tertiarylabel", dark);
        widget()->setContentColor(color);
        TextStyle style;
        style.fontSize = 17;
        style.color = color;
        // The default action gets weight 600.
        if (c.getBool("default"))
            style.fontWeight = 600;
        LayoutItem *label = buildTextOrWidget("content", &style);
        // Plain-text labels stay on a single line (wrapMode 0) and are elided at the end instead
        // of wrapping.
        if (auto *leaf = qobject_cast<VisualLeaf *>(label)) {
            leaf->visual()->setProperty("elide", 1); // Text.ElideRight
            leaf->visual()->setProperty("wrapMode", 0);
        }
        LayoutItem *icon = buildIconOrWidget("trailing_icon", color, 20);
        // Only the title and trailing parts are set; the other three slots stay empty.
        m_item->setParts(nullptr, label, nullptr, nullptr, icon);
        TileLayout::Params p;
        p.padding = QMarginsF(16, 0, 16, 0);
        p.minHeight = 44;
        p.minVerticalPadding = 10;
        p.trailingGap = 12;
        p.alignment = ListTileTitleAlignment::Center;
        p.rtl = widget()->isRtl();
        m_item->setParams(p);
        m_surface->setProperty("enabled", enabled);
        m_surface->setProperty("pressedColor", menus::systemColor("systemgrey4", dark));
        m_surface->setProperty("focusColor", menus::systemColor("systemgrey5", dark));
        m_surface->setProperty("hoverColor", menus::systemColor("systemgrey5", dark));
        // Only string content gives the menu item an accessible name; control content leaves it
        // empty.
        accessibility::describe(m_surface, {.role = QAccessible::MenuItem,
                                            .name = content.isString() ? content.toString() : QString()});
    }

private:
    void press()
    {
        const ControlPtr c = control();
        // A disabled action neither fires "click" nor closes the menu.
        if (c->disabled())
            return;
        // The click is fired before the menu closes. The dynamic_cast means an action whose parent
        // is not a CupertinoContextMenu fires its click and closes nothing.
        c->triggerEvent(QStringLiteral("click"));
        // The menu this action belongs to closes.
        if (ControlWidget *menu = widget()->parentWidget())
            if (auto *view = dynamic_cast<CupertinoContextMenuControl *>(menu->view()))
                view->close();
    }

    EventRelay *m_relay;
    QQuickItem *m_surface;
};

} // namespace

std::unique_ptr<ControlView> createCupertinoContextMenuControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoContextMenuControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoContextMenuActionControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoContextMenuActionControl>(widget);
}
