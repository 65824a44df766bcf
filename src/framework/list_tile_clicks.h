#pragma once

// ListTileClicks: the scope through which a tapped list tile toggles the toggle inside it.
//
// A list tile view (or any view that wants its taps to reach the toggles in its content) makes
// one scope on its own widget *before* it builds its children, and keeps it in step at every
// build:
//
//   ListTileClicks *clicks = ListTileClicks::provide(widget());   // the same object each time
//   clicks->setActive(control()->getBool("toggle_inputs") && !control()->disabled());
//   ...on a tap of the tile: clicks->click();
//
// The toggles inside (check boxes, radios, switches) follow the nearest scope above them with a
// ListTileSubscription that they refresh at each of their builds: it finds the scope again (the
// surroundings may have changed), moves the connection when the scope is another one, and drops
// it with the view. A click reaches the subscribers only while the scope is active, so a
// disabled tile sends nothing; a toggle that is disabled itself ignores the click.

#include <QObject>
#include <QPointer>

#include <functional>

class ControlWidget;

class ListTileClicks : public QObject {
    Q_OBJECT
public:
    // The scope on this widget, made on the first call (owned by the widget).
    static ListTileClicks *provide(ControlWidget *tile);
    // The scope of the nearest enclosing widget (this one excluded) that provides one, or null.
    static ListTileClicks *of(const ControlWidget *widget);

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    // One tap of the tile: tells the subscribers while the scope is active.
    void click();

signals:
    void clicked();

private:
    explicit ListTileClicks(QObject *parent) : QObject(parent) {}
    bool m_active = false;
};

// A toggle's link to the nearest scope; refresh() at every build, destroyed with the view.
class ListTileSubscription {
public:
    explicit ListTileSubscription(std::function<void()> onClick) : m_onClick(std::move(onClick)) {}
    ~ListTileSubscription() { QObject::disconnect(m_connection); }
    ListTileSubscription(const ListTileSubscription &) = delete;
    ListTileSubscription &operator=(const ListTileSubscription &) = delete;

    // Looks up the scope around the widget again and moves the connection when it changed.
    void refresh(const ControlWidget *widget);

private:
    std::function<void()> m_onClick;
    QPointer<ListTileClicks> m_scope;
    QMetaObject::Connection m_connection;
};
