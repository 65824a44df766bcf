// TransparentPointer: its content takes the pointer as usual, and whatever lies behind the
// wrapper (earlier children of a stack, the parent's own input) receives the same presses, moves
// and releases too. Qt Quick stops at the first item that accepts a press, so the wrapper watches
// the presses its content gets and hands a copy to the topmost item behind it that takes that
// button; that item then also gets the moves and the release of the same press.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "layout/box_layouts.h"
#include "models/errors.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace {

// Children bottom to top, the way they are painted and hit (by z, then in order).
QList<QQuickItem *> stackingOrder(QQuickItem *parent)
{
    QList<QQuickItem *> kids = parent->childItems();
    std::stable_sort(kids.begin(), kids.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    return kids;
}

// The topmost item of the subtree under scenePos that takes the button, or null.
QQuickItem *topmostTaker(QQuickItem *item, QPointF scenePos, Qt::MouseButton button)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const QPointF local = item->mapFromScene(scenePos);
    if (item->clip() && !item->contains(local))
        return nullptr;
    const QList<QQuickItem *> kids = stackingOrder(item);
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        if (QQuickItem *hit = topmostTaker(*it, scenePos, button))
            return hit;
    }
    return (item->acceptedMouseButtons() & button) && item->contains(local) ? item : nullptr;
}

class PassThroughBox : public BoxLayout {
public:
    PassThroughBox() { setFiltersChildMouseEvents(true); }

protected:
    bool childMouseEventFilter(QQuickItem *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            forward(static_cast<QMouseEvent *>(event));
            break;
        default:
            break;
        }
        return false; // the content handles the event as usual
    }

private:
    // The item behind this wrapper at scenePos: the topmost taker among what is stacked below
    // the branch holding the wrapper, at every level up to the window's root.
    QQuickItem *itemBehind(QPointF scenePos, Qt::MouseButton button) const
    {
        for (const QQuickItem *branch = this; QQuickItem *parent = branch->parentItem(); branch = parent) {
            const QList<QQuickItem *> kids = stackingOrder(parent);
            for (qsizetype i = kids.indexOf(branch) - 1; i >= 0; --i) {
                if (QQuickItem *hit = topmostTaker(kids.at(i), scenePos, button))
                    return hit;
            }
            if ((parent->acceptedMouseButtons() & button) && parent->contains(parent->mapFromScene(scenePos)))
                return parent;
        }
        return nullptr;
    }

    void forward(QMouseEvent *event)
    {
        // The filter sees an event once for every item of the content that it is offered to.
        const auto stamp = std::make_tuple(event->type(), event->timestamp(), event->scenePosition());
        if (stamp == m_lastForwarded)
            return;
        m_lastForwarded = stamp;

        const bool press = event->type() == QEvent::MouseButtonPress;
        if (press)
            m_target = itemBehind(event->scenePosition(), event->button());
        if (!m_target)
            return;
        QMouseEvent copy(event->type(), m_target->mapFromScene(event->scenePosition()), event->scenePosition(),
                         event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                         event->pointingDevice());
        copy.setTimestamp(event->timestamp());
        copy.setAccepted(false);
        QPointer<QQuickItem> target = m_target;
        QCoreApplication::sendEvent(target, &copy);
        if (press && !copy.isAccepted())
            m_target = nullptr;
        if (event->type() == QEvent::MouseButtonRelease && !event->buttons())
            m_target = nullptr;
    }

    QPointer<QQuickItem> m_target;
    std::tuple<QEvent::Type, quint64, QPointF> m_lastForwarded{QEvent::None, 0, {}};
};

class TransparentPointerControl : public ItemControlView<PassThroughBox> {
public:
    using ItemControlView::ItemControlView;

    void build() override
    {
        m_item->setChild(buildWidget("content"));
    }
};

} // namespace

std::unique_ptr<ControlView> createTransparentPointerControl(ControlWidget *widget)
{
    return std::make_unique<TransparentPointerControl>(widget);
}
