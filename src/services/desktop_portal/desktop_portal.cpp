/*
 * Sends requests to the XDG desktop portal and turns each asynchronous answer into one callback.
 * start registers the filter types with Qt's D-Bus type system once. It then subscribes a
 * PortalRequest to the Response signal on the request path predicted from the bus's unique name
 * and a fresh token, and only after that makes the method call. The call's reply may move the
 * subscription to the path the portal actually returned. When Response arrives, onResponse
 * unsubscribes, schedules the request's deletion and passes the response code and results to the
 * stored callback.
 */
#include "services/desktop_portal/desktop_portal.h"

#include "services/service_support.h"

#include <QDBusMetaType>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QUuid>

static const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
static const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Rules travel as D-Bus structures of kind then pattern, and operator>> must read the fields in
// this same order.
QDBusArgument &operator<<(QDBusArgument &arg, const PortalFilterRule &rule)
{
    arg.beginStructure();
    arg << rule.kind << rule.pattern;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, PortalFilterRule &rule)
{
    arg.beginStructure();
    arg >> rule.kind >> rule.pattern;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const PortalFilter &filter)
{
    arg.beginStructure();
    arg << filter.name << filter.rules;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, PortalFilter &filter)
{
    arg.beginStructure();
    arg >> filter.name >> filter.rules;
    arg.endStructure();
    return arg;
}

PortalRequest::PortalRequest(QDBusConnection bus, QString path, Done done, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_path(std::move(path)), m_done(std::move(done))
{
}

void PortalRequest::listen(const QString &path)
{
    m_path = path;
    m_bus.connect(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                  this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::unlisten()
{
    m_bus.disconnect(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                     this, SLOT(onResponse(uint, QVariantMap)));
}

// The callback is moved out before it runs, so a second Response finds m_done empty. deleteLater
// takes effect only at the event loop, so the object is still alive while done runs.
void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    unlisten();
    Done done = std::move(m_done);
    deleteLater();
    if (done)
        done(response, results);
}

// Only on X11 is a parent named: "x11:" plus the first visible Quick window's id in hexadecimal,
// e.g. id 4194305 gives "x11:400001". Other platforms, or no visible window, give an empty string.
QString PortalRequest::parentWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (qobject_cast<QQuickWindow *>(w) && w->isVisible())
            return QStringLiteral("x11:") + QString::number(w->winId(), 16);
    }
    return {};
}

void PortalRequest::start(const QString &interface, const QString &method, QVariantList args, QVariantMap options,
                          QObject *context, Done done, Failed failed)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalFilterRule>();
        qDBusRegisterMetaType<QList<PortalFilterRule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<PortalFilterList>();
        return true;
    }();
    (void)registered;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed(QStringLiteral("no session bus"));
        return;
    }
    // The token is the last segment of the request path, so it must differ per request; Id128
    // gives the UUID as hex digits without braces or dashes.
    const QString token = QStringLiteral("vorn") + QUuid::createUuid().toString(QUuid::Id128);
    // The predicted path uses the unique bus name without its leading colon and with dots as
    // underscores, e.g. ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    auto *request = new PortalRequest(bus, {}, std::move(done), context);
    request->listen(kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    args.append(options);
    call.setArguments(args);
    QPointer<PortalRequest> guard(request);
    services::dbusCall(bus, call, request, [guard, failed](const QDBusMessage &reply) {
        if (!guard)
            return;
        // A failed or empty reply means the portal was never asked: the subscription is dropped
        // and only failed runs, never done.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            guard->unlisten();
            guard->deleteLater();
            failed(services::dbusErrorText(reply));
            return;
        }
        // An older portal may answer on another path than the one predicted.
        const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
        if (!path.isEmpty() && path != guard->m_path) {
            guard->unlisten();
            guard->listen(path);
        }
    }, 5000);
}

namespace portal {
// Result lists may arrive still wrapped in a QDBusArgument; those are demarshalled as a string
// list, and any other value goes through QVariant's own conversion.
QStringList strings(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>()) {
        QStringList out;
        value.value<QDBusArgument>() >> out;
        return out;
    }
    return value.toStringList();
}
} // namespace portal
