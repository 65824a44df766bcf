#pragma once

// Functions over page addresses ("tcp://host:port", a local socket path, "http(s)://...").

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// True when the address has no scheme: a local (Unix domain) socket path.
bool isUdsPath(const QString &address);
// The address's path without one leading and one trailing "/", cut to its first two segments.
QString getWebPageName(const QString &address);
// Scheme, host and port of the address only.
QUrl getBaseUri(const QUrl &address);
// Scheme, host and port of the address, its path segments followed by those of path.
QUrl getAssetUri(const QUrl &address, const QString &path);
// True when the text starts with "http://", "https://" or "www.".
bool isUrl(const QString &text);
// The path without one leading and one trailing "/", then "/" if not empty, then "ws".
QString getWebsocketEndpointPath(const QString &path);
// The first four bytes of a parsed address as a big-endian integer (0 when it does not parse).
quint32 ipToInt(const QString &address);
// Private: IPv4 loopback, 192.168/16, 172.16/12, 10/8; IPv6 loopback or link-local.
bool isPrivateAddress(const QString &ipLiteral);

// Resolves host (unless it is an address literal) and tells whether its first address is private.
// done gets the answer, or an error text ("Cannot resolve host: <host>"); it runs from the event
// loop, and not at all once context is gone.
using PrivateHostCallback = std::function<void(std::optional<bool> isPrivate, QString error)>;
void isPrivateHost(const QString &host, QObject *context, PrivateHostCallback done);
