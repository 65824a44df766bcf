#pragma once

// The page's route: one string, an address path with an optional query and fragment
// ("/settings/profile?tab=2"). How it starts (the command line, a deep link that came before the
// page), how it changes (the backend pushes one, the desktop hands one over) and the observable
// holder the page reports from.

#include "models/listener_list.h"

#include <QString>
#include <QUrl>

#include <optional>

// The current route; setting the same value again does nothing (no notification).
class RouteState {
public:
    const QString &route() const { return m_route; }
    // True (and listeners notified) when the route changed.
    bool setRoute(const QString &route);
    int addListener(std::function<void()> listener) { return m_listeners.add(std::move(listener)); }
    void removeListener(int id) { m_listeners.remove(id); }

private:
    QString m_route;
    ListenerList m_listeners;
};

// Path (or "/" when empty), then "?query" and "#fragment" when the address has them; scheme,
// host, port and user are dropped. "myapp://host/a/b?x=1" -> "/a/b?x=1"; "" -> "/".
QString normalizeRoute(const QUrl &address);
// A text (a route or a whole address) parsed as an address and normalised; text that does not
// parse as an address gives "/".
QString normalizeRoute(const QString &text);

// Route information that reaches the process before any page can take it: captured by the
// bootstrap (the first non-empty one only) until a page's router is ready; after that every
// pushed address goes to the live pages' routers.
class VornDeepLinkingBootstrap {
public:
    // Called first at start-up; a second call does nothing.
    static void install();
    static bool isInstalled();
    // Hands over an address from the desktop (the command line, another instance). While
    // installed: captured when nothing is captured yet and it is not empty (true), else false.
    // Afterwards: every live router gets it, normalised (true when one took it).
    static bool pushRouteInformation(const QString &address);
    // The page's router exists: later addresses go to it.
    static void markRouterReady();
    // The captured address, cleared by reading.
    static std::optional<QString> takeCaptured();

    // Live routers register here to get pushed addresses (normalised).
    static int addRouter(std::function<void(const QString &route)> router);
    static void removeRouter(int id);
};
