#pragma once

// Requests to the XDG desktop portal (org.freedesktop.portal.Desktop on the session bus): a
// method call returns a request object whose "Response" signal carries the user's answer.
// The signal is subscribed before the call (on the path the portal will use), so no answer is
// missed; a portal that is absent or does not answer the call fails fast.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>

struct PortalFilterRule {
    uint kind = 0; // 0: glob pattern, 1: MIME type
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<PortalFilterRule> rules;
};
using PortalFilterList = QList<PortalFilter>;
Q_DECLARE_METATYPE(PortalFilterRule)
Q_DECLARE_METATYPE(PortalFilter)
Q_DECLARE_METATYPE(PortalFilterList)

QDBusArgument &operator<<(QDBusArgument &arg, const PortalFilterRule &rule);
const QDBusArgument &operator>>(const QDBusArgument &arg, PortalFilterRule &rule);
QDBusArgument &operator<<(QDBusArgument &arg, const PortalFilter &filter);
const QDBusArgument &operator>>(const QDBusArgument &arg, PortalFilter &filter);

class PortalRequest : public QObject {
    Q_OBJECT
public:
    // response: 0 success, 1 cancelled by the user, 2 ended otherwise; results per method.
    using Done = std::function<void(uint response, const QVariantMap &results)>;
    // error: the portal could not be asked (no bus, no portal, the call failed).
    using Failed = std::function<void(const QString &error)>;

    // Calls interface.method(args..., options) on the portal; options get a "handle_token".
    static void start(const QString &interface, const QString &method, QVariantList args, QVariantMap options,
                      QObject *context, Done done, Failed failed);
    // The parent window identifier the portal places its dialog over ("x11:<id>" or empty).
    static QString parentWindow();

private slots:
    void onResponse(uint response, const QVariantMap &results);

private:
    PortalRequest(QDBusConnection bus, QString path, Done done, QObject *parent);
    void listen(const QString &path);
    void unlisten();

    QDBusConnection m_bus;
    QString m_path;
    Done m_done;
};

namespace portal {
// A list of texts from a result value (a QStringList, or a D-Bus "as").
QStringList strings(const QVariant &value);
}
