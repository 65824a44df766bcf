/*
 * Computes the part of an item that can be seen, and keeps signal connections on its ancestors
 * that report their moves.
 */
#include "layout/viewport.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace viewport {

QRectF visibleRect(const QQuickItem *item)
{
    QQuickWindow *window = item->window();
    if (!window)
        return {};
    // The window's box is mapped into item coordinates, then cut by each clipping ancestor's box,
    // mapped the same way.
    QRectF view = item->mapRectFromScene(QRectF(QPointF(0, 0), window->size()));
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem())
        if (a->clip())
            view &= item->mapRectFromItem(a, QRectF(0, 0, a->width(), a->height()));
    return view;
}

void AncestorWatch::stop()
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

void AncestorWatch::watch(QQuickItem *item, std::function<void()> moved)
{
    // Dropping the earlier connections first keeps repeated calls from doubling them.
    stop();
    for (QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        m_connections << QObject::connect(a, &QQuickItem::xChanged, item, moved);
        m_connections << QObject::connect(a, &QQuickItem::yChanged, item, moved);
        // A parent change alters the ancestor chain, so the whole chain is watched again.
        m_connections << QObject::connect(a, &QQuickItem::parentChanged, item, [this, item, moved] { watch(item, moved); });
    }
    if (item->window())
        m_connections << QObject::connect(item->window(), &QQuickWindow::heightChanged, item, moved);
}

} // namespace viewport
