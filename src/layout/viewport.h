#pragma once

// What items that make their parts only while in view (a data table's rows, a document's blocks)
// share: the part of an item that can be seen, and a watch on the ancestors whose moves (a
// scroll area's content scrolling) bring other parts into view.

#include <QList>
#include <QMetaObject>
#include <QRectF>

#include <functional>

class QQuickItem;

namespace viewport {

// The item's share of its window, cut by every clipping ancestor, in the item's coordinates.
// Empty without a window.
QRectF visibleRect(const QQuickItem *item);

// Calls `moved` whenever an ancestor of the item moves or the window's height changes; follows
// the item when it moves to other parents. Stops when destroyed.
class AncestorWatch {
public:
    AncestorWatch() = default;
    AncestorWatch(const AncestorWatch &) = delete;
    AncestorWatch &operator=(const AncestorWatch &) = delete;
    ~AncestorWatch() { stop(); }
    void watch(QQuickItem *item, std::function<void()> moved);
    void stop();

private:
    QList<QMetaObject::Connection> m_connections;
};

} // namespace viewport
