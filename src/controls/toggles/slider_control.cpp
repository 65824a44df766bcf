// Sliders: the Material 3 slider (divisions, value label, secondary track), the iOS-style slider
// and the Material range slider.

#include "controls/toggles/toggle_support.h"
#include "controls/toggles/toggles_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/mouse_cursor.h"

#include <QCursor>

#include <cmath>

using namespace toggles;

namespace {

// A slider takes the width offered (its natural width where the room is unbounded) and its
// natural height.
class SliderLeaf : public VisualLeaf {
protected:
    // The width is the maximum when the width is bounded, and the visual's implicit width
    // otherwise; the height is the implicit height, and both are then constrained. For example,
    // bounds of 0 to 300 and an implicit size of 200 by 40 give 300 by 40. Without a visual, the
    // constrained empty size is returned.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        QQuickItem *v = visual();
        const QSizeF natural = v ? QSizeF(v->implicitWidth(), v->implicitHeight()) : QSizeF();
        const QSizeF size = c.constrain({c.hasBoundedWidth() ? c.maxWidth : natural.width(), natural.height()});
        if (v)
            v->setSize(size);
        return size;
    }
};

// Replaces every "{value}" in label with value at the given number of decimals, clamped to 0
// through 15. For example, "Vol {value}" with 0.456 and 2 gives "Vol 0.46", and a label without
// "{value}" is returned unchanged.
QString labelText(const QString &label, double value, qint64 decimals)
{
    QString text = label;
    return text.replace(QLatin1String("{value}"), QString::number(value, 'f', int(std::clamp<qint64>(decimals, 0, 15))));
}

// The range and the divisions of a slider ("min", "max", "divisions").
struct Range {
    double min, max;
    int divisions;
    static Range of(const Control &c)
    {
        // Missing min and max give 0 and 1, and negative divisions become 0.
        return {c.getDouble("min", 0.0), c.getDouble("max", 1.0), int(std::max<qint64>(0, c.getInt("divisions", 0)))};
    }
    // Clamps between whichever bound is smaller and whichever is larger. With min 10 and max 0,
    // for example, 12 still clamps to 10.
    double clamp(double v) const { return std::clamp(v, std::min(min, max), std::max(min, max)); }
};

class SliderViewBase : public ItemControlView<SliderLeaf> {
public:
    // The look receives the relay among its initial properties and reports all user input through
    // it to onInput. The look is created once per view, and only its properties change on later
    // builds.
    SliderViewBase(ControlWidget *widget, const QString &lookName, QVariantMap initial) : ItemControlView(widget)
    {
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        initial.insert("relay", QVariant::fromValue<QObject *>(m_relay));
        m_look = context()->createVisual(lookName, m_item, initial);
        m_item->setVisual(m_look);
        // Accessibility increase and decrease move the slider one step each way through the look's
        // own stepBy.
        accessibility::setActions(m_look, {.increase = [this] { stepBy(1); }, .decrease = [this] { stepBy(-1); }});
    }
    ~SliderViewBase() override { delete m_look; }

protected:
    virtual void onInput(const QString &name, const QVariant &data) = 0;
    void stepBy(int direction)
    {
        // Steps are ignored while the control is disabled; the look decides the step size and
        // reports any change through the relay.
        if (control()->disabled())
            return;
        QMetaObject::invokeMethod(m_look, "stepBy", Q_ARG(QVariant, direction));
    }
    void setLook(const QVariantMap &props)
    {
        // While the view writes (a new range may move the value), the look reports nothing.
        m_look->setProperty("stepping", true);
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            m_look->setProperty(it.key().toLatin1().constData(), it.value());
        m_look->setProperty("stepping", false);
        // enabled and the cursor are set outside the stepping window on every build; without a
        // mouse_cursor property any earlier cursor is cleared.
        m_look->setProperty("enabled", !control()->disabled());
        if (const auto cursor = getMouseCursor(*control()))
            m_look->setCursor(*cursor);
        else
            m_look->unsetCursor();
    }

    EventRelay *m_relay = nullptr;
    QQuickItem *m_look = nullptr;
};

class SliderControl : public SliderViewBase {
public:
    SliderControl(ControlWidget *widget, bool cupertino)
        : SliderViewBase(widget, QStringLiteral("SliderLook"), {{"cupertino", cupertino}}), m_cupertino(cupertino)
    {
        // Only the Material slider honours autofocus. The queued call runs from the event loop
        // after the constructor has returned.
        if (!cupertino && control()->getBool("autofocus"))
            QMetaObject::invokeMethod(m_look, "forceActiveFocus", Qt::QueuedConnection);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(m_cupertino ? "CupertinoSlider" : "Slider").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        const Range range = Range::of(c);
        // The shown value follows the property whenever that changed; it is clamped into the range
        // (the property itself stays as it is until the user moves the slider).
        const double raw = c.getDouble("value", range.min);
        if (!m_seen || raw != *m_seen) {
            m_seen = raw;
            m_value = range.clamp(raw);
        }
        // The value is clamped again on every build, so a narrowed range pulls in a value the user
        // set. For example, a value of 8 shows as 5 once max is lowered to 5.
        m_value = range.clamp(m_value);
        const bool disabled = c.disabled();
        QColor active = ui::color(c.get("active_color"), &s).value_or(m_cupertino ? systemBlue(dark) : s.primary);
        // The iOS-style inactive track ignores inactive_color. The Material default depends on
        // year_2023.
        QColor inactive = m_cupertino ? QColor(dark ? 0x3a3a3c : 0xd1d1d6)
                                      : ui::color(c.get("inactive_color"), &s)
                                            .value_or(c.getBool("year_2023") ? s.secondaryContainer : s.surfaceContainerHighest);
        QColor thumb = ui::color(c.get("thumb_color"), &s).value_or(m_cupertino ? QColor(Qt::white) : active);
        // Only the Material slider changes colour when disabled; the iOS-style one keeps its
        // colours and is only set to disabled.
        if (disabled && !m_cupertino) {
            active = withAlpha(s.onSurface, 0.38);
            inactive = withAlpha(s.onSurface, 0.12);
            thumb = withAlpha(s.onSurface, 0.38);
        }
        WidgetStates states;
        if (disabled)
            states |= WidgetState::Disabled;
        // Only the Material slider has a value label; "round" gives its number of decimals.
        const QString label = m_cupertino ? QString() : labelText(c.getString("label"), m_value, c.getInt("round", 0));
        // committed and value both take the clamped value. Without secondary_track_value, the
        // secondary value is NaN.
        QVariantMap props{{"from", range.min},
                          {"to", range.max},
                          {"divisions", range.divisions},
                          {"committed", m_value},
                          {"value", m_value},
                          {"activeColor", active},
                          {"inactiveColor", inactive},
                          {"thumbColor", thumb},
                          {"year2023", !m_cupertino && c.getBool("year_2023")},
                          {"secondaryColor", ui::color(c.get("secondary_active_color"), &s).value_or(withAlpha(active, 0.54))},
                          {"secondaryValue", c.getOptionalDouble("secondary_track_value").value_or(qQNaN())},
                          {"tickActiveColor", withAlpha(s.onPrimary, 0.38)},
                          {"tickInactiveColor", withAlpha(s.onSurfaceVariant, 0.38)},
                          {"overlayColors", stateColors(getWidgetStateColor(c, "overlay_color", &s), states,
                                                        stateLayers(active, active))},
                          {"focusColor", m_cupertino ? withAlpha(active, 0.8) : s.secondary},
                          {"bubbleColor", s.primary},
                          {"bubbleTextColor", s.onPrimary},
                          {"bubbleText", label}};
        // Only the left and right padding reach the Material look; the top and bottom are dropped.
        if (!m_cupertino && c.has("padding")) {
            const QMarginsF p = ui::insets(c.get("padding"));
            props.insert("leftPadding", p.left());
            props.insert("rightPadding", p.right());
        }
        setLook(props);
        accessibility::describe(m_look, {.role = QAccessible::Slider, .name = label});
    }

protected:
    // focus and blur are passed on even while disabled, but only for the Material slider. All
    // other input is dropped while disabled.
    void onInput(const QString &name, const QVariant &data) override
    {
        Control &c = *control();
        if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
            if (!m_cupertino)
                c.triggerEvent(name);
            return;
        }
        if (c.disabled())
            return;
        const double v = data.toDouble();
        if (name == QLatin1String("change")) {
            // The value is stored before the write-back. When the property then changes to v,
            // build sees it differ from m_seen and adopts the clamped v.
            m_value = v;
            // Material: the value as data; iOS-style: no data.
            writeBack(c, {{"value", v}}, name, m_cupertino ? Value() : Value(v));
        } else if (name == QLatin1String("change_start") || name == QLatin1String("change_end")) {
            // change_start and change_end carry the value for both kinds.
            c.triggerEvent(name, v);
        }
    }

private:
    const bool m_cupertino;
    std::optional<double> m_seen;
    double m_value = 0;
};

class RangeSliderControl : public SliderViewBase {
public:
    // The range slider look starts with no properties other than the relay, and it has no
    // autofocus.
    explicit RangeSliderControl(ControlWidget *widget) : SliderViewBase(widget, QStringLiteral("RangeSliderLook"), {}) {}

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("RangeSlider build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const Range range = Range::of(c);
        // Both ends default to 0 and are passed on unclamped; the look receives them as they are.
        const double start = c.getDouble("start_value", 0.0);
        const double end = c.getDouble("end_value", 0.0);
        const bool disabled = c.disabled();
        QColor active = ui::color(c.get("active_color"), &s).value_or(s.primary);
        QColor inactive = ui::color(c.get("inactive_color"), &s).value_or(s.surfaceContainerHighest);
        QColor thumb = active;
        if (disabled) {
            active = thumb = withAlpha(s.onSurface, 0.38);
            inactive = withAlpha(s.onSurface, 0.12);
        }
        WidgetStates states;
        if (disabled)
            states |= WidgetState::Disabled;
        const QString label = c.getString("label");
        const qint64 decimals = c.getInt("round", 0);
        // Unlike the single slider, there are no iOS-style colours, secondary track or padding
        // here. Each bubble shows its own end through the shared label.
        setLook({{"from", range.min},
                 {"to", range.max},
                 {"divisions", range.divisions},
                 {"activeColor", active},
                 {"inactiveColor", inactive},
                 {"thumbColor", thumb},
                 {"tickActiveColor", withAlpha(s.onPrimary, 0.38)},
                 {"tickInactiveColor", withAlpha(s.onSurfaceVariant, 0.38)},
                 {"overlayColors", stateColors(getWidgetStateColor(c, "overlay_color", &s), states,
                                               stateLayers(active, active))},
                 {"focusColor", s.secondary},
                 {"bubbleColor", s.primary},
                 {"bubbleTextColor", s.onPrimary},
                 {"startText", labelText(label, start, decimals)},
                 {"endText", labelText(label, end, decimals)}});
        // setValues is called after setLook, so from and to are already in place when the two
        // values arrive.
        QMetaObject::invokeMethod(m_look, "setValues", Q_ARG(qreal, start), Q_ARG(qreal, end));
        // The accessible name joins the start and end labels with a dash, for example "0.2 – 0.8"
        // for a label of "{value}" with one decimal.
        accessibility::describe(m_look, {.role = QAccessible::Slider,
                                         .name = labelText(label, start, decimals) + QStringLiteral(" – ")
                                             + labelText(label, end, decimals)});
    }

protected:
    void onInput(const QString &name, const QVariant &data) override
    {
        Control &c = *control();
        if (c.disabled())
            return;
        // The range slider reports its events without data.
        const QVariantList values = data.toList();
        // A change must carry exactly two values, start then end; any other count is ignored.
        if (name == QLatin1String("change") && values.size() == 2)
            writeBack(c, {{"start_value", values[0].toDouble()}, {"end_value", values[1].toDouble()}}, name, {});
        else if (name == QLatin1String("change_start") || name == QLatin1String("change_end"))
            c.triggerEvent(name);
    }
};

} // namespace

std::unique_ptr<ControlView> createSliderControl(ControlWidget *widget)
{
    return std::make_unique<SliderControl>(widget, false);
}

std::unique_ptr<ControlView> createCupertinoSliderControl(ControlWidget *widget)
{
    return std::make_unique<SliderControl>(widget, true);
}

std::unique_ptr<ControlView> createRangeSliderControl(ControlWidget *widget)
{
    return std::make_unique<RangeSliderControl>(widget);
}
