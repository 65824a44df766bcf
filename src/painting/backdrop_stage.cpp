/*
 * Gathers what lies behind a box onto one item, so that a shader can blur it. The stage paints the
 * window's color as a rectangle node. Above it, it keeps one ShaderEffectSource child per backdrop
 * item, built from an inline QML component. refresh() finds the items (the `source`, or
 * itemsBehind() of the box) and reuses, reconfigures or deletes layers in order. Each setter calls
 * refresh(), and so does every afterAnimating of the window the stage is in, so layers follow
 * moving items frame by frame.
 */
#include "painting/backdrop_stage.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include <algorithm>

namespace {

// How far an item's drawing may reach beyond its own and its children's rectangles (shadows,
// borders drawn outside) and still be taken as lying under the stage.
constexpr qreal kOverflowReach = 32;

} // namespace

BackdropStage::BackdropStage(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag updatePaintNode() is never called and the window-color base would not be
    // drawn.
    setFlag(ItemHasContents);
}

BackdropStage::~BackdropStage()
{
    // The frame connection would otherwise go on calling refresh() on the window after the stage
    // is gone.
    QObject::disconnect(m_frameWatch);
}

void BackdropStage::registerQmlType()
{
    static const bool once = [] {
        qmlRegisterType<BackdropStage>("Vorn.Painting", 1, 0, "BackdropStage");
        return true;
    }();
    Q_UNUSED(once);
}

void BackdropStage::setBox(QQuickItem *box)
{
    if (box == m_box)
        return;
    m_box = box;
    emit boxChanged();
    refresh();
}

void BackdropStage::setSource(QQuickItem *source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    refresh();
}

void BackdropStage::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    refresh();
}

QList<QQuickItem *> BackdropStage::layeredItems() const
{
    QList<QQuickItem *> items;
    for (const Layer &layer : m_layers)
        if (layer.item)
            items << layer.item;
    return items;
}

QList<QQuickItem *> BackdropStage::itemsBehind(QQuickItem *box, const QRectF &area)
{
    // Siblings on every level are compared in scene coordinates, so each level can be tested
    // against the same rectangle.
    const QRectF sceneArea = box->mapRectToScene(area);
    QList<QQuickItem *> items;
    // Walks from the box up to the root item. `child` is always the item on the path at the level
    // whose siblings `parent` holds.
    for (QQuickItem *child = box, *parent = box->parentItem(); parent; child = parent, parent = parent->parentItem()) {
        QList<QQuickItem *> siblings = parent->childItems();
        // Sorting by z with a stable sort keeps child order among equal z, which gives the order
        // in which the siblings are painted.
        std::stable_sort(siblings.begin(), siblings.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
        QList<QQuickItem *> level;
        for (QQuickItem *sibling : std::as_const(siblings)) {
            // Siblings from here on paint above the path item, so they are never part of its
            // backdrop.
            if (sibling == child)
                break;
            if (!sibling->isVisible() || sibling->opacity() <= 0)
                continue;
            // Example: a 100×40 sibling at scene (0,0) with no children reaches (-32,-32) to
            // (132,72), so a stage up to 32 px beside it still counts it.
            const QRectF reach = sibling->mapRectToScene(sibling->boundingRect().united(sibling->childrenRect()))
                                     .adjusted(-kOverflowReach, -kOverflowReach, kOverflowReach, kOverflowReach);
            if (reach.intersects(sceneArea))
                level << sibling;
        }
        items = level + items; // an ancestor's earlier siblings lie further behind
    }
    return items;
}

QQuickItem *BackdropStage::makeLayer()
{
    // A stage not created by a QML engine has no engine, so it gets no layers at all.
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    if (!m_layerComponent) {
        m_layerComponent = new QQmlComponent(engine, this);
        // Built once, then reused for every layer. Each layer is parented to the stage later, so
        // layers made later paint above earlier ones, bottom first.
        m_layerComponent->setData("import QtQuick\nShaderEffectSource { live: true; smooth: true }", QUrl());
    }
    auto *layer = qobject_cast<QQuickItem *>(m_layerComponent->create(qmlContext(this)));
    if (layer)
        layer->setParentItem(this);
    return layer;
}

void BackdropStage::refresh()
{
    // The list stays empty when the stage is inactive, has no box, is in no window or has zero
    // size. In that case the loop at the end deletes every layer.
    QList<QQuickItem *> items;
    const QRectF stageRect(0, 0, width(), height());
    if (m_active && m_box && window() && !stageRect.isEmpty()) {
        if (!m_source)
            items = itemsBehind(m_box, m_box->mapRectFromItem(this, stageRect));
        else if (m_source->isVisible())
            items = {m_source.data()};
    }

    int used = 0;
    for (QQuickItem *item : std::as_const(items)) {
        // The part of the stage where the item can show: its own clip and its ancestors'.
        QRectF area = stageRect;
        for (QQuickItem *p = item; p; p = p->parentItem())
            if (p->clip())
                area &= mapRectFromItem(p, p->boundingRect());
        // An item clipped out entirely uses no layer, so the next item takes that slot.
        if (area.isEmpty())
            continue;
        // Layers are reused in order and created only when all existing ones are taken. If
        // creation fails, the remaining items get no layer.
        if (used == m_layers.size()) {
            QQuickItem *view = makeLayer();
            if (!view)
                break;
            m_layers.append({nullptr, view});
        }
        Layer &layer = m_layers[used++];
        QQuickItem *view = layer.view;
        // refresh() runs every frame, so each property of the layer is written only when it
        // differs.
        if (layer.item != item) {
            layer.item = item;
            view->setProperty("sourceItem", QVariant::fromValue(item));
        }
        const QRectF sourceRect = item->mapRectFromItem(this, area);
        if (view->property("sourceRect").toRectF() != sourceRect)
            view->setProperty("sourceRect", sourceRect);
        // The layer sits exactly over the visible part of the item, in stage coordinates.
        if (QRectF(view->position(), view->size()) != area) {
            view->setPosition(area.topLeft());
            view->setSize(area.size());
        }
    }
    // Layers beyond those used this time are deleted. `view` is a plain child pointer owned
    // through this list.
    while (m_layers.size() > used)
        delete m_layers.takeLast().view;
}

QSGNode *BackdropStage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The only node this item ever returns is a rectangle node, so `old` is one of those or null.
    auto *node = static_cast<QSGRectangleNode *>(old);
    if (!window() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = window()->createRectangleNode();
    node->setRect(boundingRect());
    // Parts of the stage that no layer covers show the window's background.
    node->setColor(window()->color());
    return node;
}

void BackdropStage::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemSceneChange) {
        // The previous window, if any, stops driving refresh().
        QObject::disconnect(m_frameWatch);
        if (data.window) {
            // Before each frame is synchronized: what lies behind may have moved, come or gone.
            m_frameWatch = connect(data.window, &QQuickWindow::afterAnimating, this, &BackdropStage::refresh);
            // UniqueConnection keeps a return to the same window from adding a second connection.
            connect(data.window, &QQuickWindow::colorChanged, this, &QQuickItem::update, Qt::UniqueConnection);
        }
        // Runs at once as well. When the stage leaves its window, window() is null and this
        // deletes all layers.
        refresh();
    }
    QQuickItem::itemChange(change, data);
}
