/*
 * Implements the MethodService life cycle and the helpers the services share. init logs the
 * control, installs an invoke listener that wraps each reply so it answers at most once and routes
 * the call to handle, then runs sync. update runs sync again. dispose removes the listener, calls
 * release and deletes the guard object. The services namespace adds argument readers that throw,
 * which the listener turns into call errors. It also finds the Quick window that shows the
 * control's Page, runs D-Bus calls and property reads tied to a context object, and reads sysfs
 * files under a root that an environment variable can override.
 */
#include "services/service_support.h"

#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QQuickWindow>

MethodService::MethodService(ControlPtr control, QString typeName, QString className)
    : VornService(std::move(control)), m_typeName(std::move(typeName)), m_className(std::move(className)),
      m_guard(std::make_unique<QObject>())
{
}

MethodService::~MethodService() = default;

void MethodService::init()
{
    const Control &c = *control();
    VORN_DEBUG(QStringLiteral("%1(%2).init: %3").arg(m_className).arg(c.id()).arg(Value(c.properties()).toText()));
    m_handlerId = control()->addInvokeMethodListener([this](const QString &name, const Value &args, MethodReply reply) {
        VORN_DEBUG(QStringLiteral("%1.%2(%3)").arg(m_className, name, args.toText()));
        // A handler replies once; a failure after it replied stays a diagnostic.
        auto replied = std::make_shared<bool>(false);
        MethodReply once = [replied, reply](Value result, std::optional<QString> error) {
            if (*replied)
                return;
            *replied = true;
            reply(std::move(result), std::move(error));
        };
        try {
            // A false return answers, e.g., "Unknown Gyroscope method: start".
            if (!handle(name, args, once))
                once({}, QStringLiteral("Unknown %1 method: %2").arg(m_typeName, name));
        } catch (const std::exception &e) {
            // A VornError's message is preferred; any other std::exception gives its what() text,
            // decoded as UTF-8.
            const QString text = dynamic_cast<const VornError *>(&e) ? static_cast<const VornError &>(e).message()
                                                                    : QString::fromUtf8(e.what());
            if (*replied)
                VORN_DEBUG(QStringLiteral("%1.%2 failed after answering: %3").arg(m_className, name, text));
            // If the handler already replied, once ignores this call, and the error remains only
            // the diagnostic above.
            once({}, text);
        }
    });
    // sync runs only after the listener is registered, so calls made while it runs are already
    // routed.
    sync();
}

void MethodService::update()
{
    const Control &c = *control();
    VORN_DEBUG(QStringLiteral("%1(%2).update: %3").arg(m_className).arg(c.id()).arg(Value(c.properties()).toText()));
    sync();
}

void MethodService::dispose()
{
    VORN_DEBUG(QStringLiteral("%1(%2).dispose()").arg(m_className).arg(control()->id()));
    // The id is -1 after removal, so a second dispose does not remove the listener twice.
    if (m_handlerId >= 0)
        control()->removeInvokeMethodListener(m_handlerId);
    m_handlerId = -1;
    // release runs before the guard is reset, so services can drop their pointers to the guard's
    // children before those children are deleted.
    release();
    m_guard.reset();
}

bool MethodService::flag(QByteArrayView name) const
{
    const Value v = control()->get(name);
    // Nil, strings such as "true", and numbers all count as false.
    return v.isBool() && v.toBool();
}

namespace services {

Value required(const Value &args, const char *key)
{
    Value v = args[key];
    // Only nil counts as missing; false, 0 and an empty string are accepted.
    if (v.isNil())
        throw VornError(QStringLiteral("Missing required argument: ") + QLatin1String(key));
    return v;
}

QString requiredText(const Value &args, const char *key)
{
    const Value v = required(args, key);
    // A non-string value is taken through its text form, so a number argument is read as its
    // digits.
    return v.isString() ? v.toString() : v.toText();
}

bool requiredBool(const Value &args, const char *key)
{
    const Value v = required(args, key);
    if (!v.isBool())
        throw TypeError(QStringLiteral("Argument %1 must be a boolean, not %2").arg(QLatin1String(key), v.typeName()));
    return v.toBool();
}

// Depth-first search over the item tree for the first ControlWidget whose control is a "Page" of
// the same host. A null host matches any page.
static ControlWidget *findPage(QQuickItem *item, const ControlHost *host)
{
    if (auto *w = qobject_cast<ControlWidget *>(item)) {
        if (w->control() && w->control()->type() == QLatin1String("Page")
            && (!host || w->control()->host() == host))
            return w;
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (ControlWidget *found = findPage(child, host))
            return found;
    }
    return nullptr;
}

ControlWidget *pageWidget(const Control &control)
{
    const ControlHost *host = control.host();
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(w)) {
            if (ControlWidget *page = findPage(quick->contentItem(), host))
                return page;
        }
    }
    return nullptr;
}

QQuickWindow *window(const Control &control)
{
    // Without a matching page, this falls back to the first QQuickWindow in top-level order, and
    // returns null when there is none.
    if (ControlWidget *page = pageWidget(control))
        return page->window();
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(w))
            return quick;
    }
    return nullptr;
}

void dbusCall(const QDBusConnection &bus, const QDBusMessage &call, QObject *context, DBusDone done, int timeoutMs)
{
    // On a disconnected bus, done runs synchronously with a synthesized error reply before
    // dbusCall returns, so callers must allow done to run at once.
    if (!bus.isConnected()) {
        done(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                   QStringLiteral("no D-Bus connection")));
        return;
    }
    // The watcher is a child of context, so destroying the context deletes the watcher and its
    // connection, and done is then never called.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        // deleteLater is used because this runs inside the watcher's own finished signal.
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void dbusProperty(const QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                  const QString &name, QObject *context,
                  std::function<void(std::optional<QVariant>, const QString &)> done, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    dbusCall(bus, call, context, [done](const QDBusMessage &reply) {
        // An error reply and a reply without arguments both report failure. For the latter,
        // dbusErrorText gives "unexpected D-Bus reply".
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done(std::nullopt, dbusErrorText(reply));
            return;
        }
        // Properties.Get returns the value wrapped in a D-Bus variant, which is unwrapped here.
        done(reply.arguments().first().value<QDBusVariant>().variant(), {});
    }, timeoutMs);
}

QString dbusErrorText(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return QStringLiteral("unexpected D-Bus reply");
    // Gives "<name>: <message>", or just the error name when the message is empty.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace services

#include <QFile>

namespace services {

QString sysfsRoot()
{
    // An empty variable counts as unset.
    const QString root = qEnvironmentVariable("VORN_SYSFS_ROOT");
    return root.isEmpty() ? QStringLiteral("/sys") : root;
}

std::optional<QString> readSysfs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 4096 bytes and trims the trailing newline that sysfs attributes end with.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

} // namespace services
