// Radios and their group: the group holds the value, each radio stands for one value and asks
// the nearest enclosing group to choose it.

#include "controls/toggles/toggle_support.h"
#include "controls/toggles/toggles_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/icons.h"
#include "props/text_style.h"

using namespace toggles;

namespace {

// What a group tells the radios inside it; a child of the group's widget.
class RadioGroupScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The group's chosen value; none means no radio is chosen.
    std::optional<QString> value;
    // Set by the group. Radios call it with their value to choose it, or with none to clear the
    // choice.
    std::function<void(const std::optional<QString> &)> select;

    // Emits changed only on a real change, so connected radios rebuild only when the choice
    // actually moves.
    void setValue(const std::optional<QString> &next)
    {
        if (next == value)
            return;
        value = next;
        emit changed();
    }

    // Walks up from the widget's parent and takes the first widget that has a scope as a direct
    // child, so the nearest enclosing group wins. The radio's own widget is never searched.
    static RadioGroupScope *of(const ControlWidget *widget)
    {
        for (const ControlWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (auto *scope = w->findChild<RadioGroupScope *>(QString(), Qt::FindDirectChildrenOnly))
                return scope;
        }
        return nullptr;
    }

signals:
    void changed();
};

class RadioGroupControl : public ItemControlView<BoxLayout> {
public:
    // The scope is a child of the group's widget so that radios can find it by walking up the
    // widgets; the destructor deletes it.
    explicit RadioGroupControl(ControlWidget *widget) : ItemControlView(widget), m_scope(new RadioGroupScope(widget))
    {
        // While the group is disabled, choices are ignored. Otherwise the scope is updated first,
        // which rebuilds every connected radio. Then the value is written back and change fires
        // with it, nil for none.
        m_scope->select = [this](const std::optional<QString> &v) {
            Control &c = *control();
            if (c.disabled())
                return;
            m_scope->setValue(v);
            const Value data = v ? Value(*v) : Value();
            writeBack(c, {{"value", data}}, QStringLiteral("change"), data);
        };
    }
    ~RadioGroupControl() override { delete m_scope; }

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("RadioGroup build: %1").arg(c.id()));
        // Each build syncs the scope from the property, so a value set from outside moves the
        // choice. A missing value clears it.
        m_scope->setValue(c.getOptionalString("value"));
        // The content must be given and visible; the string is the message used when it is not.
        m_item->setChild(buildTextOrWidget("content", nullptr, true,
                                           QStringLiteral("RadioGroup.content must be provided and visible")));
    }

private:
    RadioGroupScope *m_scope;
};

class RadioControl : public LabeledToggleView {
public:
    RadioControl(ControlWidget *widget, bool cupertino)
        : LabeledToggleView(widget, QStringLiteral("RadioLook"), cupertino)
    {
    }
    // Cutting the connection here stops later group changes from rebuilding a widget whose view is
    // gone.
    ~RadioControl() override { QObject::disconnect(m_groupChanged); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(m_cupertino ? "CupertinoRadio" : "Radio").arg(c.id()));
        RadioGroupScope *group = RadioGroupScope::of(widget());
        // Reconnects only when the enclosing group changes, so each radio holds at most one
        // connection. Through it, every change of the group's value rebuilds the radio.
        if (group != m_group) {
            QObject::disconnect(m_groupChanged);
            m_group = group;
            if (group)
                m_groupChanged = QObject::connect(group, &RadioGroupScope::changed, widget(),
                                                  [w = widget()] { w->rebuild(); });
        }
        // The check comes after the reconnect step, so a radio without a group is left with no
        // connection and a null m_group.
        if (!group)
            throw VornError(m_cupertino ? QStringLiteral("CupertinoRadio must be enclosed within RadioGroup")
                                        : QStringLiteral("Radio must be enclosed within RadioGroup"));
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        // Selected when the group's value equals this radio's value; a group value of none matches
        // no radio.
        const bool on = group->value == c.getString("value");
        const bool disabled = c.disabled();
        WidgetStates states;
        if (on)
            states |= WidgetState::Selected;
        if (disabled)
            states |= WidgetState::Disabled;

        QColor active = ui::color(c.get("active_color"), &s).value_or(s.primary);
        QColor inactive = m_cupertino ? QColor(dark ? 0x38383a : 0xd1d1d6) : s.onSurfaceVariant;
        QVariantMap props;
        if (m_cupertino) {
            inactive = ui::color(c.get("inactive_color"), &s).value_or(inactive);
            props.insert("fillColor", dark ? QColor(0x1c1c1e) : QColor(Qt::white));
            props.insert("innerColor", ui::color(c.get("fill_color"), &s).value_or(QColor(Qt::white)));
            props.insert("checkmarkStyle", c.getBool("use_checkmark_style"));
            const IconGlyph mark = markGlyph(true, "checkmark");
            props.insert("checkGlyph", mark.text());
            props.insert("glyphFamily", mark.fontFamily());
        } else if (const auto fill = getWidgetStateColor(c, "fill_color", &s)) {
            // A per-state fill gives the active colour resolved with Selected added and the
            // inactive colour resolved with Selected removed. Both ends thus come from one
            // property, whatever this radio's own state.
            active = fill->resolve(states | WidgetState::Selected, active);
            inactive = fill->resolve(states & ~WidgetStates(WidgetState::Selected), inactive);
        }
        // Disabled colours override both ends, including ones resolved per state.
        if (disabled) {
            active = withAlpha(s.onSurface, 0.38);
            inactive = withAlpha(s.onSurface, 0.38);
        }
        QVariantList layers = stateColors(getWidgetStateColor(c, "overlay_color", &s), states,
                                          stateLayers(on ? s.primary : s.onSurface, on ? s.onSurface : s.primary));
        // hover_color, when present, replaces the second entry of the layers.
        if (const auto hover = ui::color(c.get("hover_color"), &s))
            layers[1] = *hover;
        props.insert("on", on);
        props.insert("activeColor", active);
        props.insert("inactiveColor", inactive);
        props.insert("overlayColors", layers);
        props.insert("focusColor", ui::color(c.get("focus_color"), &s).value_or(m_cupertino ? withAlpha(systemBlue(dark), 0.8)
                                                                                          : s.secondary));
        setLook(props);
        // The iOS-style radio ignores label_style and always uses a spacing of 10. The Material
        // radio uses 0.
        const auto style = m_cupertino ? std::nullopt : getTextStyle(c, "label_style", &s);
        const QString label = buildRow(style ? &*style : nullptr, true, m_cupertino ? 10 : 0);
        accessibility::describe(look(), {.role = QAccessible::RadioButton,
                                         .name = label,
                                         .checkState = on ? Qt::Checked : Qt::Unchecked});
    }

protected:
    void activate() override
    {
        // Nothing happens without a group, or before the group has set its select function.
        if (!m_group || !m_group->select)
            return;
        const QString value = control()->getString("value");
        // Activating the chosen radio clears the choice only when toggleable is set. Choosing a
        // different value goes through the group's select, which ignores it while the group is
        // disabled.
        if (m_group->value == value) {
            if (control()->getBool("toggleable"))
                m_group->select(std::nullopt);
        } else {
            m_group->select(value);
        }
    }

private:
    // A guarded pointer, so it becomes null if the scope is deleted along with its group, and
    // activate then does nothing.
    QPointer<RadioGroupScope> m_group;
    QMetaObject::Connection m_groupChanged;
};

} // namespace

std::unique_ptr<ControlView> createRadioGroupControl(ControlWidget *widget)
{
    return std::make_unique<RadioGroupControl>(widget);
}

std::unique_ptr<ControlView> createRadioControl(ControlWidget *widget)
{
    return std::make_unique<RadioControl>(widget, false);
}

std::unique_ptr<ControlView> createCupertinoRadioControl(ControlWidget *widget)
{
    return std::make_unique<RadioControl>(widget, true);
}

#include "radio_control.moc"
