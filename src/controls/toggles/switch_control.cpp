// Switches: the Material 3 switch (with icons in the thumb per state) and the iOS-style one.

#include "controls/toggles/toggle_support.h"
#include "controls/toggles/toggles_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/icons.h"
#include "props/text_style.h"

using namespace toggles;

namespace {

class SwitchControl : public LabeledToggleView {
public:
    // cupertino picks the iOS-style look for the life of the view; only the Material switch lets
    // "width" and "height" stretch it, so m_stretches is its negation.
    SwitchControl(ControlWidget *widget, bool cupertino)
        : LabeledToggleView(widget, QStringLiteral("SwitchLook"), cupertino)
    {
        m_stretches = !cupertino;
    }

    // Reads every property again on each call and pushes the full set to the look, so only m_seen
    // and m_value carry over between builds.
    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(m_cupertino ? "CupertinoSwitch" : "Switch").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        const bool raw = c.getBool("value");
        // The local value follows "value" only when that property differs from the last one read,
        // so a rebuild carrying an unchanged value keeps a tap's result. Example: seen false, a
        // tap makes m_value true, the write-back turns "value" true, and the next build adopts it
        // because true differs from the seen false.
        if (!m_seen || raw != *m_seen)
            m_value = m_seen.emplace(raw);
        const bool on = m_value;
        const bool disabled = c.disabled();
        WidgetStates states;
        if (on)
            states |= WidgetState::Selected;
        if (disabled)
            states |= WidgetState::Disabled;
        // The iOS-style look resolves per-state colors with no states, so only their default entry
        // applies; the Material look resolves them against selected and disabled.
        auto perState = [&](const char *name, QColor fallback) {
            const auto v = getWidgetStateColor(c, name, &s);
            return v ? v->resolve(m_cupertino ? WidgetStates() : states, fallback) : fallback;
        };

        QColor track, thumb, outline, iconColor;
        if (m_cupertino) {
            track = on ? ui::color(c.get("active_track_color"), &s).value_or(systemGreen(dark))
                       : ui::color(c.get("inactive_track_color"), &s).value_or(QColor(dark ? 0x39393d : 0xe9e9ea));
            thumb = perState("thumb_color", on ? QColor(Qt::white)
                                               : ui::color(c.get("inactive_thumb_color"), &s).value_or(Qt::white));
            outline = perState("track_outline_color", Qt::transparent);
            // Without an explicit label color the icon takes the track's color.
            iconColor = ui::color(c.get(on ? "on_label_color" : "off_label_color"), &s).value_or(track);
        } else {
            // Material order: the per-state color, then the plain active or inactive color, and
            // when disabled fixed dimmed scheme colors that win over both.
            track = perState("track_color", on ? s.primary : s.surfaceContainerHighest);
            track = ui::color(c.get(on ? "active_track_color" : "inactive_track_color"), &s).value_or(track);
            thumb = perState("thumb_color", on ? s.onPrimary : s.outline);
            thumb = ui::color(c.get(on ? "active_color" : "inactive_thumb_color"), &s).value_or(thumb);
            outline = perState("track_outline_color", s.outline);
            iconColor = on ? s.onPrimaryContainer : s.surfaceContainerHighest;
            if (disabled) {
                track = on ? withAlpha(s.onSurface, 0.12) : withAlpha(s.surfaceContainerHighest, 0.12);
                thumb = on ? s.surface : withAlpha(s.onSurface, 0.38);
                outline = withAlpha(s.onSurface, 0.12);
                iconColor = on ? withAlpha(s.onSurface, 0.38) : withAlpha(s.surfaceContainerHighest, 0.38);
            }
        }
        // A per-state width replaces this default of 2 for Material and 0 for the iOS-style look.
        qreal outlineWidth = m_cupertino ? 0 : 2;
        if (const auto width = getWidgetStateDouble(c, "track_outline_width"))
            outlineWidth = width->resolve(states, outlineWidth);

        QString iconText, iconFamily;
        if (const auto icon = getWidgetStateIcon(c)) {
            if (const auto glyph = icon->resolve(states)) {
                iconText = glyph->text();
                iconFamily = glyph->fontFamily();
            }
        }
        // The list order is normal, hovered, focused, pressed, so index 1 is the hover layer that
        // "hover_color" replaces.
        QVariantList layers = stateColors(getWidgetStateColor(c, "overlay_color", &s), states,
                                          stateLayers(on ? s.primary : s.onSurface, on ? s.primary : s.onSurface));
        if (const auto hover = ui::color(c.get("hover_color"), &s))
            layers[1] = *hover;
        QVariantMap props{{"on", on},
                          {"trackColor", track},
                          {"thumbColor", thumb},
                          {"trackOutlineColor", outline},
                          {"trackOutlineWidth", outlineWidth},
                          {"iconText", iconText},
                          {"iconFamily", iconFamily},
                          {"iconColor", iconColor},
                          {"overlayColors", layers},
                          {"focusColor", ui::color(c.get(m_cupertino ? "focusColor" : "focus_color"), &s)
                                             .value_or(m_cupertino ? withAlpha(systemGreen(dark), 0.8) : s.secondary)}};
        if (m_cupertino) {
            const Value image = c.get(on ? "active_thumb_image_src" : "inactive_thumb_image_src");
            // Set on every build so the image follows the current state; a non-string source
            // yields an empty URL.
            props.insert("thumbImage", image.isString() ? QUrl(image.toString()) : QUrl());
        }
        setLook(props);
        // Only the iOS-style switch fades as a whole when disabled; the Material one dims through
        // its colors above.
        look()->setOpacity(m_cupertino && disabled ? 0.5 : 1.0);
        const auto style = m_cupertino ? std::nullopt : getTextStyle(c, "label_text_style", &s);
        // The iOS-style row spreads over the offered width with spacing 10 between look and label;
        // the Material row hugs its content with no gap and styles its label text.
        const QString label = buildRow(style ? &*style : nullptr, m_cupertino, m_cupertino ? 10 : 0);
        accessibility::describe(look(), {.role = QAccessible::CheckBox,
                                         .name = label,
                                         .description = QStringLiteral("switch"),
                                         .checkState = on ? Qt::Checked : Qt::Unchecked});
    }

protected:
    // Reached through press(), so only while enabled; the value flips before the write-back so the
    // following rebuild sees a changed "value".
    void activate() override
    {
        m_value = !m_value;
        // The Material switch reports the new value; the iOS-style one reports no data.
        writeBack(*control(), {{"value", m_value}}, QStringLiteral("change"), m_cupertino ? Value() : Value(m_value));
    }

private:
    std::optional<bool> m_seen;
    bool m_value = false;
};

} // namespace

// Both factories build the same class; the flag alone picks the look, the colors and the event
// payload.
std::unique_ptr<ControlView> createSwitchControl(ControlWidget *widget)
{
    return std::make_unique<SwitchControl>(widget, false);
}

std::unique_ptr<ControlView> createCupertinoSwitchControl(ControlWidget *widget)
{
    return std::make_unique<SwitchControl>(widget, true);
}
