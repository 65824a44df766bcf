// The icon buttons: standard, filled, filled tonal and outlined, each also as a toggle button
// ("selected" set) with its own icon while selected.

#include "controls/buttons/button_support.h"
#include "controls/buttons/buttons_controls.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/button_style.h"
#include "props/geometry.h"
#include "props/icons.h"
#include "props/mouse_cursor.h"

#include <QCursor>

using toggles::stateLayers;
using toggles::withAlpha;

namespace {

enum class Kind { Standard, Filled, Tonal, Outlined };

// Any other type, the base IconButton included, is Standard.
Kind kindFor(const QString &type)
{
    if (type == QLatin1String("FilledIconButton"))
        return Kind::Filled;
    if (type == QLatin1String("FilledTonalIconButton"))
        return Kind::Tonal;
    if (type == QLatin1String("OutlinedIconButton"))
        return Kind::Outlined;
    return Kind::Standard;
}

class IconButtonControl : public ControlView {
public:
    explicit IconButtonControl(ControlWidget *widget)
        : ControlView(widget),
          m_surface(buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &d) {
              // Every input goes through the shared handler, including hover and long press when
              // the surface reports them.
              buttons::reportButtonInput(*control(), n, d);
          })),
          m_focus(QStringLiteral("IconButton"), m_surface.look)
    {
        m_focus.attach(control());
        if (control()->getBool("autofocus"))
            QMetaObject::invokeMethod(m_surface.look, "forceActiveFocus", Qt::QueuedConnection);
    }
    ~IconButtonControl() override { delete m_surface.box; }
    LayoutItem *item() const override { return m_surface.box; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("IconButton build: %1").arg(c.id()));
        m_focus.attach(control());
        const ColorScheme &s = theme().scheme;
        const Kind kind = kindFor(c.type());
        // selected has three states: unset gives a plain button, while false or true makes it a
        // toggle.
        const std::optional<bool> selected = c.getOptionalBool("selected");
        const bool on = selected.value_or(false);
        const bool disabled = c.disabled();

        // Material 3 colors of the kind; a toggle button differs while not selected.
        QColor bg = Qt::transparent, fg = s.onSurfaceVariant, outline = Qt::transparent;
        switch (kind) {
        case Kind::Standard:
            fg = on ? s.primary : s.onSurfaceVariant;
            break;
        case Kind::Filled:
            // Filled and tonal buttons change only when selected is set and false; unset and true
            // both show the full fill. Example: FilledIconButton with selected false draws
            // surfaceContainerHighest with a primary icon.
            bg = selected && !on ? s.surfaceContainerHighest : s.primary;
            fg = selected && !on ? s.primary : s.onPrimary;
            break;
        case Kind::Tonal:
            bg = selected && !on ? s.surfaceContainerHighest : s.secondaryContainer;
            fg = selected && !on ? s.onSurfaceVariant : s.onSecondaryContainer;
            break;
        case Kind::Outlined:
            // A selected outlined button drops its outline and fills with the inverse surface.
            bg = on ? s.inverseSurface : QColor(Qt::transparent);
            fg = on ? s.onInverseSurface : s.onSurfaceVariant;
            outline = on ? QColor(Qt::transparent) : s.outline;
            break;
        }
        // Radius -1 is the default, and only a rounded-rectangle style shape replaces it.
        qreal radius = -1;
        QMarginsF padding(8, 8, 8, 8);
        // The style only from the internal configuration; what it gives applies to the default state.
        ButtonStyleDefaults defaults;
        defaults.foregroundColor = fg;
        defaults.backgroundColor = bg;
        // The style comes from the control's internals, not from its ordinary properties, and it
        // resolves against the kind colors above.
        const Value styleValue = c.internals()["style"];
        const auto style = styleValue.isNil() ? std::nullopt : parseButtonStyle(styleValue, &s, defaults);
        WidgetStates states;
        if (on)
            states |= WidgetState::Selected;
        if (disabled)
            states |= WidgetState::Disabled;
        QVariantList layers;
        if (style) {
            fg = style->foregroundColor ? style->foregroundColor->resolve(states, fg) : fg;
            bg = style->backgroundColor ? style->backgroundColor->resolve(states, bg) : bg;
            if (style->side) {
                // A style side only sets the outline color; the outline width is decided later
                // from that color's alpha.
                const BorderSide side = style->side->resolve(states, BorderSide::none());
                outline = side.isNone() ? QColor(Qt::transparent) : side.color;
            }
            if (style->padding)
                padding = style->padding->resolve(states, padding);
            if (style->shape) {
                const OutlinedBorder shape = style->shape->resolve(states, OutlinedBorder::ofKind(ShapeKind::Stadium));
                if (shape.kind == ShapeKind::RoundedRectangle)
                    radius = shape.radius.topLeft;
            }
            if (style->overlayColor)
                layers = toggles::stateColors(style->overlayColor, states, stateLayers(fg, fg));
        }
        // Without a style overlay, the layers derive from the final fg.
        if (layers.isEmpty())
            layers = stateLayers(fg, fg);
        if (const auto hover = ui::color(c.get("hover_color"), &s))
            layers[1] = *hover;
        if (const auto focus = ui::color(c.get("focus_color"), &s))
            layers[2] = *focus;
        // highlight_color wins over splash_color for the pressed layer; an invalid QColor means
        // neither was set.
        if (const auto pressed = ui::color(c.get("highlight_color"), &s).value_or(
                ui::color(c.get("splash_color"), &s).value_or(QColor())); pressed.isValid())
            layers[3] = pressed;
        if (disabled) {
            fg = ui::color(c.get("disabled_color"), &s).value_or(withAlpha(s.onSurface, 0.38));
            // Disabled colors replace only a visible fill or outline, so a transparent standard
            // button stays transparent.
            if (bg.alpha() > 0)
                bg = withAlpha(s.onSurface, 0.12);
            if (outline.alpha() > 0)
                outline = withAlpha(s.onSurface, 0.12);
        }

        // The icon: "selected_icon" while selected, else "icon", else a visible "content".
        const qreal size = c.getDouble("icon_size", 24);
        // selected_icon is used only while selected and set; the slot not in use is reconciled
        // with an empty list.
        const bool useSelected = on && c.has("selected_icon");
        const QColor iconColor = ui::color(c.get(useSelected ? "selected_icon_color" : "icon_color"), &s).value_or(fg);
        // While disabled, the icon takes fg and ignores any icon color.
        LayoutItem *icon = buildIconOrWidget(useSelected ? "selected_icon" : "icon", disabled ? fg : iconColor, size);
        reconcile(useSelected ? "icon" : "selected_icon", {});
        // Without an icon, a content widget is used; if there is neither, the build fails.
        if (!icon)
            icon = buildWidget("content");
        if (!icon)
            throw VornError(QStringLiteral("IconButton must have either icon or a visible content specified."));

        // The outline is 1 pixel wide when its color is visible and 0 otherwise; the surface is
        // checkable only when selected is set.
        m_surface.set({{"containerColor", bg},
                       {"outlineColor", outline},
                       {"outlineWidth", outline.alpha() > 0 ? 1.0 : 0.0},
                       {"radius", radius},
                       {"overlayColors", layers},
                       {"focusColor", s.secondary},
                       {"on", on},
                       {"checkable", selected.has_value()},
                       {"enabled", !disabled},
                       {"hoverReports", c.get("on_hover").toBool()},
                       {"longPressReports", c.get("on_long_press").toBool()}});
        if (const auto cursor = getMouseCursor(c))
            m_surface.look->setCursor(*cursor);
        else
            m_surface.look->unsetCursor();
        m_surface.box->setPadding(ui::insets(c.get("padding"), padding));
        m_surface.box->setAlignment(ui::alignment(c.get("alignment")));
        QSizeF minSize(40, 40);
        // size_constraints replace the 40 by 40 minimum with their minimum width and height.
        if (const auto constraints = parseBoxConstraints(c.get("size_constraints")))
            minSize = QSizeF(constraints->minWidth, constraints->minHeight);
        m_surface.box->setMinSize(minSize);
        m_surface.box->setChild(icon);
        const Value tooltip = c.get("tooltip");
        // A toggle button is announced as a check box with its state; the name is a string
        // tooltip, else the icon's name.
        accessibility::describe(m_surface.look,
                                {.role = selected ? QAccessible::CheckBox : QAccessible::Button,
                                 .name = tooltip.isString() ? tooltip.toString() : iconName(c),
                                 .checkState = selected ? std::optional(on ? Qt::Checked : Qt::Unchecked) : std::nullopt});
    }

private:
    // Names the button after its icon only when "icon" is an int that parses to a glyph, with
    // underscores turned into spaces; otherwise the name is empty.
    static QString iconName(const Control &c)
    {
        const auto glyph = c.get("icon").isInt() ? parseIconData(c.get("icon")) : std::nullopt;
        return glyph ? QString::fromLatin1(glyph->name).replace(u'_', u' ') : QString();
    }

    buttons::Surface m_surface;
    FocusMethod m_focus;
};

} // namespace

std::unique_ptr<ControlView> createIconButtonControl(ControlWidget *widget)
{
    return std::make_unique<IconButtonControl>(widget);
}
