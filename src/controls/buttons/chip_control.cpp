// The chip: an assist chip (on_click), a filter chip (on_select, with a check mark while
// selected), an input chip (on_delete, with a delete icon), or a plain one; an optional avatar.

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
#include "props/icons.h"
#include "props/mouse_cursor.h"

#include <QCursor>

using toggles::withAlpha;

namespace {

// Draws a chip as a row (check mark or leading widget, label, optional delete box) inside a
// pressable surface; a second surface wraps the delete icon and only ever triggers "delete".
class ChipControl : public ControlView {
public:
    explicit ChipControl(ControlWidget *widget)
        : ControlView(widget),
          m_surface(buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &) { onInput(n); })),
          m_delete(buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &) {
              // The delete surface ignores every input but a click, and ignores clicks while the
              // chip is disabled.
              if (n == QLatin1String("click") && !control()->disabled())
                  control()->triggerEvent(QStringLiteral("delete"));
          }))
    {
        m_row = new FlexLayout;
        m_row->setParent(widget);
        // Both glyph leaves are made once here; build only recolors and shows or hides them.
        const IconGlyph check = toggles::markGlyph(false, "check");
        const IconGlyph close = toggles::markGlyph(false, "close");
        m_check = glyphLeaf(check);
        m_deleteGlyph = glyphLeaf(close);
        m_delete.box->setChild(m_deleteGlyph);
        // The queued call runs from the event loop, after construction has returned.
        if (control()->getBool("autofocus"))
            QMetaObject::invokeMethod(m_surface.look, "forceActiveFocus", Qt::QueuedConnection);
    }
    ~ChipControl() override
    {
        delete m_surface.box;
        delete m_delete.box;
        delete m_row;
        delete m_check;
    }
    LayoutItem *item() const override { return m_surface.box; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Chip build: %1").arg(c.id()));
        // Each event flag counts only when its value equals true.
        const bool clickable = c.get("on_click") == Value(true);
        const bool selectable = c.get("on_select") == Value(true);
        const bool deletable = c.get("on_delete") == Value(true);
        // A chip is either an assist chip or a filter chip; having both fails the build.
        if (clickable && selectable)
            throw VornError(QStringLiteral("Chip cannot have both on_select and on_click events specified"));
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        const bool raw = c.getBool("selected");
        // m_selected holds the live state that clicks toggle; it is reset from "selected" only on
        // the first build or when that property changes, so a rebuild for any other reason keeps
        // the local state.
        if (!m_seen || raw != *m_seen)
            m_selected = m_seen.emplace(raw);
        const bool on = m_selected;

        WidgetStates states;
        if (on)
            states |= WidgetState::Selected;
        if (disabled)
            states |= WidgetState::Disabled;
        QColor bg = on ? ui::color(c.get("selected_color"), &s).value_or(s.secondaryContainer)
                       : ui::color(c.get("bgcolor"), &s).value_or(Qt::transparent);
        // While disabled, the background is replaced: disabled_color if set, else onSurface at 12%
        // alpha when selected and transparent when not.
        if (disabled)
            bg = ui::color(c.get("disabled_color"), &s).value_or(on ? withAlpha(s.onSurface, 0.12) : QColor(Qt::transparent));
        // A per-state "color" property is resolved for the current states last, with the computed
        // bg as its fallback, so it wins over the colors above.
        if (const auto perState = getWidgetStateColor(c, "color", &s))
            bg = perState->resolve(states, bg);
        QColor fg = disabled ? withAlpha(s.onSurface, 0.38) : on ? s.onSecondaryContainer : s.onSurfaceVariant;
        // The default border is 1 pixel wide while unselected and 0 wide while selected.
        BorderSide side{disabled ? withAlpha(s.onSurface, 0.12) : s.outlineVariant, on ? 0.0 : 1.0};
        if (const Value sideValue = c.get("border_side"); !sideValue.isNil())
            side = parseBorderSide(sideValue, &s, side.color, side).value_or(side);
        qreal radius = 8;
        if (const auto shape = parseShape(c.get("shape"), &s)) {
            // Circle and stadium shapes send radius -1 to the surface; any other shape sends its
            // top-left corner radius.
            radius = shape->kind == ShapeKind::Circle || shape->kind == ShapeKind::Stadium ? -1 : shape->radius.topLeft;
            // A shape's own side applies only when border_side is unset.
            if (!shape->side.isNone() && c.get("border_side").isNil())
                side = shape->side;
        }

        TextStyle labelStyle = buttons::labelStyle(14, 500, fg);
        if (const auto own = getTextStyle(c, "label_text_style", &s))
            labelStyle = labelStyle.merge(*own);
        // The label must be a string or a label child; otherwise the build fails.
        if (!c.get("label").isString() && !c.child("label"))
            throw VornError(QStringLiteral("Chip.label must be provided and visible"));
        LayoutItem *label = buildTextOrWidget("label", &labelStyle);

        // Leading: the check mark while a filter chip is selected, else the avatar.
        const bool showCheck = selectable && on && c.getBool("show_checkmark", true);
        LayoutItem *leading = buildWidget("leading");
        // While the check mark shows, it takes the leading slot in place of the built leading
        // widget.
        if (showCheck) {
            m_check->visual()->setProperty("color", ui::color(c.get("check_color"), &s).value_or(fg));
            leading = m_check;
        }
        m_check->setVisible(showCheck);
        QList<LayoutItem *> kids;
        if (leading)
            kids.append(leading);
        kids.append(label);
        m_delete.box->setVisible(deletable);
        if (deletable) {
            LayoutItem *customDelete = buildWidget("delete_icon");
            m_deleteGlyph->visual()->setProperty("color", ui::color(c.get("delete_icon_color"), &s).value_or(fg));
            // A custom delete_icon replaces the default close glyph inside the delete surface.
            m_delete.box->setChild(customDelete ? customDelete : m_deleteGlyph);
            m_delete.set({{"overlayColors", toggles::stateLayers(fg, fg)},
                          {"enabled", !disabled},
                          {"focusColor", s.secondary}});
            accessibility::describe(m_delete.look, {.role = QAccessible::Button,
                                                    .name = c.getString("delete_button_tooltip", QStringLiteral("Delete"))});
            kids.append(m_delete.box);
        } else {
            reconcile("delete_icon", {});
        }
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.spacing = 8;
        p.rtl = widget()->isRtl();
        m_row->setParams(p);
        m_row->setLayoutChildren(kids);
        m_surface.box->setChild(m_row);
        const QMarginsF labelPadding = ui::insets(c.get("label_padding"), {});
        // Default padding is 8 on a side with something beside the label (leading or delete) and
        // 16 otherwise, with 6 above and below; label_padding is added to either. Example: a
        // leading avatar and no delete give 8, 6, 16, 6.
        m_surface.box->setPadding(ui::insets(c.get("padding"), QMarginsF(leading ? 8 : 16, 6, deletable ? 8 : 16, 6))
                                  + labelPadding);
        m_surface.box->setMinSize({0, 32});

        // The surface is enabled only when a press does something, so a plain chip is drawn but
        // not pressable.
        const bool interactive = !disabled && (clickable || selectable);
        m_surface.set({{"containerColor", bg},
                       {"radius", radius},
                       {"outlineColor", side.isNone() ? QColor(Qt::transparent) : side.color},
                       {"outlineWidth", side.isNone() ? 0.0 : side.width},
                       {"overlayColors", toggles::stateLayers(fg, fg)},
                       {"elevation", c.getDouble("elevation", 0)},
                       {"shadowColor", ui::color(c.get(on ? "selected_shadow_color" : "shadow_color"), &s).value_or(s.shadow)},
                       {"focusColor", s.secondary},
                       {"on", on},
                       {"checkable", selectable},
                       {"enabled", interactive}});
        if (const auto cursor = getMouseCursor(c))
            m_surface.look->setCursor(*cursor);
        else
            m_surface.look->unsetCursor();
        // Filter chips are announced as check boxes with their state; the name comes only from a
        // string label.
        accessibility::describe(m_surface.look,
                                {.role = selectable ? QAccessible::CheckBox : QAccessible::Button,
                                 .name = c.get("label").isString() ? c.getString("label") : QString(),
                                 .checkState = selectable ? std::optional(on ? Qt::Checked : Qt::Unchecked) : std::nullopt});
    }

private:
    // Builds an 18-pixel text leaf that shows the glyph in its icon font, with wrapping off.
    VisualLeaf *glyphLeaf(const IconGlyph &glyph)
    {
        auto *leaf = new VisualLeaf;
        leaf->setParent(widget());
        QFont font(glyph.fontFamily());
        font.setPixelSize(18);
        leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf,
                                                {{"text", glyph.text()}, {"font", font}, {"wrapMode", 0}}));
        return leaf;
    }

    // Handles input from the main surface: a click on a filter chip flips the selection and writes
    // it back as "selected" with a "select" event, any other click triggers "click", focus and
    // blur pass on, and every other input is dropped.
    void onInput(const QString &name)
    {
        Control &c = *control();
        if (c.disabled())
            return;
        if (name == QLatin1String("click")) {
            if (c.get("on_select") == Value(true)) {
                // The flipped local flag is the value written back.
                m_selected = !m_selected;
                toggles::writeBack(c, {{"selected", m_selected}}, QStringLiteral("select"), m_selected);
            } else {
                c.triggerEvent(QStringLiteral("click"));
            }
        } else if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
            c.triggerEvent(name);
        }
    }

    buttons::Surface m_surface;
    buttons::Surface m_delete;
    FlexLayout *m_row;
    VisualLeaf *m_check;
    VisualLeaf *m_deleteGlyph;
    // The last "selected" value build has seen; empty until the first build.
    std::optional<bool> m_seen;
    bool m_selected = false;
};

} // namespace

std::unique_ptr<ControlView> createChipControl(ControlWidget *widget)
{
    return std::make_unique<ChipControl>(widget);
}
