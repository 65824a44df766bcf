// NavigationBar (Material 3: destinations with an indicator pill and labels as "label_behavior"
// says; drawn as the iOS-style tab bar when adaptive on an iOS or macOS page),
// CupertinoNavigationBar (the iOS-style tab bar) and NavigationBarDestination (its child; alone
// it shows its icon and label).

#include "controls/navigation/nav_support.h"
#include "controls/navigation/navigation_controls.h"
#include "controls/page/page_support.h"
#include "framework/adaptive.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/theme.h"
#include "props/time.h"

namespace {

// One destination per "destinations" child; only the child at the selected index is selected, so
// an out-of-range index selects none. A label shows when labels always show, or when only the
// selected one does and this is it. Tooltips are kept for enabled destinations only.
QList<nav::Destination> barDestinations(const Control &bar, int selected, bool labelsAlways, bool labelsSelected)
{
    QList<nav::Destination> out;
    const QList<ControlPtr> kids = bar.children("destinations");
    for (int i = 0; i < kids.size(); ++i) {
        nav::Destination dest = nav::destinationOf(kids[i], bar, i == selected);
        dest.showLabel = labelsAlways || (labelsSelected && dest.selected);
        dest.tooltip = dest.enabled ? kids[i]->getString("tooltip") : QString();
        out.append(dest);
    }
    return out;
}

// One view serves both bar types; m_cupertinoType forces the iOS-style bar, otherwise an adaptive
// page may choose it.
class NavigationBarControl : public ItemControlView<nav::BarBox> {
public:
    // Each destination slot is reconciled to at most one child widget. A null child empties the
    // slot, and value(0) then gives nullptr.
    NavigationBarControl(ControlWidget *widget, bool cupertinoType)
        : ItemControlView(widget), m_cupertinoType(cupertinoType),
          m_row(this, m_item, [this](const QByteArray &slot, const ControlPtr &child) {
              return reconcile(slot, child ? QList<ControlPtr>{child} : QList<ControlPtr>{}).value(0);
          })
    {
        m_look = context()->createVisual(QStringLiteral("BarSurface"), m_item, {});
        m_item->setBackground(m_look);
        m_flex = new FlexLayout;
        m_flex->setParent(m_item);
        m_item->setChild(m_flex);
    }
    // The flex is detached from the box before it is deleted, so the box never holds a dangling
    // child.
    ~NavigationBarControl() override
    {
        m_item->setChild(nullptr);
        delete m_flex;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(c.type()).arg(c.id()));
        const ControlPtr page = enclosingPage(control());
        const bool cupertino = m_cupertinoType || (page && prefersCupertino(c, page->getString("platform")));
        const UiTheme &t = theme();
        const ColorScheme &s = t.scheme;
        // Defaults to 0, so the first destination is selected unless told otherwise.
        m_selected = int(c.getInt("selected_index", 0));
        nav::DestinationLook look;
        QList<nav::Destination> destinations;
        qreal height;
        if (cupertino) {
            const CupertinoTheme &ios = t.material.cupertino;
            // Active color chain: active_color, then indicator_color, then the Cupertino theme
            // primary if valid, then the scheme primary.
            const QColor active = ui::color(c.get("active_color"), &s)
                                      .value_or(ui::color(c.get("indicator_color"), &s)
                                                    .value_or(ios.primaryColor.isValid() ? ios.primaryColor : s.primary));
            const QColor inactive = ui::color(c.get("inactive_color"), &s)
                                        .value_or(t.brightness == Brightness::Dark ? QColor(0xFF757575) : QColor(0xFF999999));
            // No pill. The indicator size equals the icon size, so the pill box shrinks to fit the
            // icon.
            look.indicator = false;
            look.iconSize = ui::number(c.get("icon_size")).value_or(30);
            look.indicatorSize = {look.iconSize, look.iconSize};
            look.selectedIconColor = look.selectedLabelColor = active;
            look.iconColor = look.labelColor = inactive;
            look.labelSize = 10;
            look.spacing = 0;
            look.padding = QMarginsF(0, 2, 0, 2);
            look.overlayColor = Qt::transparent;
            look.tileRadius = 8;
            // Both label flags are true, so every label always shows; the bar height is a fixed
            // 50.
            destinations = barDestinations(c, m_selected, true, true);
            height = 50;
            m_look->setProperty("color", ui::color(c.get("bgcolor"), &s).value_or(ios.barBackgroundColor.isValid() ? ios.barBackgroundColor : s.surface));
            m_look->setProperty("elevation", 0);
            // The border goes on top, the side facing the page above a tab bar.
            nav::applyBarBorder(m_look, c.get("border"), &s, t.brightness == Brightness::Dark, true);
        } else {
            const ComponentTheme ct = t.material.component("navigation_bar_theme");
            // The behavior comes from the control's lowercased string, else the theme enum's index
            // as a digit, else "alwaysshow"; both names and the indices "1" and "2" are matched
            // below.
            const QString behavior = c.has("label_behavior") ? c.getString("label_behavior").toLower()
                                     : ct.get<ThemeEnum>("label_behavior") ? QString::number(ct.get<ThemeEnum>("label_behavior")->index)
                                                                          : QStringLiteral("alwaysshow");
            const bool hide = behavior == QLatin1String("alwayshide") || behavior == QLatin1String("1");
            const bool onlySelected = behavior == QLatin1String("onlyshowselected") || behavior == QLatin1String("2");
            look.indicatorColor = ui::color(c.get("indicator_color"), &s).value_or(ct.get<QColor>("indicator_color").value_or(s.secondaryContainer));
            look.selectedIconColor = s.onSecondaryContainer;
            look.iconColor = s.onSurfaceVariant;
            look.selectedLabelColor = s.onSurface;
            look.labelColor = s.onSurfaceVariant;
            look.overlayColor = ui::color(c.get("overlay_color"), &s).value_or(s.onSurface);
            look.padding = QMarginsF(0, 12, 0, 16);
            look.labelPadding = ui::insets(c.get("label_padding"), ct.get<QMarginsF>("label_padding").value_or(QMarginsF()));
            // Defaults to 300 ms and is clamped to 0–10000 ms; 0 turns the growth animation off.
            look.indicatorMs = int(std::clamp<qint64>(
                parseDuration(c.get("animation_duration"), Duration::fromMilliseconds(300)).milliseconds(), 0, 10000));
            // Uses the default indicator height of 32, so a stadium shape gives a radius of 16.
            look.indicatorRadius = nav::indicatorRadius(c.get("indicator_shape"), &s, ct.get<OutlinedBorder>("indicator_shape"),
                                                        look.indicatorSize.height(), look.indicatorRadius);
            look.tileRadius = 16;
            // alwayshide gives (false, false), onlyshowselected gives (false, true), and anything
            // else gives (true, true).
            destinations = barDestinations(c, m_selected, !hide && !onlySelected, !hide);
            height = ui::number(c.get("height")).value_or(ct.get<double>("height").value_or(80));
            m_look->setProperty("color", ui::color(c.get("bgcolor"), &s).value_or(ct.get<QColor>("bgcolor").value_or(s.surfaceContainer)));
            m_look->setProperty("elevation", ui::number(c.get("elevation")).value_or(ct.get<double>("elevation").value_or(3)));
            m_look->setProperty("shadowColor", ui::color(c.get("shadow_color"), &s).value_or(s.shadow));
            m_look->setProperty("borderColor", QColor(Qt::transparent));
            m_look->setProperty("borderWidth", 0.5);
        }
        m_look->setProperty("shadowAbove", true);
        // Captured at build time; a disabled bar ignores selection until it is rebuilt.
        const bool selectable = !c.disabled();
        QList<LayoutItem *> tiles = m_row.update(destinations, look, Axis::Horizontal, [this, selectable](int i) {
            if (selectable)
                nav::select(*control(), i);
        });
        // Every tile gets flex 1, so the tiles share the bar width equally.
        for (LayoutItem *tile : tiles)
            tile->parentData.flex = 1;
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Stretch;
        p.rtl = widget()->isRtl();
        // Material bars space tiles 8 apart inside 8 of side padding; Cupertino bars use neither.
        p.spacing = cupertino ? 0 : 8;
        m_flex->setParams(p);
        m_flex->setLayoutChildren(tiles);
        m_item->setFixedHeight(height);
        m_item->setPadding(cupertino ? QMarginsF() : QMarginsF(8, 0, 8, 0));
    }

    QList<QByteArray> ownProperties() const override { return {"height"}; }

private:
    bool m_cupertinoType;
    nav::DestinationRow m_row;
    QQuickItem *m_look;
    FlexLayout *m_flex;
    int m_selected = 0;
};

// A destination outside a bar: its icon over its label.
class NavigationBarDestinationControl : public ItemControlView<BoxLayout> {
public:
    // A single tile whose onSelect is empty, so clicks find no handler and do nothing.
    explicit NavigationBarDestinationControl(ControlWidget *widget)
        : ItemControlView(widget), m_row(this, m_item, [this](const QByteArray &slot, const ControlPtr &child) {
              return reconcile(slot, child ? QList<ControlPtr>{child} : QList<ControlPtr>{}).value(0);
          })
    {
    }
    Decorations decorations() const override { return Decorations::Base; }
    void build() override
    {
        const Control &c = *control();
        const ColorScheme &s = theme().scheme;
        nav::DestinationLook look;
        // Selected and unselected colors match, and the destination is never selected anyway.
        look.iconColor = look.selectedIconColor = s.onSurfaceVariant;
        look.labelColor = look.selectedLabelColor = s.onSurfaceVariant;
        look.overlayColor = s.onSurface;
        nav::Destination d;
        d.icon = c.get("icon");
        d.label = c.getString("label");
        d.enabled = !c.disabled();
        // update returns one tile, which becomes the box's only child.
        m_item->setChild(m_row.update({d}, look, Axis::Horizontal, {}).value(0));
    }

private:
    nav::DestinationRow m_row;
};

} // namespace

std::unique_ptr<ControlView> createNavigationBarControl(ControlWidget *widget)
{
    // Material bar; it may still draw as a Cupertino bar on an adaptive page.
    return std::make_unique<NavigationBarControl>(widget, false);
}

std::unique_ptr<ControlView> createCupertinoNavigationBarControl(ControlWidget *widget)
{
    // Always drawn as the iOS-style tab bar.
    return std::make_unique<NavigationBarControl>(widget, true);
}

std::unique_ptr<ControlView> createNavigationBarDestinationControl(ControlWidget *widget)
{
    return std::make_unique<NavigationBarDestinationControl>(widget);
}
