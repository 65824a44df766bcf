// The floating action button: regular (56), small ("mini", 40) or extended (icon and label).

#include "controls/buttons/button_support.h"
#include "controls/buttons/buttons_controls.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/mouse_cursor.h"

#include <QCursor>

namespace {

class FloatingActionButtonControl : public ControlView {
public:
    // Only clicks are forwarded; hover, long press, focus and blur from the surface are dropped.
    explicit FloatingActionButtonControl(ControlWidget *widget)
        : ControlView(widget),
          m_surface(buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &d) {
              // No focus node of its own to report: only the press goes out.
              if (n == QLatin1String("click"))
                  buttons::reportButtonInput(*control(), n, d);
          }))
    {
        m_row = new FlexLayout;
        m_row->setParent(widget);
        // The queued call applies focus after construction has returned.
        if (control()->getBool("autofocus"))
            QMetaObject::invokeMethod(m_surface.look, "forceActiveFocus", Qt::QueuedConnection);
    }
    ~FloatingActionButtonControl() override
    {
        delete m_surface.box;
        delete m_row;
    }
    LayoutItem *item() const override { return m_surface.box; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("FloatingActionButton build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        const QColor bg = ui::color(c.get("bgcolor"), &s).value_or(s.primaryContainer);
        const QColor fg = ui::color(c.get("foreground_color"), &s).value_or(s.onPrimaryContainer);
        const TextStyle labelStyle = buttons::labelStyle(14, 500, fg);
        LayoutItem *icon = buildIconOrWidget("icon", fg, 24);
        LayoutItem *label = buildTextOrWidget("content", &labelStyle);
        if (!icon && !label)
            throw VornError(QStringLiteral(
                "FloatingActionButton has nothing to display. Provide at minimum one of these: icon, content"));
        // The button is extended when it has both an icon and a label, and mini applies only when
        // it is not extended. Example: mini with an icon alone gives a 40-pixel square with radius
        // 12.
        const bool extended = icon && label;
        const bool mini = !extended && c.getBool("mini");
        const qreal side = mini ? 40 : 56;

        qreal radius = mini ? 12 : 16;
        QColor outline = Qt::transparent;
        qreal outlineWidth = 0;
        // Circle and stadium shapes send radius -1; the outline comes only from the shape's side,
        // so without a shape there is none.
        if (const auto shape = parseShape(c.get("shape"), &s)) {
            radius = shape->kind == ShapeKind::Circle || shape->kind == ShapeKind::Stadium ? -1 : shape->radius.topLeft;
            if (!shape->side.isNone()) {
                outline = shape->side.color;
                outlineWidth = shape->side.width;
            }
        }
        // The layers at 1, 2 and 3 are the ones replaced by hover_color, focus_color and
        // splash_color.
        QVariantList layers = toggles::stateLayers(fg, fg);
        if (const auto hover = ui::color(c.get("hover_color"), &s))
            layers[1] = *hover;
        if (const auto focus = ui::color(c.get("focus_color"), &s))
            layers[2] = *focus;
        if (const auto splash = ui::color(c.get("splash_color"), &s))
            layers[3] = *splash;
        // While disabled, disabled_elevation is read instead of elevation; both default to 6.
        const qreal elevation = disabled ? c.getDouble("disabled_elevation", 6) : c.getDouble("elevation", 6);

        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.spacing = 8;
        p.rtl = widget()->isRtl();
        m_row->setParams(p);
        QList<LayoutItem *> kids;
        if (icon)
            kids.append(icon);
        if (label)
            kids.append(label);
        m_row->setLayoutChildren(kids);
        m_surface.box->setChild(m_row);
        // Padding is 16 left and 20 right when extended, 16 on both sides for a label alone, and
        // none for an icon alone.
        m_surface.box->setPadding(extended ? QMarginsF(16, 0, 20, 0) : (label ? QMarginsF(16, 0, 16, 0) : QMarginsF()));
        // The minimum size is a square of the computed side, 40 or 56.
        m_surface.box->setMinSize({side, side});
        m_surface.set({{"containerColor", bg},
                       {"radius", radius},
                       {"outlineColor", outline},
                       {"outlineWidth", outlineWidth},
                       {"overlayColors", layers},
                       {"elevation", elevation},
                       {"shadowColor", s.shadow.isValid() ? s.shadow : QColor(Qt::black)},
                       {"focusColor", s.secondary},
                       {"enabled", !disabled}});
        if (const auto cursor = getMouseCursor(c))
            m_surface.look->setCursor(*cursor);
        else
            m_surface.look->unsetCursor();
        // The accessible name prefers a string content, then a string tooltip, else empty.
        const Value tooltip = c.get("tooltip");
        accessibility::describe(m_surface.look,
                                {.role = QAccessible::Button,
                                 .name = c.get("content").isString() ? c.getString("content")
                                        : tooltip.isString()         ? tooltip.toString()
                                                                     : QString()});
    }

private:
    buttons::Surface m_surface;
    FlexLayout *m_row;
};

} // namespace

std::unique_ptr<ControlView> createFloatingActionButtonControl(ControlWidget *widget)
{
    return std::make_unique<FloatingActionButtonControl>(widget);
}
