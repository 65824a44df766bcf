/*
 * Shows a menu as a popup over the window: a dialog layer with a transparent barrier holds a
 * placer, which positions a padded, styled box with a vertical scroll area and a column of entries
 * next to an anchor rectangle. The column is filled either with the caller's own layout items
 * (setItems) or with rows built from Entry descriptions (setEntries); the popup owns those rows,
 * their surfaces and dividers, and frees them in releaseEntries. setLook pushes colours, size
 * limits and motion to the surface, the placer and the built rows. openAt sets the anchor and the
 * first focus and opens the layer; when it closes, a clicked entry index goes to onChosen,
 * otherwise onDismissed runs.
 */
#include "controls/menus/menu_popup.h"

#include "controls/dialogs/dialog_layer.h"
#include "controls/menus/tile_layout.h"
#include "framework/accessibility.h"
#include "framework/event_relay.h"
#include "framework/render_context.h"
#include "framework/scrolling/scroll_area.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"

#include <QCursor>

#include <cmath>

namespace {

constexpr qreal kEdge = 8; // the least gap between a menu and the window's edges

// Fills the window and places its one child (the menu) at the anchor, inside the window.
class MenuPlacer : public LayoutItem {
public:
    QRectF anchor;
    MenuPopup::Placement placement = MenuPopup::Placement::Under;
    // The width range defaults to 112 to 280 with no height cap; setLook overwrites all of these
    // from the Look.
    qreal minWidth = 112, maxWidth = 280, minHeight = 0;
    std::optional<qreal> maxHeight;
    std::optional<Alignment> alignment;

protected:
    // Takes all the room it is offered, sizes the menu within limits first, then picks a position
    // from the size, and finally clamps it so the menu keeps kEdge from every window edge.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const QSizeF room = c.biggest();
        LayoutItem *menu = layoutChildren().value(0);
        if (!menu)
            return room;
        // The menu is never wider than the room minus kEdge on each side, and the minimum is cut
        // to the maximum so the constraints stay valid; e.g. room 200 wide gives maxW = min(280,
        // 184) = 184 and a minimum of 112.
        const qreal maxW = std::max<qreal>(0, std::min(maxWidth, room.width() - 2 * kEdge));
        const qreal maxH = std::max<qreal>(0, std::min(maxHeight.value_or(room.height()), room.height() - 2 * kEdge));
        const QSizeF s = menu->layout({std::min(minWidth, maxW), maxW, std::min(minHeight, maxH), maxH});
        qreal x = anchor.left(), y = anchor.bottom();
        // A style alignment replaces the placement (except AtPoint) and there is no flipping; only
        // the final clamp keeps the menu inside the window.
        if (alignment && placement != MenuPopup::Placement::AtPoint) {
            // The style's point of the anchor is the menu's top left corner.
            const QPointF corner = alignment->withinRect(anchor);
            x = corner.x();
            y = corner.y();
        } else switch (placement) {
        case MenuPopup::Placement::Under:
            y = anchor.bottom();
            // Flips only when the menu fits above; else it stays below and the clamp pushes it up.
            // Example: room 600 high, anchor 460 to 500, menu 200: 500 + 200 > 592 and 460 - 200 =
            // 260 >= 8, so y = 260.
            if (y + s.height() > room.height() - kEdge && anchor.top() - s.height() >= kEdge)
                y = anchor.top() - s.height(); // no room below: above the anchor
            break;
        case MenuPopup::Placement::Over:
            y = anchor.top();
            break;
        case MenuPopup::Placement::Beside:
            x = anchor.right();
            y = anchor.top();
            if (x + s.width() > room.width() - kEdge && anchor.left() - s.width() >= kEdge)
                x = anchor.left() - s.width(); // no room on the right: on the left
            break;
        // The anchor's top left is the point; the menu flips upwards and leftwards independently,
        // each only when that side has room.
        case MenuPopup::Placement::AtPoint:
            y = anchor.top();
            if (y + s.height() > room.height() - kEdge && y - s.height() >= kEdge)
                y -= s.height(); // opens upwards from the point
            if (x + s.width() > room.width() - kEdge && x - s.width() >= kEdge)
                x -= s.width();
            break;
        }
        // When the menu is larger than the room less the margins, the upper bound drops below
        // kEdge and max() pins it to kEdge; e.g. room 300 wide, menu 296: max(8, -4) = 8.
        x = std::clamp<qreal>(x, kEdge, std::max(kEdge, room.width() - kEdge - s.width()));
        y = std::clamp<qreal>(y, kEdge, std::max(kEdge, room.height() - kEdge - s.height()));
        menu->setPosition({x, y});
        return room;
    }
};

} // namespace

// Each part the style sets overrides the current value, resolved with no widget states; unset
// parts keep what the Look had. The order counts: an explicit side comes after the shape's border
// and wins, and the maximum size comes after the minimum and fixed sizes and caps them.
void MenuPopup::Look::apply(const MenuStyle &style)
{
    const WidgetStates none{};
    if (style.backgroundColor)
        color = style.backgroundColor->resolve(none, color);
    if (style.shadowColor)
        shadowColor = style.shadowColor->resolve(none, shadowColor);
    if (style.elevation)
        elevation = style.elevation->resolve(none, elevation);
    if (style.padding)
        padding = style.padding->resolve(none, padding);
    if (style.shape) {
        if (const auto shape = style.shape->resolve(none)) {
            radius = shape->radius.topLeft;
            // A shape's border counts only when it has a style; an explicit side with style None
            // sets the width to 0 instead.
            if (shape->side.style != BorderStyle::None) {
                borderColor = shape->side.color;
                borderWidth = shape->side.width;
            }
        }
    }
    if (style.side) {
        if (const auto side = style.side->resolve(none)) {
            borderColor = side->color;
            borderWidth = side->style == BorderStyle::None ? 0 : side->width;
        }
    }
    if (style.minimumSize) {
        if (const auto size = style.minimumSize->resolve(none)) {
            minWidth = std::max<qreal>(0, size->width());
            minHeight = std::max<qreal>(0, size->height());
            // Raises the maximum when needed so the width range never inverts.
            maxWidth = std::max(maxWidth, minWidth);
        }
    }
    if (style.fixedSize) {
        // Only the width of a fixed size is used, and only when it is finite.
        if (const auto size = style.fixedSize->resolve(none); size && std::isfinite(size->width()))
            minWidth = maxWidth = size->width();
    }
    if (style.maximumSize) {
        if (const auto size = style.maximumSize->resolve(none)) {
            if (std::isfinite(size->width()))
                maxWidth = std::max<qreal>(0, size->width()), minWidth = std::min(minWidth, maxWidth);
            if (std::isfinite(size->height()))
                maxHeight = size->height();
        }
    }
    if (style.alignment)
        alignment = style.alignment;
    // Each unit of vertical density changes every entry's minimum height by 4 (negative units
    // shrink it); setEntries adds it to each row.
    if (style.visualDensity)
        entryHeightDelta = 4 * style.visualDensity->vertical;
}

// Starts with a transparent barrier and a short appear motion of 120 ms in and 80 ms out; setLook
// later replaces the timings and curves.
MenuPopup::MenuPopup(RenderContext *context, QQuickItem *anchor)
    : m_context(context), m_layer(std::make_unique<DialogLayer>(context, anchor))
{
    DialogLayer::Options o;
    o.barrierColor = Qt::transparent;
    o.motion = DialogLayer::Motion::Appear;
    o.enterMs = 120;
    o.exitMs = 80;
    m_layer->setOptions(o);
    // The choice is taken and cleared in one step so it cannot leak into the next close; a click
    // sets it just before closing, any other close leaves it empty and counts as dismissal.
    m_layer->onClosed = [this] {
        const std::optional<int> chosen = std::exchange(m_chosen, std::nullopt);
        if (chosen) {
            if (onChosen)
                onChosen(*chosen);
        } else if (onDismissed) {
            onDismissed();
        }
    };
    // Layout chain: placer, then the box with the surface background and padding, then the
    // vertical scroll area, then the column of entries; the placer becomes the layer's content.
    auto *placer = new MenuPlacer;
    m_placer = placer;
    m_box = new BoxLayout(placer);
    m_box->setBackground(context->createVisual(QStringLiteral("MenuSurface"), m_box));
    m_scroll = new SingleChildScrollArea(Axis::Vertical, m_box);
    m_scroll->setBar(ScrollArea::BarMode::Auto, context, QColor(0, 0, 0, 0x60));
    m_column = new FlexLayout(m_scroll);
    FlexLayout::Params p;
    p.direction = Axis::Vertical;
    // Stretch gives every row the column's width, and intrinsicCross sizes the column from its
    // children, so the widest entry sets the menu width within the placer's limits.
    p.crossAlignment = CrossAxisAlignment::Stretch;
    p.mainSizeMin = true;
    p.intrinsicCross = true;
    m_column->setParams(p);
    m_scroll->setChild(m_column);
    m_box->setChild(m_scroll);
    placer->setLayoutChildren({m_box});
    m_layer->content()->setChild(placer);
}

MenuPopup::~MenuPopup()
{
    // Takes the caller's items out of the owned rows and boxes before the layer and its layout
    // tree are destroyed.
    releaseEntries();
    m_layer.reset();
}

void MenuPopup::setLook(const Look &look)
{
    m_look = look;
    QQuickItem *surface = m_box->background();
    surface->setProperty("color", look.color);
    surface->setProperty("shadowColor", look.shadowColor);
    surface->setProperty("elevation", look.elevation);
    surface->setProperty("radius", look.radius);
    surface->setProperty("borderColor", look.borderColor);
    surface->setProperty("borderWidth", look.borderWidth);
    m_box->setPadding(look.padding);
    m_box->setClip(look.clip);
    DialogLayer::Options o = m_layer->options();
    o.enterMs = look.enterMs;
    o.exitMs = look.exitMs;
    o.enterCurve = look.enterCurve;
    o.exitCurve = look.exitCurve;
    m_layer->setOptions(o);
    auto *placer = static_cast<MenuPlacer *>(m_placer);
    placer->minWidth = look.minWidth;
    placer->maxWidth = look.maxWidth;
    placer->minHeight = look.minHeight;
    placer->maxHeight = look.maxHeight;
    placer->alignment = look.alignment;
    // Walks entries and surfaces in step: dividers have no surface, so k advances only on rows.
    // Rows with their own look keep its colours. The look is stored too, so rows built later by
    // setEntries start with these colours.
    for (int i = 0, k = 0; i < int(m_entries.size()) && k < int(m_surfaces.size()); ++i) {
        if (m_entries[i].divider)
            continue;
        QQuickItem *s = m_surfaces[k++];
        if (m_entries[i].look)
            continue; // the entry's own style
        s->setProperty("hoverColor", look.hover);
        s->setProperty("focusColor", look.hover);
        s->setProperty("splashColor", look.pressed);
    }
    for (LayoutItem *d : std::as_const(m_dividers))
        if (auto *leaf = qobject_cast<VisualLeaf *>(d))
            leaf->visual()->setProperty("color", look.divider);
}

// Order matters: the caller's parts (leading, label, trailing) are taken out of the rows and label
// boxes before those are deleted, and the column is emptied before its rows go. It also drops
// items given by setItems from the column.
void MenuPopup::releaseEntries()
{
    for (TileLayout *row : std::as_const(m_rows))
        row->setParts(nullptr, nullptr, nullptr, nullptr, nullptr);
    for (BoxLayout *box : std::as_const(m_labelBoxes))
        box->setChild(nullptr); // the labels are the caller's
    qDeleteAll(m_labelBoxes);
    m_labelBoxes.clear();
    m_column->setLayoutChildren({});
    qDeleteAll(m_rows);
    m_rows.clear();
    m_surfaces.clear(); // deleted with their rows
    qDeleteAll(m_dividers);
    m_dividers.clear();
    m_entries.clear();
}

// Each divider becomes a MenuDivider leaf and every other entry a tile row; both go into the
// column in the given order, so the column index equals the entry index.
void MenuPopup::setEntries(const QList<Entry> &entries)
{
    releaseEntries();
    m_entries = entries;
    QList<LayoutItem *> items;
    for (int i = 0; i < int(entries.size()); ++i) {
        const Entry &e = entries[i];
        if (e.divider) {
            auto *leaf = new VisualLeaf(m_column);
            leaf->setVisual(m_context->createVisual(QStringLiteral("MenuDivider"), leaf, {{"color", m_look.divider}}));
            m_dividers.append(leaf);
            items.append(leaf);
            continue;
        }
        auto *row = new TileLayout(m_column);
        // The relay carries the entry index i, counted with dividers, into onInput for every event
        // of this row.
        auto *relay = new EventRelay([this, i](const QString &name, const QVariant &data) { onInput(i, name, data); },
                                     row);
        QQuickItem *surface = m_context->createVisual(QStringLiteral("TileSurface"), row,
                                                      {{"relay", QVariant::fromValue<QObject *>(relay)},
                                                       {"clickable", true},
                                                       {"arrowKeys", true},
                                                       {"enabled", e.enabled},
                                                       {"hoverColor", m_look.hover},
                                                       {"focusColor", m_look.hover},
                                                       {"splashColor", m_look.pressed}});
        // An entry's own look is laid over the popup colours set just above; setLook skips such
        // rows later.
        if (e.look)
            menus::applySurface(surface, *e.look);
        if (e.cursor)
            surface->setCursor(QCursor(*e.cursor));
        accessibility::describe(surface, {.role = QAccessible::MenuItem, .name = e.name});
        row->setSurface(surface);
        TileLayout::Params p;
        // Default padding is 12 on the left and right and none above or below.
        p.padding = e.padding.value_or(QMarginsF(12, 0, 12, 0));
        // Example: height 48 with vertical density -2 gives a delta of -8 and a minimum of 40; the
        // result never goes below 0.
        p.minHeight = std::max<qreal>(0, e.height + m_look.entryHeightDelta);
        p.minVerticalPadding = 0;
        p.leadingGap = 12;
        // A leading part always gets at least 24 px, so labels of rows with icons line up.
        p.minLeadingWidth = e.leading ? 24 : 0;
        p.trailingGap = 12;
        p.alignment = ListTileTitleAlignment::Center;
        row->setParams(p);
        LayoutItem *label = e.label;
        // The label gets an aligning box only when an alignment is given; the popup owns the box,
        // not the label.
        if (label && e.labelAlignment) {
            auto *box = new BoxLayout(row);
            box->setAlignment(*e.labelAlignment);
            box->setChild(label);
            m_labelBoxes.append(box);
            label = box;
        }
        row->setParts(e.leading, label, nullptr, nullptr, e.trailing);
        m_rows.append(row);
        m_surfaces.append(surface);
        items.append(row);
    }
    m_column->setLayoutChildren(items);
}

void MenuPopup::setItems(const QList<LayoutItem *> &items)
{
    releaseEntries();
    m_column->setLayoutChildren(items);
}

// focusIndex counts entries with the dividers and is turned into a surface index; e.g. entries [A,
// divider, B] with focusIndex 2 give surface 1. A divider, a disabled entry or an index out of
// range (such as -1) falls back to the first enabled surface, and to no focus when all are
// disabled.
void MenuPopup::openAt(const QRectF &anchor, Placement placement, int focusIndex)
{
    auto *placer = static_cast<MenuPlacer *>(m_placer);
    placer->anchor = anchor;
    placer->placement = placement;
    // A new layout pass is requested so a new anchor takes effect even when no size changed.
    placer->markNeedsLayout();
    // Clears any earlier choice, so a close without a click reports dismissal.
    m_chosen.reset();
    // Entries are counted with the dividers, surfaces without.
    int wanted = -1;
    for (int i = 0, k = 0; i < int(m_entries.size()); ++i) {
        if (m_entries[i].divider)
            continue;
        if (i == focusIndex && m_entries[i].enabled)
            wanted = k;
        ++k;
    }
    for (int i = 0; i < int(m_surfaces.size()) && wanted < 0; ++i)
        if (m_surfaces[i]->property("enabled").toBool())
            wanted = i;
    m_layer->setPreferredFocus(wanted >= 0 ? m_surfaces[wanted] : nullptr);
    m_layer->open();
}

void MenuPopup::close() { m_layer->close(); }

bool MenuPopup::isOpen() const { return m_layer->isOpen(); }

LayoutItem *MenuPopup::surface() const { return m_box; }

// Clicks use the entry index; arrow steps need the surface index, which stays -1 only when index
// is out of range.
void MenuPopup::onInput(int index, const QString &name, const QVariant &data)
{
    // Entries are counted without the dividers in m_surfaces, with them in m_entries.
    int surfaceIndex = -1;
    for (int i = 0, s = 0; i < int(m_entries.size()); ++i) {
        if (m_entries[i].divider)
            continue;
        if (i == index)
            surfaceIndex = s;
        ++s;
    }
    if (name == QLatin1String("click")) {
        // A disabled entry, or a click while the layer is not open, records nothing.
        if (!m_entries.value(index).enabled || !m_layer->isOpen())
            return;
        m_chosen = index;
        m_layer->close();
    } else if (name == QLatin1String("step")) {
        focusEntry(surfaceIndex, data.toInt());
    }
}

// Moves the focus to the next enabled surface in the step's direction, wrapping around and trying
// each surface at most once; with no surfaces the loop does not run.
void MenuPopup::focusEntry(int from, int step)
{
    const int n = int(m_surfaces.size());
    for (int k = 1; k <= n; ++k) {
        // The double modulo keeps negative results in range: n = 4, from 0, step -1 gives (-1 % 4
        // + 4) % 4 = 3; from 3, step 1 gives 0.
        const int i = ((from + step * k) % n + n) % n;
        if (m_surfaces[i]->property("enabled").toBool()) {
            m_surfaces[i]->forceActiveFocus(Qt::TabFocusReason);
            m_scroll->ensureVisible(m_surfaces[i], 0, QEasingCurve());
            return;
        }
    }
}
