/*
 * Derives connection details from a page address: local-socket detection, page name, base and
 * asset URIs and the websocket path. It also classifies IP addresses as private by masking IPv4
 * values against fixed ranges. isPrivateHost resolves names that are not address literals first,
 * and answers through the event loop either way.
 */
#include "backend_address.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Removes at most one slash per end: "//a//" becomes "/a/".
QString stripSlashes(QString path)
{
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

bool isUdsPath(const QString &address)
{
    return QUrl(address).scheme().isEmpty();
}

QString getWebPageName(const QString &address)
{
    const QString path = stripSlashes(QUrl(address).path());
    const QStringList segments = path.split(u'/');
    // Example: path "/apps/demo/x/" becomes "apps/demo/x", giving "apps/demo"; a single segment
    // comes back whole.
    if (!path.isEmpty() && segments.size() > 1)
        return segments.mid(0, 2).join(u'/');
    return path;
}

QUrl getBaseUri(const QUrl &address)
{
    QUrl base;
    base.setScheme(address.scheme());
    base.setHost(address.host());
    base.setPort(address.port());
    return base;
}

QUrl getAssetUri(const QUrl &address, const QString &path)
{
    // Empty segments are dropped, so "/app/" plus "/img/a.png" gives "/app/img/a.png"; the
    // address's query and fragment are not kept.
    QStringList segments;
    for (const QString &s : address.path().split(u'/'))
        if (!s.isEmpty())
            segments.append(s);
    for (const QString &s : path.split(u'/'))
        if (!s.isEmpty())
            segments.append(s);
    QUrl uri = getBaseUri(address);
    uri.setPath(u'/' + segments.join(u'/'));
    return uri;
}

bool isUrl(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(https?://|www\\.)"));
    return re.match(text).hasMatch();
}

QString getWebsocketEndpointPath(const QString &path)
{
    QString p = stripSlashes(path);
    // An empty path gives "ws"; "/app/" gives "app/ws".
    if (!p.isEmpty())
        p += u'/';
    return p + QStringLiteral("ws");
}

quint32 ipToInt(const QString &address)
{
    const QHostAddress a(address);
    if (a.protocol() == QAbstractSocket::IPv4Protocol)
        return a.toIPv4Address();
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR b = a.toIPv6Address();
        // Only the first four bytes count, so "::1" gives 0.
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    }
    return 0;
}

bool isPrivateAddress(const QString &ipLiteral)
{
    const QHostAddress a(ipLiteral);
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const quint32 v4 = a.toIPv4Address(&mapped);
        if (!mapped)
            return a.isLoopback() || a.isLinkLocal();
        return isPrivateAddress(QHostAddress(v4).toString());
    }
    if (a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 v = ipToInt(ipLiteral);
    static const struct {
        quint32 network, mask;
    } ranges[] = {
        {0x7F000000u, 0xFF000000u}, // 127.0.0.0/8
        {0xC0A80000u, 0xFFFF0000u}, // 192.168.0.0/16
        {0xAC100000u, 0xFFF00000u}, // 172.16.0.0/12
        {0x0A000000u, 0xFF000000u}, // 10.0.0.0/8
    };
    for (const auto &r : ranges)
        if ((v & r.mask) == r.network)
            return true;
    return false;
}

void isPrivateHost(const QString &host, QObject *context, PrivateHostCallback done)
{
    QString literal = host;
    // Brackets are stripped so "[::1]" parses as a literal.
    if (literal.startsWith(u'[') && literal.endsWith(u']'))
        literal = literal.mid(1, literal.size() - 2);
    if (!QHostAddress(literal).isNull()) {
        // Even a literal answers from the event loop, bound to context like the lookup.
        QTimer::singleShot(0, context, [literal, done = std::move(done)] {
            done(isPrivateAddress(literal), {});
        });
        return;
    }
    QHostInfo::lookupHost(host, context, [host, done = std::move(done)](const QHostInfo &info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            done(std::nullopt, QStringLiteral("Cannot resolve host: ") + host);
            return;
        }
        // Only the first resolved address decides.
        done(isPrivateAddress(info.addresses().first().toString()), {});
    });
}
