/*
 * Builds the pieces shared by navigation destinations: property maps for TextView glyph and text
 * leaves, a Leaf that creates its visual once and then only updates it, and DestinationRow, which
 * keeps one Tile per destination position across calls to update. Each update first trims surplus
 * tiles, releasing their control slots through the widget callback. It then creates any missing
 * tiles in order and restyles every tile: icon, indicator and its growth animation, label, surface
 * colors, arrow-key focus and accessibility. The free helpers turn an indicator shape into a
 * corner radius, style a bar's border and write a selection back to a control.
 */
#include "controls/navigation/nav_support.h"

#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/render_context.h"
#include "framework/spoken_text.h"

#include <QCursor>
#include <QKeyEvent>
#include <QVariantAnimation>

namespace nav {

// Searches materialIcons() linearly for an exact name match and parses the icon code built from
// the index it finds in kMaterialIconSet; an unknown name gives nullopt.
std::optional<IconGlyph> materialGlyph(const char *name)
{
    const auto icons = materialIcons();
    for (int i = 0; i < int(icons.size()); ++i)
        if (qstrcmp(icons[i].name, name) == 0)
            return parseIconData(Value(iconCode(kMaterialIconSet, i)));
    return std::nullopt;
}

QVariantMap glyphProps(const std::optional<IconGlyph> &glyph, qreal size, const QColor &color)
{
    QFont font(glyph ? glyph->fontFamily() : QString());
    font.setPixelSize(std::max(1, qRound(size)));
    return {{"text", glyph ? glyph->text() : QString()}, {"font", font}, {"color", color}, {"wrapMode", 0}};
}

// An empty family keeps the default font; weight is a numeric QFont weight such as 500, or 700 for
// selected labels.
QVariantMap textProps(const QString &text, qreal size, int weight, const QColor &color, const QString &family)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(QFont::Weight(weight));
    return {{"text", text}, {"font", font}, {"color", color}, {"wrapMode", 0}};
}

// The first call creates the leaf under m_parent with a TextView visual built from props. Later
// calls only set the given keys on the existing visual, so keys left out keep their earlier
// values. The same leaf comes back until drop().
VisualLeaf *Leaf::show(const QVariantMap &props)
{
    if (!m_leaf) {
        m_leaf = new VisualLeaf;
        m_leaf->setParent(m_parent);
        m_leaf->setVisual(m_context->createVisual(QStringLiteral("TextView"), m_leaf, props));
    } else {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            m_leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
    }
    return m_leaf;
}

namespace {

// Arrows move the focus to the previous or next tile along the row.
class ArrowKeys : public QObject {
public:
    ArrowKeys(std::function<void(int step)> move, QObject *parent) : QObject(parent), m_move(std::move(move)) {}
    Axis axis = Axis::Horizontal;
    bool rtl = false;

protected:
    // Consumes only unmodified key presses along the configured axis; every other event passes
    // through. In right-to-left layouts Left and Right swap: with rtl set, Key_Right gives (true
    // != true) = false, so step -1.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        int step = 0;
        if (axis == Axis::Horizontal && (key == Qt::Key_Left || key == Qt::Key_Right))
            step = (key == Qt::Key_Right) != rtl ? 1 : -1;
        else if (axis == Axis::Vertical && (key == Qt::Key_Up || key == Qt::Key_Down))
            step = key == Qt::Key_Down ? 1 : -1;
        // Checked after the step so that, for example, Shift+Arrow is never consumed.
        if (!step || static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return false;
        m_move(step);
        return true;
    }

private:
    std::function<void(int)> m_move;
};

} // namespace

// Per-position state kept across updates. keys has surface.box as its QObject parent, so it goes
// away with the box rather than being deleted here.
struct DestinationRow::Tile {
    buttons::Surface surface;
    FlexLayout *flex = nullptr;
    BoxLayout *pill = nullptr;
    QQuickItem *pillLook = nullptr;
    std::unique_ptr<Leaf> icon, label;
    BoxLayout *labelBox = nullptr; // the label inside its padding
    ArrowKeys *keys = nullptr;
    bool enabled = true;
    // built tells a first update from later ones, so a tile selected at creation does not animate;
    // wasSelected holds the previous selection, so a transition to selected can be detected.
    bool built = false, wasSelected = false;
    QVariantAnimation *grow = nullptr; // the indicator widening from the icon to its size
    // The animation is deleted first so its valueChanged lambda, which holds a raw Tile pointer,
    // cannot fire on a half-destroyed tile. Leaves go before their boxes, and inner layouts before
    // the surface box.
    ~Tile()
    {
        delete grow;
        icon.reset();
        label.reset();
        delete labelBox;
        delete pill;
        delete flex;
        delete surface.box;
    }
};

DestinationRow::DestinationRow(ControlView *view, QQuickItem *parent, WidgetFor widgetFor)
    : m_view(view), m_parent(parent), m_widgetFor(std::move(widgetFor))
{
}

DestinationRow::~DestinationRow() = default;

// Out-of-range indices give nullptr.
QQuickItem *DestinationRow::look(int i) const
{
    return i >= 0 && i < int(m_tiles.size()) ? m_tiles[i]->surface.look : nullptr;
}

QList<LayoutItem *> DestinationRow::update(const QList<Destination> &destinations, const DestinationLook &look,
                                           Axis keyAxis, std::function<void(int)> onSelect)
{
    // Stored on the row, so click lambdas created in earlier updates call the newest handler.
    m_onSelect = std::move(onSelect);
    RenderContext *ctx = m_view->context();
    const bool rtl = m_view->widget()->isRtl();
    // Trims from the end and first empties both of the last tile's slots with nullptr, so their
    // child widgets are released before the tile is destroyed.
    while (int(m_tiles.size()) > destinations.size()) {
        const int i = int(m_tiles.size()) - 1;
        m_widgetFor("dest_icon_" + QByteArray::number(i), nullptr);
        m_widgetFor("dest_label_" + QByteArray::number(i), nullptr);
        m_tiles.pop_back();
    }
    QList<LayoutItem *> out;
    for (int i = 0; i < destinations.size(); ++i) {
        // Tiles are only appended when i reaches the current count, so positions stay contiguous.
        if (i == int(m_tiles.size())) {
            auto tile = std::make_unique<Tile>();
            // The click handler holds only the index and checks bounds, enabled state and handler
            // at click time, so it stays valid after the row shrinks or a destination becomes
            // disabled.
            tile->surface = buttons::makeSurface(m_view, m_parent, [this, i](const QString &name, const QVariant &) {
                if (name == QLatin1String("click") && i < int(m_tiles.size()) && m_tiles[i]->enabled && m_onSelect)
                    m_onSelect(i);
            });
            tile->flex = new FlexLayout;
            tile->flex->setParent(tile->surface.box);
            tile->pill = new BoxLayout;
            tile->pill->setParent(tile->flex);
            // No alignment: the box keeps the indicator size (its minimum) with the icon centred.
            tile->pillLook = ctx->createVisual(QStringLiteral("BoxBackground"), tile->pill, {});
            tile->pill->setBackground(tile->pillLook);
            // The indicator box does not absorb pointer input, so clicks reach the pressable
            // surface.
            tile->pill->setAbsorbsPointer(false);
            tile->icon = std::make_unique<Leaf>(ctx, tile->pill);
            tile->labelBox = new BoxLayout;
            tile->labelBox->setParent(tile->flex);
            tile->label = std::make_unique<Leaf>(ctx, tile->labelBox);
            // Walks from this tile in the step direction, skipping disabled tiles, and stops at
            // either end without wrapping. If no enabled tile lies that way, the focus stays put
            // but the key is still consumed.
            tile->keys = new ArrowKeys([this, i](int step) {
                for (int j = i + step; j >= 0 && j < int(m_tiles.size()); j += step)
                    if (m_tiles[j]->enabled) {
                        m_tiles[j]->surface.look->forceActiveFocus(Qt::TabFocusReason);
                        return;
                    }
            }, tile->surface.box);
            // The filter sits on the focusable look, so it sees key presses while this tile has
            // focus.
            tile->surface.look->installEventFilter(tile->keys);
            m_tiles.push_back(std::move(tile));
        }
        Tile &t = *m_tiles[i];
        const Destination &d = destinations[i];
        // Enabled state, key axis and direction are refreshed on every update, because the
        // destination or the layout direction may have changed.
        t.enabled = d.enabled;
        t.keys->axis = keyAxis;
        t.keys->rtl = rtl;
        const QColor iconColor = d.selected ? look.selectedIconColor : look.iconColor;

        // The icon: the selected one when selected (a control, or a glyph code).
        const Value icon = d.selected && !d.selectedIcon.isNil() ? d.selectedIcon : d.icon;
        LayoutItem *iconItem = nullptr;
        const QByteArray iconSlot = "dest_icon_" + QByteArray::number(i);
        // Exactly one source holds the icon. A control icon drops the glyph leaf and fills the
        // slot; a glyph empties the slot and shows the leaf.
        if (icon.isControl()) {
            t.icon->drop();
            iconItem = m_widgetFor(iconSlot, icon.control());
        } else {
            m_widgetFor(iconSlot, nullptr);
            iconItem = t.icon->show(glyphProps(parseIconData(icon), look.iconSize, iconColor));
        }
        t.pill->setChild(iconItem);
        // A visible pill only for the selected tile with the indicator on and not filling. A
        // filled indicator colors the whole container instead.
        const bool pillShown = look.indicator && d.selected && !look.fillIndicator;
        const bool growing = pillShown && t.grow && t.grow->state() == QAbstractAnimation::Running;
        if (!growing) // a running growth sets the size itself
            t.pill->setMinSize(look.fillIndicator ? QSizeF(look.iconSize, look.iconSize) : look.indicatorSize);
        t.pillLook->setProperty("color", pillShown ? look.indicatorColor : QColor(Qt::transparent));
        t.pillLook->setProperty("cornerRadius", look.indicatorRadius);
        // Animates only a transition from unselected to selected after the first build, with a
        // positive duration.
        if (pillShown && t.built && !t.wasSelected && look.indicatorMs > 0) {
            // Newly selected: the indicator widens out from the icon and fades in.
            if (!t.grow) {
                t.grow = new QVariantAnimation;
                t.grow->setEasingCurve(QEasingCurve::OutCubic);
            }
            // A raw pointer is safe in the lambda because ~Tile deletes grow before anything else.
            Tile *tile = &t;
            const QSizeF full = look.indicatorSize;
            // With iconSize 24 and indicator 64×32, the width runs from 24 to 64 while the height
            // stays 32, and the opacity goes from 0 to 1 with the same eased value.
            const qreal from = std::min(look.iconSize, full.width());
            // Drops the previous valueChanged connection, so only one lambda runs and it uses this
            // update's sizes.
            QObject::disconnect(t.grow, nullptr, nullptr, nullptr);
            QObject::connect(t.grow, &QVariantAnimation::valueChanged, t.pill, [tile, full, from](const QVariant &v) {
                const qreal k = v.toReal();
                tile->pill->setMinSize({from + (full.width() - from) * k, full.height()});
                tile->pillLook->setOpacity(k);
            });
            t.grow->stop();
            t.grow->setStartValue(0.0);
            t.grow->setEndValue(1.0);
            t.grow->setDuration(look.indicatorMs);
            t.pill->setMinSize({from, full.height()}); // from the first frame on
            t.pillLook->setOpacity(0);
            t.grow->start();
        } else if (t.grow && t.grow->state() == QAbstractAnimation::Running && !pillShown) {
            t.grow->stop();
        }
        // Whenever no growth is running the pill is fully opaque; when not shown its color is
        // transparent anyway.
        if (!t.grow || t.grow->state() != QAbstractAnimation::Running)
            t.pillLook->setOpacity(1);
        t.built = true;
        t.wasSelected = d.selected;

        // The pill always comes first, followed by the label box only when a label is shown.
        QList<LayoutItem *> kids{t.pill};
        const QByteArray labelSlot = "dest_label_" + QByteArray::number(i);
        const QColor labelColor = d.selected ? look.selectedLabelColor : look.labelColor;
        // A label control takes precedence over label text. The text leaf is dropped and the box
        // emptied before the control's widget is placed.
        if (d.showLabel && d.labelControl) {
            t.labelBox->setChild(nullptr);
            t.label->drop();
            ControlWidget *w = m_widgetFor(labelSlot, d.labelControl);
            // Recolors and rebuilds the label widget only when its content color differs, avoiding
            // a rebuild on every update.
            if (w && w->contentColor() != labelColor) {
                w->setContentColor(labelColor);
                w->rebuild();
            }
            t.labelBox->setChild(w);
            t.labelBox->setPadding(look.labelPadding);
            kids.append(t.labelBox);
        } else if (d.showLabel && !d.label.isEmpty()) {
            m_widgetFor(labelSlot, nullptr);
            // Selected labels are always weight 700, whatever labelWeight says.
            t.labelBox->setChild(t.label->show(textProps(d.label, look.labelSize, d.selected ? 700 : look.labelWeight,
                                                         labelColor, m_view->theme().fontFamily)));
            t.labelBox->setPadding(look.labelPadding);
            kids.append(t.labelBox);
        } else {
            // No label: both the text leaf and the slot are released, and the label box is left
            // out of the flex children.
            t.labelBox->setChild(nullptr);
            t.label->drop();
            m_widgetFor(labelSlot, nullptr);
        }
        FlexLayout::Params p;
        p.direction = look.direction;
        // Vertical tiles centre the icon over the label, use look.spacing and size the main axis
        // to its minimum; horizontal tiles start-align with a fixed spacing of 12.
        p.mainAlignment = look.direction == Axis::Vertical ? MainAxisAlignment::Center : MainAxisAlignment::Start;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.spacing = look.direction == Axis::Vertical ? look.spacing : 12;
        p.mainSizeMin = look.direction == Axis::Horizontal ? false : true;
        p.rtl = rtl;
        t.flex->setParams(p);
        t.flex->setLayoutChildren(kids);
        t.surface.box->setChild(t.flex);
        t.surface.box->setPadding(look.padding);
        t.surface.box->setMinSize(look.minSize);
        // The overlay list runs idle, hover, focus, press: transparent, then the overlay color at
        // 8%, 10% and 10% alpha.
        QColor hover = look.overlayColor, press = look.overlayColor, focus = look.overlayColor;
        hover.setAlphaF(0.08f);
        focus.setAlphaF(0.10f);
        press.setAlphaF(0.10f);
        // In fill mode the selected tile's container takes the indicator color; every other tile
        // shows its own background.
        t.surface.set({{"containerColor", look.fillIndicator && d.selected ? look.indicatorColor : d.background},
                       {"radius", look.tileRadius},
                       {"overlayColors", QVariantList{QColor(Qt::transparent), hover, focus, press}},
                       {"focusColor", look.selectedIconColor},
                       {"enabled", d.enabled}});
        t.surface.look->setProperty("on", d.selected);
        t.surface.look->setProperty("checkable", true);
        t.surface.look->setProperty("checked", d.selected);
        t.surface.look->setCursor(QCursor(d.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor));
        // The accessible name falls back from the label text to the spoken text of the label
        // control, then to the tooltip.
        accessibility::describe(t.surface.look, {.role = QAccessible::PageTab,
                                                 .name = !d.label.isEmpty() ? d.label
                                                         : d.labelControl ? accessibility::spokenText(*d.labelControl)
                                                                          : d.tooltip,
                                                 .description = d.tooltip,
                                                 .selected = d.selected});
        // Disabled tiles get an empty press action. The action is rebuilt on each update, so it
        // follows the current enabled state.
        accessibility::setActions(t.surface.look, {.press = d.enabled ? std::function<void()>([this, i] {
            if (m_onSelect)
                m_onSelect(i);
        }) : std::function<void()>()});
        out.append(t.surface.box);
    }
    return out;
}

// Marks the child to notify its parent and reads its icons and label; a non-string label gives
// empty text. Both the owner's and the child's disabled state disable the destination. showLabel,
// tooltip and background keep their defaults for the caller to set.
Destination destinationOf(const ControlPtr &child, const Control &owner, bool selected)
{
    child->setNotifyParent(true);
    Destination d;
    d.control = child;
    d.icon = child->get("icon");
    d.selectedIcon = child->get("selected_icon");
    const Value label = child->get("label");
    d.label = label.isString() ? label.toString() : QString();
    if (const ControlPtr control = child->child("label"))
        d.labelControl = control;
    d.enabled = !child->disabled() && !owner.disabled();
    d.selected = selected;
    return d;
}

// Stadium and circle shapes give half the height, e.g. height 32 gives 16. Any other parsed shape
// uses only its top-left radius, and an unparsed shape gives the fallback.
qreal indicatorRadius(const Value &shape, const ColorScheme *scheme, std::optional<OutlinedBorder> themed,
                      qreal height, qreal fallback)
{
    const std::optional<OutlinedBorder> border = parseShape(shape, scheme, themed);
    if (!border)
        return fallback;
    if (border->kind == ShapeKind::Stadium || border->kind == ShapeKind::Circle)
        return height / 2;
    return border->radius.topLeft;
}

// Without a parsed border map, a 0.5-wide default line colored by brightness is used. With one,
// the side facing the page is used, and a side of none gives a transparent line of width 0.
void applyBarBorder(QQuickItem *surface, const Value &border, const ColorScheme *scheme, bool dark, bool onTop)
{
    QColor color = dark ? QColor(0x29, 0x29, 0x29) : QColor(0, 0, 0, 0x4D);
    qreal width = 0.5;
    if (const std::optional<Border> b = parseBorder(border, scheme)) {
        const BorderSide &side = onTop ? b->top : b->bottom;
        color = side.isNone() ? QColor(Qt::transparent) : side.color;
        width = side.isNone() ? 0 : side.width;
    }
    surface->setProperty("borderColor", color);
    surface->setProperty("borderWidth", width);
    surface->setProperty("borderOnTop", onTop);
}

// The property update comes before the event, so "change" handlers see the new selected_index.
void select(Control &control, int index)
{
    control.updateProperties(ValueMap{{"selected_index", index}}, true, true);
    control.triggerEvent(QStringLiteral("change"), index);
}

} // namespace nav
