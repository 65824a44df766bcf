/*
 * Writes Semantics into the Accessible attached properties of a QML item through QQmlProperty, and
 * routes the attached object's action signals to the view's handlers. Each write resolves
 * "Accessible.<name>" in the item's QML context, so an item without a context gets nothing
 * written; adoptContext() lends one from a look. setActions() finds the attached object by forcing
 * a write and then scanning the item's children by class name. It then makes one ActionBridge per
 * item, kept as a direct child, whose Actions later calls replace.
 */
#include "framework/accessibility.h"

#include "models/diagnostics.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>

#include <exception>

namespace accessibility {

namespace {

// Receives the attached object's action signals and runs the view's handlers.
class ActionBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Replaced as a whole by setActions(); a slot whose handler is empty does nothing, which is
    // how an action is withdrawn.
    Actions actions;

public slots:
    void press() { run(actions.press, "press"); }
    void toggle() { run(actions.toggle, "toggle"); }
    void increase() { run(actions.increase, "increase"); }
    void decrease() { run(actions.decrease, "decrease"); }
    void scrollUp() { run(actions.scrollUp, "scroll up"); }
    void scrollDown() { run(actions.scrollDown, "scroll down"); }
    void scrollLeft() { run(actions.scrollLeft, "scroll left"); }
    void scrollRight() { run(actions.scrollRight, "scroll right"); }

private:
    // An empty handler is skipped; a std::exception thrown by the handler is logged with the
    // action's name and swallowed, so it does not leave the slot.
    static void run(const std::function<void()> &handler, const char *name)
    {
        if (!handler)
            return;
        try {
            handler();
        } catch (const std::exception &e) {
            VORN_DEBUG(QStringLiteral("Accessibility action %1 failed: %2")
                           .arg(QLatin1String(name), QString::fromUtf8(e.what())));
        }
    }
};

// Returns false when the item has no QML context, when "Accessible.<name>" does not resolve in
// that context, or when the write fails; the callers here ignore the result.
bool write(QQuickItem *item, const char *name, const QVariant &value)
{
    QQmlContext *context = qmlContext(item);
    if (!context)
        return false;
    QQmlProperty property(item, QStringLiteral("Accessible.") + QLatin1String(name), context);
    if (!property.isValid())
        return false;
    return property.write(value);
}

// The attached object that QQmlProperty made on the first write (a child of the item).
QObject *attached(QQuickItem *item)
{
    // The write makes QQmlProperty create the attached object, and writing back the value just
    // read leaves the ignored state as it was.
    write(item, "ignored", QQmlProperty::read(item, QStringLiteral("Accessible.ignored"), qmlContext(item)));
    const auto kids = item->children();
    for (QObject *kid : kids) {
        // The attached object is found by its class name; the first such child is returned, or
        // null when there is none.
        if (qstrcmp(kid->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return kid;
    }
    return nullptr;
}

} // namespace

bool describe(QQuickItem *item, const Semantics &s)
{
    if (!item || !qmlContext(item))
        return false;
    // Every state is written on every call, with unset optionals written as false, so fewer states
    // clear older ones; e.g. PartiallyChecked gives checkable true, checked false and
    // checkStateMixed true.
    write(item, "role", int(s.role));
    write(item, "name", s.name);
    write(item, "description", s.description);
    write(item, "ignored", s.ignored);
    write(item, "focusable", s.focusable);
    write(item, "checkable", s.checkState.has_value());
    write(item, "checked", s.checkState.value_or(Qt::Unchecked) == Qt::Checked);
    write(item, "checkStateMixed", s.checkState.value_or(Qt::Unchecked) == Qt::PartiallyChecked);
    write(item, "selectable", s.selected.has_value());
    write(item, "selected", s.selected.value_or(false));
    write(item, "pressed", s.pressed);
    return true;
}

void adoptContext(QQuickItem *item, QQuickItem *look)
{
    // Only an item that has no context of its own takes the look's, and only when the look has
    // one; an existing context is never replaced.
    if (item && look && !qmlContext(item) && qmlContext(look))
        QQmlEngine::setContextForObject(item, qmlContext(look));
}

void ignore(QQuickItem *item)
{
    if (item)
        write(item, "ignored", true);
}

void setActions(QQuickItem *item, Actions actions)
{
    if (!item)
        return;
    // The bridge is searched among direct children only, so the eight connections are made once
    // per item and later calls only swap the handlers.
    auto *bridge = item->findChild<ActionBridge *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bridge) {
        QObject *target = attached(item);
        if (!target) {
            VORN_DEBUG(QStringLiteral("Accessibility: no attached object on ") + item->objectName());
            return;
        }
        // Parented to the item, so it is deleted with the item and its connections end then.
        bridge = new ActionBridge(item);
        QObject::connect(target, SIGNAL(pressAction()), bridge, SLOT(press()));
        QObject::connect(target, SIGNAL(toggleAction()), bridge, SLOT(toggle()));
        QObject::connect(target, SIGNAL(increaseAction()), bridge, SLOT(increase()));
        QObject::connect(target, SIGNAL(decreaseAction()), bridge, SLOT(decrease()));
        QObject::connect(target, SIGNAL(scrollUpAction()), bridge, SLOT(scrollUp()));
        QObject::connect(target, SIGNAL(scrollDownAction()), bridge, SLOT(scrollDown()));
        QObject::connect(target, SIGNAL(scrollLeftAction()), bridge, SLOT(scrollLeft()));
        QObject::connect(target, SIGNAL(scrollRightAction()), bridge, SLOT(scrollRight()));
    }
    bridge->actions = std::move(actions);
}

} // namespace accessibility

#include "accessibility.moc"
