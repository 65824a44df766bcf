/*
 * Holds the current route with change notification, turns addresses into route strings, and keeps
 * process-wide deep-link state in a function-local static. While installed, the first non-empty
 * pushed address is stored for takeCaptured; after markRouterReady each pushed address is
 * normalised and handed to every registered router.
 */
#include "routing/route_state.h"

#include "models/diagnostics.h"

#include <QHash>

bool RouteState::setRoute(const QString &route)
{
    // An equal route returns false and notifies nobody.
    if (route == m_route)
        return false;
    m_route = route;
    m_listeners.notify();
    return true;
}

QString normalizeRoute(const QUrl &address)
{
    // FullyEncoded keeps percent-encoding, so a space in the path stays "%20".
    QString route = address.path(QUrl::FullyEncoded);
    if (route.isEmpty())
        route = QStringLiteral("/");
    else if (!route.startsWith(QLatin1Char('/')))
        route.prepend(QLatin1Char('/'));
    if (address.hasQuery())
        route += QLatin1Char('?') + address.query(QUrl::FullyEncoded);
    if (address.hasFragment())
        route += QLatin1Char('#') + address.fragment(QUrl::FullyEncoded);
    return route;
}

QString normalizeRoute(const QString &text)
{
    // Surrounding whitespace is dropped before parsing; in strict mode an address Qt rejects gives
    // "/".
    const QUrl address(text.trimmed(), QUrl::StrictMode);
    return address.isValid() ? normalizeRoute(address) : QStringLiteral("/");
}

namespace {

struct Bootstrap {
    bool installed = false;
    std::optional<QString> captured;
    QHash<int, std::function<void(const QString &)>> routers;
    int nextRouter = 1;
};

Bootstrap &bootstrap()
{
    static Bootstrap b;
    return b;
}

} // namespace

void VornDeepLinkingBootstrap::install()
{
    bootstrap().installed = true;
}

bool VornDeepLinkingBootstrap::isInstalled() { return bootstrap().installed; }

bool VornDeepLinkingBootstrap::pushRouteInformation(const QString &address)
{
    Bootstrap &b = bootstrap();
    if (b.installed) {
        // After the first capture every further address is refused, as is a blank one.
        if (b.captured || address.trimmed().isEmpty())
            return false;
        VORN_DEBUG(QStringLiteral("Deep link captured before the page: ") + address);
        b.captured = address;
        return true;
    }
    const QString route = normalizeRoute(address);
    const auto routers = b.routers; // a router may go away while it handles the route
    for (const auto &router : routers)
        router(route);
    // True whenever at least one router was registered, whatever the routers did with the route.
    return !routers.isEmpty();
}

void VornDeepLinkingBootstrap::markRouterReady()
{
    bootstrap().installed = false;
}

std::optional<QString> VornDeepLinkingBootstrap::takeCaptured() { return std::exchange(bootstrap().captured, std::nullopt); }

int VornDeepLinkingBootstrap::addRouter(std::function<void(const QString &)> router)
{
    Bootstrap &b = bootstrap();
    b.routers.insert(b.nextRouter, std::move(router));
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    return b.nextRouter++;
}

void VornDeepLinkingBootstrap::removeRouter(int id) { bootstrap().routers.remove(id); }
