#pragma once

// What the services share: the method-handler life (register on init, remove on dispose, the
// diagnostic lines, "Unknown <Type> method: " for a name the service does not know), argument
// readers, the window that shows the service's page, and asynchronous D-Bus calls that never
// block the UI thread.

#include "extensions/vorn_service.h"
#include "models/value.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ControlWidget;
class QQuickWindow;

class MethodService : public VornService {
public:
    // typeName: the wire type ("Clipboard"); className: the diagnostic name ("ClipboardService").
    MethodService(ControlPtr control, QString typeName, QString className);
    ~MethodService() override;

    void init() override;
    void update() override;
    void dispose() override;

protected:
    // Answers one call through reply (now or later). Returns false for a name the service does
    // not know. A VornError thrown here becomes the call's error text.
    virtual bool handle(const QString &name, const Value &args, const MethodReply &reply) = 0;
    // Runs after init and after every update (subscriptions follow the "on_" properties here).
    virtual void sync() {}
    // Runs on dispose, before the guard goes away.
    virtual void release() {}

    // Parent of every connection, timer and pending call of the service: deleted on dispose,
    // so nothing calls back into a disposed service.
    QObject *guard() const { return m_guard.get(); }
    const QString &typeName() const { return m_typeName; }
    const QString &className() const { return m_className; }
    // True when the control's property is exactly true.
    bool flag(QByteArrayView name) const;

private:
    QString m_typeName;
    QString m_className;
    std::unique_ptr<QObject> m_guard;
    int m_handlerId = -1;
};

namespace services {

// The argument, failing the call with "Missing required argument: <key>" when it is nil.
Value required(const Value &args, const char *key);
// The text of an argument that must be given (any value is taken through its text form).
QString requiredText(const Value &args, const char *key);
// A boolean argument that must be given and be a boolean.
bool requiredBool(const Value &args, const char *key);

// The page widget of the window that shows this control's tree (the first Vorn window when the
// control has no session), or null when there is no such window yet.
ControlWidget *pageWidget(const Control &control);
QQuickWindow *window(const Control &control);

// D-Bus: calls that answer asynchronously (the reply message, an error message on failure),
// bounded by the timeout, so an absent or stuck daemon never hangs the client.
using DBusDone = std::function<void(const QDBusMessage &reply)>;
void dbusCall(const QDBusConnection &bus, const QDBusMessage &call, QObject *context, DBusDone done,
              int timeoutMs = 5000);
// org.freedesktop.DBus.Properties.Get; done gets the property value, or nullopt and the error.
void dbusProperty(const QDBusConnection &bus, const QString &service, const QString &path,
                  const QString &interface, const QString &name, QObject *context,
                  std::function<void(std::optional<QVariant> value, const QString &error)> done,
                  int timeoutMs = 5000);
// The text of a failed reply ("<name>: <message>").
QString dbusErrorText(const QDBusMessage &reply);

} // namespace services

namespace services {
// A receiver for string-based connections (signals of QML objects) that runs a function.
class FunctionSlot : public QObject {
    Q_OBJECT
public:
    FunctionSlot(QObject *parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
public slots:
    void run() { m_fn(); }

private:
    std::function<void()> m_fn;
};
} // namespace services

namespace services {
// Receives a D-Bus signal (QDBusConnection::connect with SLOT(deliver(QDBusMessage))) and hands
// the whole message to a function.
class DBusSignal : public QObject {
    Q_OBJECT
public:
    DBusSignal(QObject *parent, std::function<void(const QDBusMessage &)> fn) : QObject(parent), m_fn(std::move(fn)) {}
public slots:
    void deliver(const QDBusMessage &message) { m_fn(message); }

private:
    std::function<void(const QDBusMessage &)> m_fn;
};

// The system folder ("/sys"), or the folder VORN_SYSFS_ROOT names (a copy of its layout used
// by tests and by machines that expose devices elsewhere).
QString sysfsRoot();
// The trimmed content of a small sysfs file, or nullopt when it cannot be read.
std::optional<QString> readSysfs(const QString &path);
} // namespace services
