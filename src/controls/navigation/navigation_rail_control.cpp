// NavigationRail: the Material 3 side rail. Destinations in a column (icon in an indicator with
// the label under it as "label_type" says, or beside it when "extended"), "leading" above and
// "trailing" below them, the group placed by "group_alignment". Where the height offered is
// unbounded it needs a "height".

#include "controls/navigation/nav_support.h"
#include "controls/navigation/navigation_controls.h"
#include "controls/page/page_frame.h"
#include "framework/control_widget.h"
#include "framework/error_control.h"
#include "framework/render_context.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/theme.h"

namespace {

// Leading, the destination group and trailing down the rail; the group sits at the fraction
// of the free room that the alignment names (-1 top, 0 centre, 1 bottom).
class RailLayout : public LayoutItem {
public:
    // Either may be null; both are set again on every build from "leading" and "trailing".
    LayoutItem *leading = nullptr, *trailing = nullptr;
    QList<LayoutItem *> group;
    // These defaults (width 80, alignment -1 for top) apply until build() assigns the values
    // derived from the control and theme.
    qreal width = 80, alignment = -1;

protected:
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        // With an unbounded height the minimum height is used, so the rail takes exactly the
        // height it is offered.
        const qreal h = c.hasBoundedHeight() ? c.maxHeight : c.minHeight;
        const qreal w = c.constrainWidth(width);
        // Each destination tile is given exactly the rail width and an unbounded height.
        const LayoutConstraints item{w, w, 0, LayoutConstraints::kInfinity};
        qreal top = 8;
        if (leading) {
            const QSizeF s = leading->layout({0, w, 0, h});
            leading->setPosition({(w - s.width()) / 2, top});
            top += s.height() + 8;
        }
        qreal groupH = 0;
        // Each tile adds its height plus 4 of spacing, so three 56-high tiles give a groupH of
        // 180.
        for (LayoutItem *d : group)
            groupH += d->layout(item).height() + 4;
        qreal bottom = h;
        if (trailing) {
            const QSizeF s = trailing->layout({0, w, 0, h});
            // "bottom" only limits the free room for the group; trailing is not pinned to the
            // bottom edge.
            bottom = h - s.height() - 8;
            // This position is provisional: it is overwritten below once the group has been
            // placed.
            trailing->setPosition({(w - s.width()) / 2, top + groupH + 8});
        }
        // For example, with h = 600, no leading (top 8), groupH 180 and no trailing, the free room
        // is 412. Alignment -1 then gives y = 8, 0 gives 214, and 1 gives 420. The max keeps an
        // overflowing group from moving above top.
        qreal y = top + std::max<qreal>(0, bottom - top - groupH) * (alignment + 1) / 2;
        for (LayoutItem *d : group) {
            d->setPosition({0, y});
            y += d->height() + 4;
        }
        if (trailing)
            trailing->setPosition({(w - trailing->width()) / 2, y + 4});
        return {w, h};
    }
};

// Nesting: m_guard, a HeightGuardLayout named "NavigationRail", holds m_box, whose background is
// the "BarSurface" visual. m_box holds m_rail, which receives leading, the destination tiles and
// trailing.
class NavigationRailControl : public ControlView {
public:
    explicit NavigationRailControl(ControlWidget *widget)
        : ControlView(widget), m_guard(new HeightGuardLayout(context(), QStringLiteral("NavigationRail"))),
          m_row(std::make_unique<nav::DestinationRow>(this, m_guard, [this](const QByteArray &slot, const ControlPtr &child) {
              return reconcile(slot, child ? QList<ControlPtr>{child} : QList<ControlPtr>{}).value(0);
          }))
    {
        adoptItem(m_guard);
        m_box = new BoxLayout;
        m_box->setParent(m_guard);
        m_look = context()->createVisual(QStringLiteral("BarSurface"), m_box, {});
        m_box->setBackground(m_look);
        m_rail = new RailLayout;
        m_rail->setParent(m_box);
        m_box->setChild(m_rail);
        m_guard->setChild(m_box);
    }
    // Runs top-down: it detaches each child, empties the rail's list so it holds no tile pointers,
    // destroys the row and its tiles, deletes the error placeholders, then frees the layouts from
    // inner to outer.
    ~NavigationRailControl() override
    {
        m_guard->setChild(nullptr);
        m_box->setChild(nullptr);
        m_rail->setLayoutChildren({});
        m_row.reset();
        qDeleteAll(m_errors);
        delete m_rail;
        delete m_box;
        delete m_guard;
    }
    LayoutItem *item() const override { return m_guard; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("NavigationRail build: %1").arg(c.id()));
        const UiTheme &t = theme();
        const ColorScheme &s = t.scheme;
        const ComponentTheme ct = t.material.component("navigation_rail_theme");
        const bool extended = c.getBool("extended");
        // Defaults to "all" when absent; lower-casing makes the comparison case-insensitive.
        const QString labelType = c.has("label_type") ? c.getString("label_type").toLower() : QStringLiteral("all");
        const Value selectedValue = c.get("selected_index");
        // Any non-integer or missing value becomes -1, so no destination is selected.
        const int selected = selectedValue.isInt() ? int(selectedValue.toInt()) : -1;

        nav::DestinationLook look;
        look.direction = extended ? Axis::Horizontal : Axis::Vertical;
        look.indicator = c.getBool("use_indicator", ct.get<bool>("use_indicator").value_or(true));
        look.indicatorSize = {56, 32};
        look.indicatorColor = ui::color(c.get("indicator_color"), &s).value_or(ct.get<QColor>("indicator_color").value_or(s.secondaryContainer));
        look.indicatorRadius = nav::indicatorRadius(c.get("indicator_shape"), &s, ct.get<OutlinedBorder>("indicator_shape"),
                                                    look.indicatorSize.height(), look.indicatorRadius);
        look.indicatorMs = 300;
        look.selectedIconColor = s.onSecondaryContainer;
        look.iconColor = s.onSurfaceVariant;
        look.selectedLabelColor = getTextStyle(c, "selected_label_text_style", &s).value_or(TextStyle{}).color.value_or(s.onSurface);
        look.labelColor = getTextStyle(c, "unselected_label_text_style", &s).value_or(TextStyle{}).color.value_or(s.onSurfaceVariant);
        look.overlayColor = s.onSurface;
        look.padding = extended ? QMarginsF(12, 4, 16, 4) : QMarginsF(0, 4, 0, 4);
        look.tileRadius = 16;

        QList<nav::Destination> destinations;
        QList<ControlPtr> kids = c.children("destinations");
        QList<int> missingLabels;
        for (int i = 0; i < kids.size(); ++i) {
            nav::Destination dest = nav::destinationOf(kids[i], c, i == selected);
            // A destination lacks a label when its label text is empty and it has no label
            // control.
            if (dest.label.isEmpty() && !dest.labelControl)
                missingLabels.append(i);
            // When extended, every label shows. Otherwise "all" shows every label, "selected"
            // shows only the selected one, and any other value shows none.
            dest.showLabel = !extended ? (labelType == QLatin1String("all") || (labelType == QLatin1String("selected") && dest.selected))
                                       : true;
            destinations.append(dest);
        }
        // The selection callback is always installed; disabled tiles take no selection.
        QList<LayoutItem *> tiles = m_row->update(destinations, look, Axis::Vertical, [this](int i) {
            nav::select(*control(), i);
        });
        // The tile at each unlabelled index is replaced by an ErrorControl, cached by index and
        // reused across builds. For missing index 2 with an empty cache, m_errors becomes [null,
        // null, error]; the cache never shrinks.
        for (int i : missingLabels) {
            while (m_errors.size() <= i)
                m_errors.append(nullptr);
            if (!m_errors[i]) {
                m_errors[i] = new ErrorControl(context(), QStringLiteral("label (string or visible Control) must be provided"));
                m_errors[i]->setParent(m_rail);
            }
            tiles[i] = m_errors[i];
        }
        m_rail->leading = buildWidget("leading");
        m_rail->trailing = buildWidget("trailing");
        m_rail->group = tiles;
        // A value on the control takes precedence over the theme; the defaults are 256 when
        // extended and 80 otherwise.
        m_rail->width = extended ? ui::number(c.get("min_extended_width")).value_or(ct.get<double>("min_extended_width").value_or(256))
                                 : ui::number(c.get("min_width")).value_or(ct.get<double>("min_width").value_or(80));
        m_rail->alignment = ui::number(c.get("group_alignment")).value_or(ct.get<double>("group_alignment").value_or(-1));
        QList<LayoutItem *> all{m_rail->leading};
        all += tiles;
        all.append(m_rail->trailing);
        m_rail->setLayoutChildren(all);
        // leading, trailing, group, width and alignment are plain fields, so assigning them does
        // not by itself schedule a layout.
        m_rail->markNeedsLayout();
        m_look->setProperty("color", ui::color(c.get("bgcolor"), &s).value_or(ct.get<QColor>("bgcolor").value_or(s.surface)));
        m_look->setProperty("elevation", ui::number(c.get("elevation")).value_or(0));
        m_look->setProperty("borderColor", QColor(Qt::transparent));
    }

private:
    HeightGuardLayout *m_guard;
    std::unique_ptr<nav::DestinationRow> m_row; // its tiles are items of the guard
    BoxLayout *m_box;
    QQuickItem *m_look;
    RailLayout *m_rail;
    QList<ErrorControl *> m_errors;
};

} // namespace

// Registered for "NavigationRail" by the navigation family.
std::unique_ptr<ControlView> createNavigationRailControl(ControlWidget *widget)
{
    return std::make_unique<NavigationRailControl>(widget);
}
