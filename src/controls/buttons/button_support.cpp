/*
 * Builds the pieces the button controls share: a box whose background is a visual made from the
 * ButtonSurface component, and an EventRelay handed to that visual so its input reaches a handler.
 * Surface::set pushes a map of properties onto the visual, and reportButtonInput turns relayed
 * input into control events. FocusMethod keeps one invoke-method listener on one control at a time
 * and removes the old one before taking a new one, so it can be attached again on every build.
 */
#include "controls/buttons/button_support.h"

#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"

namespace buttons {

// Each key goes through toLatin1, so property names must be Latin-1; a name the visual does not
// declare becomes a dynamic property instead of failing.
void Surface::set(const QVariantMap &properties) const
{
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        look->setProperty(it.key().toLatin1().constData(), it.value());
}

Surface makeSurface(ControlView *view, QQuickItem *parent, std::function<void(const QString &, const QVariant &)> onInput)
{
    Surface s;
    s.box = new BoxLayout;
    s.box->setParent(parent);
    // The relay is created before the visual because the visual receives it as its initial "relay"
    // property.
    s.relay = new EventRelay(std::move(onInput), s.box);
    s.look = view->context()->createVisual(QStringLiteral("ButtonSurface"), s.box,
                                           {{"relay", QVariant::fromValue<QObject *>(s.relay)}});
    s.box->setBackground(s.look);
    return s;
}

TextStyle labelStyle(qreal size, int weight, const QColor &color)
{
    TextStyle style;
    style.fontSize = size;
    style.fontWeight = weight;
    style.color = color;
    return style;
}

void reportButtonInput(Control &control, const QString &name, const QVariant &data)
{
    // A disabled control drops every input, hover included.
    if (control.disabled())
        return;
    if (name == QLatin1String("click")) {
        // A click opens the tap URL before the click event goes out.
        ui::openTapUrl(control);
        control.triggerEvent(name);
    } else if (name == QLatin1String("hover")) {
        control.triggerEvent(name, data.toBool());
    } else {
        control.triggerEvent(name);
    }
}

} // namespace buttons

void FocusMethod::attach(const ControlPtr &control)
{
    // Attaching the same control again does nothing, so repeated builds never stack listeners.
    if (control == m_owner)
        return;
    detach();
    m_owner = control;
    // The handler id is kept so detach removes exactly this listener; the lambda captures this,
    // and the destructor detaches so the listener never outlives the object.
    m_handler = control->addInvokeMethodListener([this](const QString &name, const Value &, MethodReply reply) {
        if (name == QLatin1String("focus")) {
            m_target->forceActiveFocus(Qt::OtherFocusReason);
            // An empty result with no error reports success.
            reply({}, std::nullopt);
        } else {
            reply({}, QStringLiteral("Unknown %1 method: %2").arg(m_typeName, name));
        }
    });
}

void FocusMethod::detach()
{
    if (m_owner)
        m_owner->removeInvokeMethodListener(m_handler);
    // The owner and id are cleared even when there was no owner, so a second detach does nothing.
    m_owner.reset();
    m_handler = -1;
}
