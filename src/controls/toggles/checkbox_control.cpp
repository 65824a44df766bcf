// Check boxes: the Material 3 check box and the iOS-style one, two-state or tristate.

#include "controls/toggles/toggle_support.h"
#include "controls/toggles/toggles_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/borders.h"
#include "props/icons.h"
#include "props/text_style.h"

using namespace toggles;

namespace {

class CheckboxControl : public LabeledToggleView {
public:
    // cupertino chooses the iOS-style look, colours and glyphs; the look name is the same for both
    // kinds.
    CheckboxControl(ControlWidget *widget, bool cupertino)
        : LabeledToggleView(widget, QStringLiteral("CheckboxLook"), cupertino)
    {
        m_stretches = true;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(m_cupertino ? "CupertinoCheckbox" : "Checkbox").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        m_tristate = c.getBool("tristate");
        const Value raw = c.get("value");
        // The value is reset from the property only when the property differs from the one seen at
        // the last build. A value set by activate therefore survives rebuilds that still carry the
        // old property. A nil property means the third state when tristate is on, and false
        // otherwise.
        if (!m_seen || !(raw == *m_seen)) {
            m_value = raw.isNil() ? (m_tristate ? std::nullopt : std::optional<bool>(false))
                                  : std::optional<bool>(c.getBool("value"));
            m_seen = raw;
        }
        // If tristate was switched off while the box was in the third state, the value falls back
        // to false.
        if (!m_tristate && !m_value)
            m_value = false;
        const bool on = m_value.value_or(false);
        const bool mixed = !m_value;
        const bool disabled = c.disabled();
        const bool error = !m_cupertino && c.getBool("error");

        WidgetStates states;
        // A mixed box counts as selected, so per-state colours treat it like a checked one.
        if (on || mixed)
            states |= WidgetState::Selected;
        if (disabled)
            states |= WidgetState::Disabled;
        if (error)
            states |= WidgetState::Error;
        const auto fill = getWidgetStateColor(c, "fill_color", &s);
        // The error colour applies only to the Material box, because error is always false for the
        // iOS-style one.
        const QColor accent = error ? s.error : m_cupertino ? systemBlue(dark) : s.primary;
        QColor fillColor = ui::color(c.get("active_color"), &s).value_or(accent);
        if (fill)
            fillColor = fill->resolve(states, fillColor);
        QColor checkColor = ui::color(c.get("check_color"), &s)
                                .value_or(m_cupertino ? QColor(Qt::white) : error ? s.onError : s.onPrimary);
        BorderSide side{m_cupertino ? QColor(dark ? 0x63636a : 0x999999) : error ? s.error : s.onSurfaceVariant,
                        m_cupertino ? 1.0 : 2.0};
        // A border_side may be one side or one per state; colours parsed from it default to the
        // border colour computed above.
        if (const Value sideValue = c.get("border_side"); !sideValue.isNil()) {
            const auto perState = getWidgetStateProperty<BorderSide>(sideValue, [&](const Value &v) {
                return parseBorderSide(v, &s, side.color);
            });
            if (perState)
                side = perState->resolve(states, side);
        }
        // Disabled colours override everything chosen above, including colours resolved per state.
        if (disabled) {
            fillColor = withAlpha(s.onSurface, 0.38);
            checkColor = s.surface;
            side.color = withAlpha(s.onSurface, 0.38);
        }
        qreal radius = m_cupertino ? 4 : 2;
        if (const auto shape = parseShape(c.get("shape"), &s)) {
            // A circle or stadium shape gives a radius of 9. Any other shape takes only its
            // top-left corner radius.
            radius = shape->kind == ShapeKind::Circle || shape->kind == ShapeKind::Stadium ? 9
                                                                                          : shape->radius.topLeft;
        }
        const QColor hover = ui::color(c.get("hover_color"), &s).value_or(on ? s.primary : s.onSurface);
        // Custom overlay colours are resolved per state. The defaults use the error colour in an
        // error state, and primary or onSurface depending on whether the box is checked.
        QVariantList layers = stateColors(getWidgetStateColor(c, "overlay_color", &s), states,
                                          stateLayers(error ? s.error : on ? s.primary : s.onSurface,
                                                      error ? s.error : on ? s.onSurface : s.primary));
        // hover_color, when present, replaces the second entry of the layers; without it the hover
        // default computed above goes unused.
        if (c.has("hover_color"))
            layers[1] = hover;
        const IconGlyph check = markGlyph(m_cupertino, m_cupertino ? "checkmark" : "check");
        const IconGlyph dash = markGlyph(m_cupertino, m_cupertino ? "minus" : "remove");
        setLook({{"on", on},
                 {"mixed", mixed},
                 {"fillColor", fillColor},
                 {"checkColor", checkColor},
                 {"borderColor", side.color},
                 {"borderWidth", side.isNone() ? 0.0 : side.width},
                 {"boxRadius", radius},
                 {"checkGlyph", check.text()},
                 {"mixedGlyph", dash.text()},
                 {"glyphFamily", check.fontFamily()},
                 {"overlayColors", layers},
                 {"focusColor", ui::color(c.get("focus_color"), &s).value_or(m_cupertino ? withAlpha(systemBlue(dark), 0.8)
                                                                                           : s.secondary)}});

        const auto style = getTextStyle(c, "label_style", &s);
        // The iOS-style row uses "spacing" with a default of 10, while the Material row always
        // uses 0. The returned label text is the accessible name unless semantics_label is given.
        const QString label = buildRow(style ? &*style : nullptr, true, m_cupertino ? c.getDouble("spacing", 10) : 0);
        accessibility::describe(look(), {.role = QAccessible::CheckBox,
                                         .name = c.getString("semantics_label", label),
                                         .checkState = mixed ? Qt::PartiallyChecked : on ? Qt::Checked : Qt::Unchecked});
    }

protected:
    void activate() override
    {
        // Tristate: none -> false, true -> none, false -> true; two-state: negated.
        std::optional<bool> next;
        if (!m_value)
            next = false;
        else if (*m_value)
            next = m_tristate ? std::nullopt : std::optional<bool>(false);
        else
            next = true;
        // The value is stored before the write-back. When the written value comes back as the
        // property, build sees it differ from m_seen and adopts it, which is the same value.
        m_value = next;
        // The third state is written, and sent with the change event, as a nil value.
        const Value v = next ? Value(*next) : Value();
        writeBack(*control(), {{"value", v}}, QStringLiteral("change"), v);
    }

private:
    std::optional<Value> m_seen; // the property value of the last build
    std::optional<bool> m_value; // none: the third state
    bool m_tristate = false;
};

} // namespace

std::unique_ptr<ControlView> createCheckboxControl(ControlWidget *widget)
{
    return std::make_unique<CheckboxControl>(widget, false);
}

std::unique_ptr<ControlView> createCupertinoCheckboxControl(ControlWidget *widget)
{
    return std::make_unique<CheckboxControl>(widget, true);
}
