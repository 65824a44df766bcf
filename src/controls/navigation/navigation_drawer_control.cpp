// NavigationDrawer: the Material 3 drawer. Its "controls" mix destinations
// ("NavigationDrawerDestination": a full-width pill when selected) with any other controls
// (headings, dividers) in one column; "selected_index" counts destinations only. As a view's
// drawer it slides over the page (modal); placed in a page it stands as a column (standard).

#include "controls/navigation/nav_support.h"
#include "controls/navigation/navigation_controls.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/borders.h"
#include "props/theme.h"

namespace {

constexpr qreal kDrawerWidth = 360;

// Owns m_item, a BoxLayout whose background is the "BarSurface" visual and whose child is a
// vertical FlexLayout (m_column). The column lists the padded destination tiles and the widgets of
// the other children in the order they appear in "controls".
class NavigationDrawerControl : public ItemControlView<BoxLayout> {
public:
    explicit NavigationDrawerControl(ControlWidget *widget)
        : ItemControlView(widget), m_row(this, m_item, [this](const QByteArray &slot, const ControlPtr &child) {
              // Maps a single child control to its widget in the given slot; a null child
              // reconciles an empty list, and value(0) then yields nullptr.
              return reconcile(slot, child ? QList<ControlPtr>{child} : QList<ControlPtr>{}).value(0);
          })
    {
        m_look = context()->createVisual(QStringLiteral("BarSurface"), m_item, {});
        m_item->setBackground(m_look);
        m_column = new FlexLayout;
        m_column->setParent(m_item);
        m_item->setChild(m_column);
    }
    // The column is detached from m_item before it is deleted, so the box is not left pointing at
    // a freed layout.
    ~NavigationDrawerControl() override
    {
        m_item->setChild(nullptr);
        delete m_column;
    }
    Decorations decorations() const override { return Decorations::Base; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("NavigationDrawer build: %1").arg(c.id()));
        const UiTheme &t = theme();
        const ColorScheme &s = t.scheme;
        const ComponentTheme ct = t.material.component("navigation_drawer_theme");
        // Counts destinations only. For "controls" = [heading, destination, divider, destination]
        // and "selected_index" 1, the second destination is selected, which is the fourth control.
        const int selected = int(c.getInt("selected_index", 0));

        nav::DestinationLook look;
        look.direction = Axis::Horizontal;
        look.fillIndicator = true;
        look.indicatorColor = ui::color(c.get("indicator_color"), &s).value_or(ct.get<QColor>("indicator_color").value_or(s.secondaryContainer));
        look.selectedIconColor = look.selectedLabelColor = s.onSecondaryContainer;
        look.iconColor = look.labelColor = s.onSurfaceVariant;
        look.labelSize = 14;
        look.labelWeight = 500;
        look.padding = QMarginsF(16, 0, 24, 0);
        look.minSize = {0, ct.get<double>("tile_height").value_or(56)};
        look.overlayColor = s.onSurface;
        // The selected tile is the indicator: "indicator_shape" rounds it (a stadium by default).
        look.tileRadius = -1;
        // The -1 radius is kept when there is no shape, a stadium or a circle; any other shape
        // uses the radius of its top-left corner.
        if (const auto shape = parseShape(c.get("indicator_shape"), &s, ct.get<OutlinedBorder>("indicator_shape"));
            shape && shape->kind != ShapeKind::Stadium && shape->kind != ShapeKind::Circle)
            look.tileRadius = shape->radius.topLeft;

        // Destinations and other children, in order.
        QList<nav::Destination> destinations;
        QList<std::pair<bool, ControlPtr>> order; // (is destination, control)
        QList<ControlPtr> others;
        for (const ControlPtr &child : c.children("controls")) {
            child->setNotifyParent(true);
            if (child->type() == QLatin1String("NavigationDrawerDestination")) {
                // At this point destinations.size() is the index this destination will take, so
                // the comparison marks the selected one.
                nav::Destination d = nav::destinationOf(child, c, destinations.size() == selected);
                d.background = ui::color(child->get("bgcolor"), &s).value_or(QColor(Qt::transparent));
                destinations.append(d);
                order.append({true, child});
            } else {
                others.append(child);
                order.append({false, child});
            }
        }
        // Read once per build: the tap callback keeps this value, so enabling or disabling the
        // drawer takes effect after the next build.
        const bool selectable = !c.disabled();
        const QList<LayoutItem *> tiles = m_row.update(destinations, look, Axis::Vertical, [this, selectable](int i) {
            if (selectable)
                nav::select(*control(), i);
        });
        // Non-destination children are reconciled as one list under "controls", so the widgets
        // come back in the same order as "others".
        const QList<ControlWidget *> widgets = reconcile("controls", others);
        const QMarginsF tilePadding = ui::insets(c.get("tile_padding"), QMarginsF(12, 0, 12, 0));
        QList<LayoutItem *> kids;
        int di = 0, oi = 0;
        // Merges the two lists back into declaration order, taking the next tile or the next
        // widget for each entry. After the post-increment, di - 1 is this destination's index,
        // which selects its pad box. The oi check skips entries when fewer widgets come back than
        // were asked for.
        for (const auto &[isDestination, child] : order) {
            if (isDestination) {
                LayoutItem *tile = tiles.value(di++);
                // The tile's parent data is cleared before the tile moves into its pad box.
                tile->parentData = {};
                kids.append(padded(tile, di - 1, tilePadding));
            } else if (oi < widgets.size()) {
                kids.append(widgets[oi++]);
            }
        }
        FlexLayout::Params p;
        p.direction = Axis::Vertical;
        p.crossAlignment = CrossAxisAlignment::Stretch;
        p.rtl = widget()->isRtl();
        m_column->setParams(p);
        m_column->setLayoutChildren(kids);
        m_item->setPadding(QMarginsF(0, 12, 0, 12));
        m_look->setProperty("color", ui::color(c.get("bgcolor"), &s).value_or(ct.get<QColor>("bgcolor").value_or(s.surfaceContainerLow)));
        m_look->setProperty("elevation", ui::number(c.get("elevation")).value_or(ct.get<double>("elevation").value_or(0)));
        m_look->setProperty("shadowColor", ui::color(c.get("shadow_color"), &s).value_or(ct.get<QColor>("shadow_color").value_or(s.shadow)));
        m_look->setProperty("shadowAround", true);
        m_look->setProperty("cornerRadius", 16);
        m_look->setProperty("borderColor", QColor(Qt::transparent));
        m_item->setMinSize({kDrawerWidth, 0});
    }

private:
    // A tile inside the drawer's side padding ("tile_padding").
    LayoutItem *padded(LayoutItem *tile, int i, const QMarginsF &padding)
    {
        // Pad boxes are kept per destination index and reused across builds; the list only grows,
        // and each box is parented to the column.
        while (m_pads.size() <= i) {
            auto *box = new BoxLayout;
            box->setParent(m_column);
            m_pads.append(box);
        }
        BoxLayout *box = m_pads[i];
        box->setPadding(padding);
        box->setChild(tile);
        return box;
    }

    // Built in the initializer list from m_item, before the constructor body adds the surface and
    // the column.
    nav::DestinationRow m_row;
    QQuickItem *m_look;
    FlexLayout *m_column;
    QList<BoxLayout *> m_pads;
};

} // namespace

// Registered for "NavigationDrawer" by the navigation family.
std::unique_ptr<ControlView> createNavigationDrawerControl(ControlWidget *widget)
{
    return std::make_unique<NavigationDrawerControl>(widget);
}
