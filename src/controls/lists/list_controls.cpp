// ListView, GridView, ReorderableListView and ReorderableDragHandle: the scrolling lists. Each
// list is a VirtualList (views only for what is in view) inside the scroll wrapper, which gives
// it its bar, "scroll_to", "auto_scroll" and the "scroll" events.

#include "controls/lists/lists_controls.h"
#include "controls/lists/virtual_list.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "framework/scrolling/scrollable_control.h"
#include "framework/spoken_text.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/mouse_cursor.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

// Details text for the unbounded-height error, handed to VirtualList::setUnboundedHeightError by
// finish(). VirtualList::performLayout shows that error only for a horizontal list laid out with
// unbounded height.
const QString kUnboundedDetails =
    QStringLiteral("Set a fixed height, a non-zero expand, or place inside a control with bounded height.");

// A box that starts a drag when pressed: the default handle of a reorderable item, and the
// ReorderableDragHandle control. It keeps the pointer it grabbed (a scroll area does not take
// it over) and reports scene positions. A press on its content starts the drag too: a painted
// box inside the handle takes the pointer, so the handle watches its children's presses.
class DragHandleBox : public BoxLayout {
    Q_OBJECT
public:
    // When this returns false, mousePressEvent ignores the press so it reaches the items below,
    // and childMouseEventFilter lets the child keep it.
    std::function<bool(QPointF scene)> onPress; // false: not draggable now
    std::function<void(QPointF scene)> onMove;
    std::function<void()> onRelease;
    // Checked in startDrag before onPress is called. ReorderableDragHandleControl::build sets it
    // from the control's disabled state.
    bool enabled = true;

    explicit DragHandleBox(QQuickItem *parent = nullptr) : BoxLayout(parent)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        // Without this, presses on the handle's content would never reach childMouseEventFilter.
        setFiltersChildMouseEvents(true);
        setActiveFocusOnTab(true); // Ctrl+arrows move its item
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!startDrag(event)) {
            event->ignore();
            return;
        }
        event->accept();
    }
    // Only presses are intercepted. After a press is taken here, the handle is the exclusive
    // grabber, so the later moves and the release come to mouseMoveEvent and mouseReleaseEvent
    // rather than to the child.
    bool childMouseEventFilter(QQuickItem *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *press = static_cast<QMouseEvent *>(event);
        if (!startDrag(press))
            return false;
        // Returning true swallows the press for the child; the grab moves the rest of the gesture
        // onto this handle.
        press->setExclusiveGrabber(press->point(0), this);
        return true;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moves are forwarded only between a successful startDrag and finish().
        if (m_dragging && onMove)
            onMove(event->scenePosition());
    }
    void mouseReleaseEvent(QMouseEvent *) override { finish(); }
    // Losing the grab ends the drag just as a release does. The m_dragging check in finish() makes
    // sure onRelease runs only once when both a release and an ungrab arrive.
    void mouseUngrabEvent() override { finish(); }

private:
    bool startDrag(QMouseEvent *event)
    {
        // Short-circuit order: onPress is called only for a left-button press on an enabled handle
        // that has a handler.
        if (event->button() != Qt::LeftButton || !enabled || !onPress || !onPress(event->scenePosition()))
            return false;
        m_dragging = true;
        // Stays set until finish() clears it, so ancestors cannot take over the pointer in the
        // middle of a drag.
        setKeepMouseGrab(true);
        return true;
    }
    void finish()
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        setKeepMouseGrab(false);
        if (onRelease)
            onRelease();
    }
    bool m_dragging = false;
};

// Hands the key presses an item receives (its own or those its descendants leave) to a handler.
class KeyFilter : public QObject {
public:
    // Returning true consumes the key press. With no handler set, nothing is consumed.
    std::function<bool(const QKeyEvent *)> onKey;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every event other than a key press passes through unfiltered.
        return event->type() == QEvent::KeyPress && onKey && onKey(static_cast<QKeyEvent *>(event));
    }
};

// ---- ListView and GridView

class ListControlBase : public ControlView {
public:
    // The VirtualList is both the layout item of this view and the content given to the scroll
    // wrapper. The base class deletes it in its destructor.
    explicit ListControlBase(ControlWidget *widget)
        : ControlView(widget), m_list(new VirtualList(widget)), m_scroll(widget, {m_list, true})
    {
        adoptItem(m_list);
        // Every placement of an entry refreshes its accessible description. The list is the
        // connection's context, so the connection ends when the list is destroyed.
        QObject::connect(m_list, &VirtualList::entryPlaced, m_list,
                         [this](int index, ControlWidget *w, const QRectF &) { describeEntry(index, w); });
    }
    ~ListControlBase() override { delete m_list; }
    LayoutItem *item() const override { return m_list; }
    VirtualList *list() const { return m_list; }

protected:
    // The properties every list reads; the caller fills in the rest of the parameters.
    VirtualList::Params commonParams(Axis *axis)
    {
        // Axis, reverse order and clipping are set on the list directly; the rest goes back to the
        // caller in Params. A negative cache_extent becomes 0, and a missing one keeps the Params
        // default. Building on demand is on by default. Clipping stays on unless clip_behavior is
        // "none", compared without regard to case.
        const Control &c = *control();
        *axis = c.getBool("horizontal") ? Axis::Horizontal : Axis::Vertical;
        VirtualList::Params p;
        p.padding = ui::insets(c.get("padding"));
        if (const auto cache = ui::number(c.get("cache_extent")))
            p.cacheExtent = std::max<qreal>(0, *cache);
        p.onDemand = c.getBool("build_controls_on_demand", true);
        m_list->setAxis(*axis);
        m_list->setReverse(c.getBool("reverse"));
        m_list->setClip(c.getString("clip_behavior").toLower() != QLatin1String("none"));
        return p;
    }
    // For assistive tools the list is a list and each entry with a view one of its items, named
    // by its texts and described by its place ("3 of 120"). The attached properties are written
    // only when the name or the place changed, so scrolling costs little here.
    void describeList()
    {
        // The semantics node is created on the first build and reused by every later build.
        if (!m_semantics) {
            m_semantics = context()->createVisual(QStringLiteral("SemanticsNode"), m_list);
            accessibility::ignore(m_semantics);
            accessibility::adoptContext(m_list, m_semantics);
        }
        accessibility::describe(m_list, {.role = QAccessible::List});
    }
    void describeEntry(int index, ControlWidget *w)
    {
        if (!m_semantics)
            return;
        // The count includes every entry given to the list, so for a ReorderableListView the
        // header and footer count too. For example, index 2 of 120 entries gives "3 of 120".
        const QString place = QStringLiteral("%1 of %2").arg(index + 1).arg(m_list->entries().size());
        const QString name = accessibility::spokenText(*w->control());
        const QString key = name + u'\n' + place;
        // The key is kept as the widget's "vornSpoken" property. Only a changed name or a changed
        // place rewrites the accessible properties.
        if (w->property("vornSpoken").toString() == key)
            return;
        w->setProperty("vornSpoken", key);
        accessibility::adoptContext(w, m_semantics);
        accessibility::describe(w, {.role = QAccessible::ListItem, .name = name, .description = place});
    }
    // Called at the end of every build, after params and entries are set. The scroll wrapper is
    // built last, around the list in its final state.
    void finish(const QString &typeName, Axis axis)
    {
        describeList();
        m_list->setUnboundedHeightError(QStringLiteral("Error displaying %1: height is unbounded.").arg(typeName),
                                        kUnboundedDetails);
        m_scroll.build(m_list, axis);
    }

    // Owned here and deleted in the destructor.
    VirtualList *m_list;
    ScrollableControl m_scroll;
    // Null until the first describeList(); while it is null, describeEntry does nothing.
    QQuickItem *m_semantics = nullptr;
};

class ListViewControl : public ListControlBase {
public:
    using ListControlBase::ListControlBase;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ListView build: %1").arg(c.id()));
        Axis axis;
        VirtualList::Params p = commonParams(&axis);
        // Negative or missing spacing becomes 0. VirtualList uses item_extent or the prototype for
        // a fixed extent only when spacing is 0. For example, spacing 8 with item_extent 50
        // ignores the 50 and measures each item.
        p.spacing = std::max<qreal>(0, ui::number(c.get("spacing")).value_or(0));
        // Not clamped. VirtualList draws dividers only when spacing is above 0 and the thickness
        // is nonzero, and it uses the thickness's absolute value.
        p.dividerThickness = ui::number(c.get("divider_thickness")).value_or(0);
        p.dividerColor = theme().scheme.outlineVariant;
        p.itemExtent = ui::number(c.get("item_extent"));
        const QList<ControlPtr> items = c.children("controls");
        ControlPtr prototype = c.child("prototype_item");
        // An explicit prototype_item wins; first_item_prototype falls back to the first of the
        // controls.
        if (!prototype && c.getBool("first_item_prototype") && !items.isEmpty())
            prototype = items.first();
        p.prototype = bool(prototype);
        m_list->setPrototype(prototype);
        m_list->setParams(p);
        m_list->setEntries(items);
        finish(QStringLiteral("ListViewControl"), axis);
    }
};

class GridViewControl : public ListControlBase {
public:
    using ListControlBase::ListControlBase;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("GridView build: %1").arg(c.id()));
        Axis axis;
        VirtualList::Params p = commonParams(&axis);
        p.grid = true;
        // A runs_count of 0 or below becomes 1. When max_extent is above 0, VirtualList::perRun
        // derives the run count from the width instead.
        p.runs = int(std::max<qint64>(1, c.getInt("runs_count", 1)));
        p.maxCrossExtent = ui::number(c.get("max_extent"));
        // Grids default to 10 for both gaps. VirtualList uses spacing between runs along the main
        // axis and run_spacing between tiles across it.
        p.spacing = std::max<qreal>(0, ui::number(c.get("spacing")).value_or(10));
        p.runSpacing = std::max<qreal>(0, ui::number(c.get("run_spacing")).value_or(10));
        p.aspectRatio = ui::number(c.get("child_aspect_ratio")).value_or(1.0);
        // A zero or negative ratio would give no usable tile extent, so it falls back to square
        // tiles.
        if (p.aspectRatio <= 0)
            p.aspectRatio = 1.0;
        m_list->setParams(p);
        m_list->setEntries(c.children("controls"));
        finish(QStringLiteral("GridViewControl"), axis);
    }
};

// ---- ReorderableListView

class ReorderableListViewControl : public ListControlBase {
public:
    explicit ReorderableListViewControl(ControlWidget *widget) : ListControlBase(widget)
    {
        // A second handler for entryPlaced. The base class's describeEntry connection still runs
        // for every entry as well.
        QObject::connect(m_list, &VirtualList::entryPlaced, m_list,
                         [this](int index, ControlWidget *, const QRectF &rect) { placeHandle(index, rect); });
        // After each fill the handles of entries that were not placed are retired first.
        // revealMoved can then look up the moved entry's handle in m_lastHandles, which now holds
        // the handles of this pass.
        QObject::connect(m_list, &VirtualList::placementDone, m_list, [this] {
            hideUnusedHandles();
            revealMoved();
        });
        m_keys.onKey = [this](const QKeyEvent *event) { return moveByKey(event); };
        // Installed on the list, so key presses that its entries and handles leave unhandled reach
        // moveByKey.
        m_list->installEventFilter(&m_keys);
        // The auto-scroll timer fires every 16 ms, but only between startDrag and endDrag.
        m_autoScroll.setInterval(16);
        QObject::connect(&m_autoScroll, &QTimer::timeout, m_list, [this] { autoScrollStep(); });
    }
    ~ReorderableListViewControl() override
    {
        // Cuts every connection from the list before the handles are deleted, so no later list
        // signal reaches this object's handlers. Each handle sits in exactly one of the three
        // containers (placeHandle takes a handle out of the last or free set before inserting it),
        // so each handle is deleted once.
        QObject::disconnect(m_list, nullptr, nullptr, nullptr);
        qDeleteAll(m_handles);
        qDeleteAll(m_lastHandles);
        qDeleteAll(m_freeHandles);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ReorderableListView build: %1").arg(c.id()));
        Axis axis;
        VirtualList::Params p = commonParams(&axis);
        p.itemExtent = ui::number(c.get("item_extent"));
        // Holds only the movable items. The header and footer are read fresh from the control
        // whenever the entries are applied.
        m_items = c.children("controls"); // the local copy, replaced on every update
        const ControlPtr header = c.child("header");
        const ControlPtr footer = c.child("footer");
        m_headerCount = header ? 1 : 0;
        const bool firstPrototype = c.getBool("first_item_prototype") && !m_items.isEmpty();
        p.prototype = firstPrototype;
        // The prototype is the first movable item, never the header.
        m_list->setPrototype(firstPrototype ? m_items.first() : ControlPtr());
        m_defaultHandles = c.getBool("show_default_drag_handles", true);
        // The default handles need a strip of kHandleRoom across the axis. VirtualList takes the
        // trailingRoom out of each item's cross extent, and placeHandle puts the handle in that
        // strip.
        p.trailingRoom = m_defaultHandles ? kHandleRoom : 0;
        // Clamped to the range 0 to 1. VirtualList offsets the content by anchor times the
        // viewport extent.
        p.anchor = std::clamp<qreal>(ui::number(c.get("anchor")).value_or(0), 0, 1);
        m_velocityScalar = ui::number(c.get("auto_scroller_velocity_scalar")).value_or(50);
        m_cursor = parseMouseCursor(c.get("mouse_cursor"));
        m_handleColor = theme().scheme.onSurfaceVariant;
        m_list->setParams(p);
        applyEntries(header, footer);
        finish(QStringLiteral("ReorderableListViewControl"), axis);
    }

    // Dragging, from the default handles and from ReorderableDragHandle controls.
    bool startDrag(ControlWidget *item, QPointF scene)
    {
        const int index = m_list->indexOf(item);
        // Only entries between the header and the footer can be dragged, and only one drag at a
        // time. A null or unplaced widget gives index -1, which always fails this check.
        if (index < m_headerCount || index >= m_headerCount + m_items.size() || m_list->isDragging())
            return false;
        // Converted from an entry index to an index among the movable items. For example, with a
        // header, entry 3 is item 2.
        m_dragFrom = index - m_headerCount;
        m_lastScene = scene;
        m_list->beginDrag(index, mainIn(scene));
        m_autoScroll.start();
        control()->triggerEvent(QStringLiteral("reorder_start"), ValueMap{{"old_index", m_dragFrom}});
        return true;
    }
    void moveDrag(QPointF scene)
    {
        // Kept so the auto-scroll timer can re-run dragTo from the last pointer position after it
        // scrolls.
        m_lastScene = scene;
        m_list->dragTo(mainIn(scene));
    }
    void endDrag()
    {
        if (!m_list->isDragging())
            return;
        m_autoScroll.stop();
        // VirtualList::endDrag returns an entry slot; subtracting the header count makes it a slot
        // among the items.
        finishMove(m_dragFrom, m_list->endDrag() - m_headerCount);
    }

private:
    // The extent across the axis of each default handle, and the room reserved for it beside each
    // item.
    static constexpr qreal kHandleRoom = 40;

    // Moves item `from` to the insertion place `slot` (counted before its removal, as a drop
    // reports it), shows the new order at once and reports it.
    void finishMove(int from, int slot)
    {
        // Removing the item first shifts every later slot down by one. For A B C D, dragging A
        // (from 0) to slot 3 gives to 2, so the order becomes B C A D. Dragging D (from 3) to slot
        // 0 gives to 0. Dropping at slot from or from+1 leaves to equal to from, so no reorder
        // event is sent, but reorder_end still reports the slot.
        int to = slot;
        if (from < to)
            to -= 1;
        // The local ControlPtr keeps the control alive while the events run.
        const ControlPtr self = control(); // events may rebuild this view
        if (to != from && from >= 0 && from < m_items.size()) {
            // The move target is clamped, but the reorder event reports the unclamped value.
            m_items.move(from, std::clamp(to, 0, int(m_items.size()) - 1));
            applyEntries(self->child("header"), self->child("footer"));
            self->triggerEvent(QStringLiteral("reorder"), ValueMap{{"old_index", from}, {"new_index", to}});
        }
        self->triggerEvent(QStringLiteral("reorder_end"), ValueMap{{"new_index", slot}});
    }

    // Ctrl with an arrow along the list moves the item holding the focus (or whose handle holds
    // it) one place, reported like a drag that drops it there; the focus stays with the item.
    bool moveByKey(const QKeyEvent *event)
    {
        // Only Ctrl alone counts; Ctrl with Shift or Alt is left unhandled. No key moves an item
        // while a drag is running.
        if (event->modifiers() != Qt::ControlModifier || m_list->isDragging())
            return false;
        const bool vertical = m_list->isVertical();
        int step = 0;
        if (vertical && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
            step = event->key() == Qt::Key_Down ? 1 : -1;
        else if (!vertical && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
            step = event->key() == Qt::Key_Right ? 1 : -1;
        if (!step)
            return false;
        // In a reversed list the on-screen direction runs against the item order.
        if (m_list->isReverse())
            step = -step; // item 0 sits at the far end
        bool onHandle = false;
        const int from = focusedItem(&onHandle);
        if (from < 0)
            return false;
        const int to = from + step;
        // At either end the key is still consumed, but no events are sent.
        if (to < 0 || to >= m_items.size())
            return true; // already first or last
        control()->triggerEvent(QStringLiteral("reorder_start"), ValueMap{{"old_index", from}});
        // Kept as an entry index, so revealMoved can act after the next placement.
        m_reveal = m_headerCount + to;
        m_focusHandle = onHandle;
        // The slot is counted before removal, the way a drop reports it. For example, from 2
        // moving down gives to 3 and slot 4, which finishMove turns back into 3. Moving up from 2
        // gives slot 1, which stays 1.
        finishMove(from, step > 0 ? to + 1 : to);
        return true;
    }

    // The item (index among the movable ones) holding the active focus, or -1.
    int focusedItem(bool *onHandle) const
    {
        QQuickWindow *window = m_list->window();
        // Walks up from the focused item to the ancestor that is a direct child of the list; that
        // ancestor decides the result. A ReorderableDragHandle control sits inside its entry's
        // widget, so it resolves through that widget, and onHandle stays false for it.
        for (QQuickItem *i = window ? window->activeFocusItem() : nullptr; i && i != m_list; i = i->parentItem()) {
            if (i->parentItem() != m_list)
                continue;
            int index = -1;
            // Only default handles carry vornIndex; it holds the entry index they were last placed
            // for.
            if (auto *handle = dynamic_cast<DragHandleBox *>(i); handle && handle->property("vornIndex").isValid()) {
                index = handle->property("vornIndex").toInt();
                *onHandle = true;
            } else if (auto *w = dynamic_cast<ControlWidget *>(i)) {
                index = m_list->indexOf(w);
            }
            index -= m_headerCount;
            // The header, the footer, and any widget the list does not report as active all give
            // -1.
            return index >= 0 && index < m_items.size() ? index : -1;
        }
        return -1;
    }

    // After a move by key: the moved entry in view, and its handle focused when it had the focus.
    void revealMoved()
    {
        if (m_reveal < 0)
            return;
        // The request is consumed even when the entry has no widget, so it acts at most once.
        const int index = std::exchange(m_reveal, -1);
        ControlWidget *w = m_list->widgetAt(index);
        if (!w)
            return;
        m_list->ensureVisible(w, 150, QEasingCurve(QEasingCurve::OutCubic));
        if (std::exchange(m_focusHandle, false)) {
            // After the swap in hideUnusedHandles, m_lastHandles holds the handles placed in this
            // pass.
            if (DragHandleBox *h = m_lastHandles.value(m_list->entries().at(index)->id()))
                h->forceActiveFocus(Qt::TabFocusReason);
        }
    }

    void applyEntries(const ControlPtr &header, const ControlPtr &footer)
    {
        QList<ControlPtr> entries;
        entries.reserve(m_items.size() + 2);
        if (header)
            entries.append(header);
        entries.append(m_items);
        if (footer)
            entries.append(footer);
        // The draggable range is given in entry indices. For example, a header and 5 items give
        // the range 1 to 5, with the footer at entry 6. With no items, the range end falls before
        // its start.
        m_list->setDraggableRange(m_headerCount, m_headerCount + int(m_items.size()) - 1);
        m_list->setEntries(entries);
    }

    qreal mainIn(QPointF scene) const
    {
        // Gives the pointer's position along the main axis in the list's own coordinates: y for a
        // vertical list, x for a horizontal one.
        const QPointF p = m_list->mapFromScene(scene);
        return m_list->isVertical() ? p.y() : p.x();
    }

    void autoScrollStep()
    {
        if (!m_list->isDragging())
            return;
        const qreal pos = mainIn(m_lastScene);
        const qreal view = m_list->isVertical() ? m_list->height() : m_list->width();
        constexpr qreal zone = 40;
        qreal step = 0;
        // Within 40 px of either edge of the viewport, the speed grows with how deep the pointer
        // is in that zone. For example, at pos 10 the step is -30/40 = -0.75, and with the default
        // scalar 50 that gives -0.75 × 50 × 0.3 = -11.25 px per tick. Past the edge the step is
        // capped at ±1 before scaling.
        if (pos < zone)
            step = -(zone - pos) / zone;
        else if (pos > view - zone)
            step = (pos - (view - zone)) / zone;
        if (step == 0)
            return;
        step = std::clamp<qreal>(step, -1, 1) * m_velocityScalar * 0.3;
        // In a reversed list the scroll offset runs against the screen direction.
        if (m_list->isReverse())
            step = -step;
        m_list->jumpTo(m_list->pixels() + step);
        // Recomputes the insertion place against the new scroll offset even when the pointer has
        // not moved.
        m_list->dragTo(pos);
    }

    // Each placed entry keeps the handle it had (the focus stays with its item while the list
    // scrolls); handles of entries no longer placed are hidden and reused.
    void placeHandle(int index, const QRectF &rect)
    {
        // Header and footer entries get no default handle, and nothing is placed when default
        // handles are turned off.
        if (!m_defaultHandles || index < m_headerCount || index >= m_headerCount + m_items.size())
            return;
        const qint64 id = m_list->entries().at(index)->id();
        // A handle is found by entry id, from the last pass first, then from the hidden ones, and
        // only then newly made. This keeps a focused handle attached to its item while the list
        // scrolls.
        DragHandleBox *h = m_lastHandles.take(id);
        if (!h)
            h = m_freeHandles.isEmpty() ? makeHandle() : m_freeHandles.takeLast();
        m_handles.insert(id, h);
        h->setVisible(true);
        // Read by onPress and focusedItem to find the entry this handle currently serves.
        h->setProperty("vornIndex", index);
        if (QQuickItem *glyph = h->child() ? static_cast<VisualLeaf *>(h->child())->visual() : nullptr) {
            glyph->setProperty("color", m_handleColor);
            glyph->setProperty("active", m_list->dragIndex() == index);
        }
        if (m_cursor)
            h->setCursor(QCursor(*m_cursor));
        else
            h->setCursor(QCursor(Qt::OpenHandCursor));
        const bool vertical = m_list->isVertical();
        // The handle fills the reserved strip for the full length of the item. It sits past the
        // item's right edge in a vertical list and below its bottom edge in a horizontal one.
        const QSizeF room = vertical ? QSizeF(kHandleRoom, rect.height()) : QSizeF(rect.width(), kHandleRoom);
        h->layout(LayoutConstraints::tight(room));
        h->setPosition(vertical ? QPointF(rect.right(), rect.top()) : QPointF(rect.left(), rect.bottom()));
        // The handle of the dragged entry stays above its neighbours, as VirtualList keeps the
        // dragged widget itself.
        h->setZ(m_list->dragIndex() == index ? 1 : 0);
    }

    void hideUnusedHandles()
    {
        // Whatever is still in m_lastHandles was not taken by placeHandle in this pass, so those
        // handles belong to entries that are no longer placed.
        for (DragHandleBox *h : std::as_const(m_lastHandles)) {
            h->setVisible(false);
            m_freeHandles.append(h);
        }
        m_lastHandles = std::exchange(m_handles, {});
    }

    DragHandleBox *makeHandle()
    {
        // Created as a child of the list. It receives its callbacks here and its position and size
        // from placeHandle.
        auto *h = new DragHandleBox(m_list);
        auto *leaf = new VisualLeaf(h);
        QQuickItem *glyph = context()->createVisual(QStringLiteral("DragHandleGlyph"), leaf, {{"color", m_handleColor}});
        leaf->setVisual(glyph);
        // The glyph shows the handle's keyboard focus state.
        QObject::connect(h, &QQuickItem::activeFocusChanged, glyph,
                         [glyph](bool focused) { glyph->setProperty("focused", focused); });
        h->setAlignment(LayoutAlignment{0, 0});
        h->setChild(leaf);
        h->onPress = [this, h](QPointF scene) {
            // vornIndex is read at press time, so a reused handle starts the drag of the entry it
            // was last placed for.
            return startDrag(m_list->widgetAt(h->property("vornIndex").toInt()), scene);
        };
        h->onMove = [this](QPointF scene) { moveDrag(scene); };
        h->onRelease = [this] { endDrag(); };
        return h;
    }

    QList<ControlPtr> m_items;
    int m_headerCount = 0;
    bool m_defaultHandles = true;
    qreal m_velocityScalar = 50;
    std::optional<Qt::CursorShape> m_cursor;
    QColor m_handleColor;
    // Handles by entry id: placed in the current pass, in the last one, and hidden ones.
    QHash<qint64, DragHandleBox *> m_handles, m_lastHandles;
    QList<DragHandleBox *> m_freeHandles;
    int m_dragFrom = -1;
    QPointF m_lastScene;
    QTimer m_autoScroll;
    KeyFilter m_keys;
    int m_reveal = -1;        // entry to bring into view once placed
    bool m_focusHandle = false;
};

// ---- ReorderableDragHandle

class ReorderableDragHandleControl : public ItemControlView<DragHandleBox> {
public:
    explicit ReorderableDragHandleControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // The item scope: the ancestor widget that is an entry of a reorderable list.
        for (ControlWidget *w = widget; w && w->parentWidget(); w = w->parentWidget()) {
            // The entry widget is the first ancestor whose parent widget has a ReorderableListView
            // view. With no such ancestor, m_list stays null and build() throws.
            if (auto *list = dynamic_cast<ReorderableListViewControl *>(w->parentWidget()->view())) {
                m_list = list;
                m_scopeItem = w;
                break;
            }
        }
        // m_scopeItem becomes null when the entry widget is destroyed; the press is then refused.
        m_item->onPress = [this](QPointF scene) { return m_list && m_scopeItem && m_list->startDrag(m_scopeItem, scene); };
        m_item->onMove = [this](QPointF scene) {
            if (m_list)
                m_list->moveDrag(scene);
        };
        m_item->onRelease = [this] {
            if (m_list)
                m_list->endDrag();
        };
        // A ring around the content while the handle holds the keyboard focus (made on first focus).
        m_focusRing = QObject::connect(m_item, &QQuickItem::activeFocusChanged, m_item, [this](bool focused) {
            if (focused && !m_ring)
                m_ring = context()->createVisual(QStringLiteral("HandleFocusRing"), m_item,
                                                 {{"ringColor", theme().scheme.secondary}});
            if (m_ring)
                m_ring->setVisible(focused);
        });
    }
    ~ReorderableDragHandleControl() override { QObject::disconnect(m_focusRing); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ReorderableDragHandle build: %1").arg(c.id()));
        // A handle outside a ReorderableListView cannot start a drag, so it is reported as an
        // error.
        if (!m_list)
            throw VornError(QStringLiteral("ReorderableDragHandle must be placed inside ReorderableListView."));
        ControlWidget *content = buildWidget("content");
        if (!content)
            throw VornError(QStringLiteral("ReorderableDragHandle.content must be set and visible"));
        m_item->setChild(content);
        m_item->enabled = !c.disabled();
        if (m_ring)
            m_ring->setProperty("ringColor", theme().scheme.secondary);
        if (const auto cursor = parseMouseCursor(c.get("mouse_cursor")))
            m_item->setCursor(QCursor(*cursor));
        else
            m_item->unsetCursor();
    }

private:
    ReorderableListViewControl *m_list = nullptr;
    QPointer<ControlWidget> m_scopeItem;
    QQuickItem *m_ring = nullptr; // owned by the item
    QMetaObject::Connection m_focusRing;
};

} // namespace

// Each factory below wraps a new view around the given widget; the lists family registers them by
// type name.
std::unique_ptr<ControlView> createListViewControl(ControlWidget *widget)
{
    return std::make_unique<ListViewControl>(widget);
}

std::unique_ptr<ControlView> createGridViewControl(ControlWidget *widget)
{
    return std::make_unique<GridViewControl>(widget);
}

std::unique_ptr<ControlView> createReorderableListViewControl(ControlWidget *widget)
{
    return std::make_unique<ReorderableListViewControl>(widget);
}

std::unique_ptr<ControlView> createReorderableDragHandleControl(ControlWidget *widget)
{
    return std::make_unique<ReorderableDragHandleControl>(widget);
}

#include "list_controls.moc"
