#pragma once

// BackdropStage: what is drawn under a box, gathered onto one item so that a shader can blur it
// (the backdrop blur of translucent surfaces: a container's "blur", the bars of the iOS-style
// look). Used through qml/common/BackdropBlur.qml, which puts a stage under its own area (grown
// by the blur's reach), renders it into a layer and blurs that in two passes.
//
// The stage paints the window's color and, above it, one layer per item that lies behind the
// box: either the given `source` alone, or, without one, every item painted before the box on
// the way from the box up to the window (earlier siblings of the box and of each ancestor, in
// paint order) that reaches into the stage. Each layer shows its item's part under the stage,
// cut to the clips of the item and of its ancestors, and follows the item and the box as they
// move (checked once per frame, before the frame is synchronized). Layers draw their item
// without its own opacity and transform, and an item hidden behind a shader effect shows as it
// is. The box itself, and everything above it, is never part of its backdrop.
//
// Layers need a scene graph with render targets; `active` false (the software renderer, where
// the blur shader cannot run anyway) keeps the stage empty.

#include <QList>
#include <QPointer>
#include <QQuickItem>

class QQmlComponent;

class BackdropStage : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem *box READ box WRITE setBox NOTIFY boxChanged)
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    explicit BackdropStage(QQuickItem *parent = nullptr);
    ~BackdropStage() override;

    QQuickItem *box() const { return m_box; }
    void setBox(QQuickItem *box);
    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    // The items whose layers the stage shows now, bottom first.
    QList<QQuickItem *> layeredItems() const;

    // The items painted before `box` on its way up to the window, bottom first, that reach into
    // `area` (in the box's coordinates).
    static QList<QQuickItem *> itemsBehind(QQuickItem *box, const QRectF &area);

    // Registers the QML type (Vorn.Painting 1.0, BackdropStage); done once, by the render context.
    static void registerQmlType();

signals:
    void boxChanged();
    void sourceChanged();
    void activeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void refresh();
    QQuickItem *makeLayer();

    QPointer<QQuickItem> m_box;
    QPointer<QQuickItem> m_source;
    bool m_active = true;
    QMetaObject::Connection m_frameWatch;
    struct Layer {
        QPointer<QQuickItem> item;  // what the layer shows
        QQuickItem *view = nullptr; // the layer (a ShaderEffectSource), a child of the stage
    };
    QList<Layer> m_layers;
    QQmlComponent *m_layerComponent = nullptr;
};
