// A stand-in for the desktop's daemons on a private bus: UPower's display device, the screen
// saver's inhibit interface and the desktop portal's file chooser and mail composer. It logs every call it gets
// (one line each) so tests can check what the client asked for.
//
//   vorn_fake_desktop --log FILE [--pick PATH[,PATH...]] [--save PATH] [--battery LEVEL] [--state N]
//
// org.vorn.FakeDesktop.SetBatteryState(u) on /org/vorn/FakeDesktop changes the battery state
// and emits UPower's PropertiesChanged. Prints "ready" once every name is owned.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// Declared ahead because dump and dumpArgument call each other for nested values.
QString dump(const QVariant &value);

// Renders one D-Bus argument as compact log text: arrays as [a,b], structures as (a,b), maps as
// {k=v}, and other kinds as ?. Each call reads one element from arg, which is what moves the loops
// below toward atEnd.
QString dumpArgument(const QDBusArgument &arg)
{
    QStringList parts;
    switch (arg.currentType()) {
    case QDBusArgument::BasicType:
        return dump(arg.asVariant());
    case QDBusArgument::VariantType:
        // Variants are unwrapped, so the log shows the value inside rather than its wrapper.
        return dump(arg.asVariant().value<QDBusVariant>().variant());
    case QDBusArgument::ArrayType:
        arg.beginArray();
        while (!arg.atEnd())
            parts.append(dumpArgument(arg));
        arg.endArray();
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    case QDBusArgument::StructureType:
        arg.beginStructure();
        while (!arg.atEnd())
            parts.append(dumpArgument(arg));
        arg.endStructure();
        return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    case QDBusArgument::MapType:
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            // The key is read before the value because each read advances arg.
            const QString key = dumpArgument(arg);
            parts.append(key + QLatin1Char('=') + dumpArgument(arg));
            arg.endMapEntry();
        }
        arg.endMap();
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    default:
        return QStringLiteral("?");
    }
}

// Dispatches on what the QVariant holds. Marshalled arguments go to dumpArgument, a QDBusVariant
// is unwrapped, and a QVariantMap is written as {k=v}. Anything else falls back to toString.
QString dump(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return dumpArgument(value.value<QDBusArgument>());
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return dump(value.value<QDBusVariant>().variant());
    if (value.userType() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts.append(it.key() + QLatin1Char('=') + dump(it.value()));
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.userType() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray()).remove(QChar(0));
    return value.toString();
}

// A single virtual object serves all four registered paths and dispatches each message on path,
// interface and member. Battery level and state come from the command line; m_state also changes
// through SetBatteryState, and m_cookie numbers Inhibit calls.
class FakeDesktop : public QDBusVirtualObject {
public:
    FakeDesktop(QString logPath, QStringList picks, QString save, double level, uint state)
        : m_logPath(std::move(logPath)), m_picks(std::move(picks)), m_save(std::move(save)), m_level(level),
          m_state(state)
    {
    }

    // With empty introspection data, clients must call the methods without discovering them.
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override
    {
        const QString path = m.path(), iface = m.interface(), member = m.member();
        QStringList args;
        for (const QVariant &a : m.arguments())
            args.append(dump(a));
        // Each message is logged before dispatch, even one that ends in an error reply, as its
        // member name followed by its dumped arguments.
        log(member + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
        // Properties.Get on the display device, where argument 1 is the property name. Only
        // Percentage, State and IsPresent answer; any other name gets InvalidArgs. The value is
        // wrapped in a QDBusVariant because Get returns a variant.
        if (path == QLatin1String("/org/freedesktop/UPower/devices/DisplayDevice") && member == QLatin1String("Get")) {
            const QString name = m.arguments().value(1).toString();
            QVariant v = name == QLatin1String("Percentage") ? QVariant(m_level)
                       : name == QLatin1String("State") ? QVariant(m_state)
                       : name == QLatin1String("IsPresent") ? QVariant(true) : QVariant();
            if (!v.isValid())
                return bus.send(m.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
            return bus.send(m.createReply(QVariant::fromValue(QDBusVariant(v))));
        }
        if (path == QLatin1String("/org/freedesktop/ScreenSaver") && member == QLatin1String("Inhibit"))
            return bus.send(m.createReply(QVariant::fromValue(++m_cookie)));
        if (path == QLatin1String("/org/freedesktop/ScreenSaver") && member == QLatin1String("UnInhibit"))
            return bus.send(m.createReply());
        if (path == QLatin1String("/org/vorn/FakeDesktop") && member == QLatin1String("SetBatteryState")) {
            m_state = m.arguments().value(0).toUInt();
            // The reply goes out before the signal. PropertiesChanged carries the interface name,
            // a map with the new State and an empty list of invalidated properties.
            bus.send(m.createReply());
            QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("PropertiesChanged"));
            changed << QStringLiteral("org.freedesktop.UPower.Device")
                    << QVariantMap{{QStringLiteral("State"), QVariant::fromValue(m_state)}} << QStringList();
            return bus.send(changed);
        }
        if (path == QLatin1String("/org/freedesktop/portal/desktop")
            && iface == QLatin1String("org.freedesktop.portal.FileChooser")) {
            QStringList uris;
            // SaveFile answers with the --save path and every other FileChooser method with the
            // --pick paths. Empty paths are skipped, and the rest become file URIs.
            for (const QString &p : member == QLatin1String("SaveFile") ? QStringList{m_save} : m_picks) {
                if (!p.isEmpty())
                    uris.append(QUrl::fromLocalFile(p).toString());
            }
            // Argument 2 holds the options that carry handle_token. With no URIs the response code
            // is 1 instead of 0.
            respond(m, bus, qdbus_cast<QVariantMap>(m.arguments().value(2)), uris.isEmpty() ? 1 : 0,
                    {{QStringLiteral("uris"), uris}});
            return true;
        }
        if (path == QLatin1String("/org/freedesktop/portal/desktop") && iface == QLatin1String("org.freedesktop.portal.Email")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(1));
            // Each attachment descriptor is opened read-only and its whole content is logged on an
            // "attachment" line; descriptors that fail to open are skipped. This cast needs the
            // meta type registered in main.
            const auto fds = qdbus_cast<QList<QDBusUnixFileDescriptor>>(options.value(QStringLiteral("attachment_fds")));
            for (const QDBusUnixFileDescriptor &fd : fds) {
                QFile file;
                if (file.open(fd.fileDescriptor(), QIODevice::ReadOnly))
                    log(QStringLiteral("attachment ") + QString::fromUtf8(file.readAll()));
            }
            respond(m, bus, options, 0, {});
            return true;
        }
        // Any other call gets UnknownMethod, after being logged above.
        return bus.send(m.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("fake desktop: no ") + member));
    }

private:
    // Answers a portal call with its request object, then that object's Response signal.
    static void respond(const QDBusMessage &m, const QDBusConnection &bus, const QVariantMap &options, uint code,
                        const QVariantMap &results)
    {
        // The request path comes from the caller's unique name with its first character dropped
        // and dots turned into underscores, so ":1.42" with token "t1" gives .../request/1_42/t1.
        QString sender = m.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The reply returns the request path first. The Response signal on that path follows 50 ms
        // later from the event loop, so a client that subscribes after getting the reply can still
        // receive it.
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        // The connection is copied into the lambda because the timer fires after handleMessage has
        // returned.
        QDBusConnection c = bus;
        QTimer::singleShot(50, [c, request, code, results]() mutable {
            QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            response << code << results;
            c.send(response);
        });
    }

    // Reopens the log in append mode for every line, so each line is on disk as soon as it is
    // written; a line that cannot be written is dropped.
    void log(const QString &line)
    {
        QFile file(m_logPath);
        if (file.open(QIODevice::Append)) {
            file.write(line.toUtf8() + '\n');
        }
    }

    QString m_logPath;
    QStringList m_picks;
    QString m_save;
    double m_level;
    uint m_state;
    uint m_cookie = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Returns the argument after name, or def when the flag is absent or is the last argument.
    auto option = [&a](const char *name, const QString &def = {}) {
        const qsizetype i = a.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < a.size() ? a.at(i + 1) : def;
    };
    // Defaults are a log to /dev/null, battery level 73, state 2 and no picked or saved paths.
    FakeDesktop desktop(option("--log", QStringLiteral("/dev/null")),
                        option("--pick").split(QLatin1Char(','), Qt::SkipEmptyParts), option("--save"),
                        option("--battery", QStringLiteral("73")).toDouble(), option("--state", QStringLiteral("2")).toUInt());
    // Must run before qdbus_cast can read the attachment_fds list of file descriptors.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake desktop: no session bus\n");
        return 1;
    }
    // Objects are registered before the names are owned, so no call reaches a name whose paths are
    // not yet served.
    for (const char *path : {"/org/freedesktop/UPower/devices/DisplayDevice", "/org/freedesktop/ScreenSaver",
                             "/org/freedesktop/portal/desktop", "/org/vorn/FakeDesktop"})
        bus.registerVirtualObject(QLatin1String(path), &desktop);
    for (const char *name : {"org.freedesktop.UPower", "org.freedesktop.ScreenSaver", "org.freedesktop.portal.Desktop",
                             "org.vorn.FakeDesktop"}) {
        // Failing to own any one name exits with status 1.
        if (!bus.registerService(QLatin1String(name))) {
            std::fprintf(stderr, "fake desktop: cannot own %s\n", name);
            return 1;
        }
    }
    // Flushed at once so a test reading stdout through a pipe sees "ready" before the event loop
    // starts.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
