/*
 * Finds or makes the click scope that a list tile owns, and keeps each toggle's one connection to
 * the nearest scope above it. A scope is a direct QObject child of its widget, so lookups check
 * only each widget's own children while walking up the parent widgets.
 */
#include "framework/list_tile_clicks.h"

#include "framework/control_widget.h"

ListTileClicks *ListTileClicks::provide(ControlWidget *tile)
{
    if (auto *existing = tile->findChild<ListTileClicks *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ListTileClicks(tile);
}

ListTileClicks *ListTileClicks::of(const ControlWidget *widget)
{
    for (const ControlWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *scope = w->findChild<ListTileClicks *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

void ListTileClicks::click()
{
    if (m_active)
        emit clicked();
}

void ListTileSubscription::refresh(const ControlWidget *widget)
{
    ListTileClicks *scope = ListTileClicks::of(widget);
    // m_scope is a QPointer, so a destroyed scope reads null while the old connection handle may
    // still be set; that case goes on to clear the handle.
    if (scope == m_scope && (scope || !m_connection))
        return;
    QObject::disconnect(m_connection);
    m_connection = {};
    m_scope = scope;
    if (scope)
        m_connection = QObject::connect(scope, &ListTileClicks::clicked, scope, [this] { m_onClick(); });
}
