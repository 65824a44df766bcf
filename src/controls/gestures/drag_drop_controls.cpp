// Draggable and DragTarget: a press on a draggable that moves past the slop lifts a feedback
// that follows the pointer above the page; targets under the pointer are asked whether they
// take it (same group) and report its moves, its drop and its leaving.

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/pointer_area.h"
#include "controls/gestures/pointer_tracks.h"
#include "controls/gestures/region_semantics.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

namespace {

using namespace Qt::Literals::StringLiterals;

// Pairs Draggable and DragTarget only through a shared list of live targets, which each Draggable
// scans on every pointer move. A kept press becomes a drag once it passes the pan slop and the
// optional affinity. startDrag puts a feedback item above the window content, and follow moves it
// and picks the deepest target under the pointer. endDrag removes the feedback and either drops
// onto an accepting target or leaves. A target accepts only when its group string equals the
// draggable's, both defaulting to "default"; only accepting targets hear move, leave and accept.
class DragTargetControl;

// The drag targets on screen, in the order they were made.
QList<DragTargetControl *> &dragTargets()
{
    // A function-local static, so it exists before the first target registers; targets add
    // themselves when made and remove themselves when destroyed.
    static QList<DragTargetControl *> targets;
    return targets;
}

class DragTargetControl : public ItemControlView<BoxLayout> {
public:
    explicit DragTargetControl(ControlWidget *widget) : ItemControlView(widget) { dragTargets().append(this); }
    ~DragTargetControl() override { dragTargets().removeOne(this); }

    void build() override
    {
        VORN_DEBUG(u"DragTarget build: %1"_s.arg(control()->id()));
        ControlWidget *content = buildWidget("content");
        // The content is what the pointer is tested against, so it is required.
        if (!content)
            throw VornError(u"DragTarget.content must be visible"_s);
        m_item->setChild(content);
    }

    QString group() const { return control()->getString("group", u"default"_s); }
    // How deep the target lies in its window when the scene point is over it, else -1.
    int depthAt(QQuickWindow *window, QPointF scene) const
    {
        // Targets in another window, hidden, or not containing the point answer -1.
        if (m_item->window() != window || !m_item->isVisible() || !m_item->contains(m_item->mapFromScene(scene)))
            return -1;
        int depth = 0;
        // Depth is the count of ancestors, so a target nested inside another lies deeper and wins:
        // inside a target at depth 3, one at depth 5 is chosen.
        for (QQuickItem *p = m_item->parentItem(); p; p = p->parentItem())
            ++depth;
        return depth;
    }
    void send(const QString &event, const Value &data) { control()->triggerEvent(event, data); }
};

class DraggableControl : public ItemControlView<PointerArea>, public PointerAreaHandler {
public:
    explicit DraggableControl(ControlWidget *widget) : ItemControlView(widget) { m_item->setHandler(this); }
    ~DraggableControl() override
    {
        m_item->setHandler(nullptr);
        // Ends any drag without a drop, so the feedback, the override cursor and the target's
        // leave are settled before the item goes.
        endDrag(false);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(u"Draggable build: %1"_s.arg(c.id()));
        m_content = buildWidget("content");
        if (!m_content)
            throw VornError(u"Draggable.content must be visible"_s);
        m_whenDragging = buildWidget("content_when_dragging");
        m_feedbackContent = buildWidget("content_feedback");
        // A rebuild during a drag keeps showing the dragging content.
        m_item->setChild(m_dragging && m_whenDragging ? m_whenDragging : m_content);
        m_item->setButtons(Qt::LeftButton);
        m_item->setCursor(Qt::OpenHandCursor);
        m_semantics.set(accessibility::Semantics{
            .role = QAccessible::Grouping,
            .description = u"Draggable onto drop targets of the group \"%1\""_s.arg(c.getString("group", u"default"_s))});
    }

    bool pointerPress(const PointerPoint &p) override
    {
        // Only a limit of 0 is checked here, and it turns dragging off.
        if (control()->disabled() || control()->getInt("max_simultaneous_drags", 1) == 0)
            return false;
        m_press = p;
        return true;
    }

    void pointerMove(const PointerPoint &p) override
    {
        if (!m_dragging) {
            const QPointF moved = p.global - m_press.global;
            // The slop applies to the straight distance, both axes together.
            if (QLineF({}, moved).length() <= panSlop(p.kind))
                return;
            const QString affinity = control()->getString("affinity").toLower();
            // With horizontal affinity, moving 5 across and 12 down hands the stream back; equal
            // components still start the drag.
            if ((affinity == "horizontal"_L1 && std::abs(moved.x()) < std::abs(moved.y()))
                || (affinity == "vertical"_L1 && std::abs(moved.y()) < std::abs(moved.x()))) {
                m_item->cancelStream(); // the drag lost to the other axis
                return;
            }
            startDrag();
        }
        follow(p.global);
    }

    void pointerRelease(const PointerPoint &p) override
    {
        if (!m_dragging)
            return;
        // The final position is applied without a move event; accept carries it instead.
        follow(p.global, false);
        endDrag(true);
    }

    void pointerCancel() override { endDrag(false); }

private:
    void startDrag()
    {
        m_dragging = true;
        m_item->keepStream(true);
        control()->triggerEvent(u"drag_start"_s);
        QQuickWindow *window = m_item->window();
        if (m_feedbackContent) {
            m_feedback = m_feedbackContent;
            // Given feedback content is moved onto the window's content item and laid out within
            // the window size; without it, a DragFeedbackCopy visual of the content is created
            // there.
            m_feedbackContent->setParentItem(window->contentItem());
            m_feedbackContent->layout(LayoutConstraints::loose(window->size()));
        } else {
            m_copy = context()->createVisual(u"DragFeedbackCopy"_s, window->contentItem(),
                                             {{"source", QVariant::fromValue<QQuickItem *>(m_content)}});
            m_feedback = m_copy;
        }
        // Far above the page and disabled, so the feedback takes no input while it follows the
        // pointer.
        m_feedback->setZ(1e6);
        m_feedback->setEnabled(false);
        // The draggable's top-left in scene coordinates, which the feedback keeps at the press
        // offset from the pointer.
        m_origin = m_item->mapToScene(QPointF(0, 0));
        // Paired with restoreOverrideCursor in endDrag.
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        if (m_whenDragging)
            m_item->setChild(m_whenDragging);
    }

    // Moves the feedback with the pointer; reportMove: an accepting target hears of it.
    void follow(QPointF scene, bool reportMove = true)
    {
        // Origin (100,200), press at (110,210) and pointer at (150,230) give (140,220); a
        // horizontal axis keeps y at 200.
        QPointF topLeft = m_origin + (scene - m_press.global);
        const QString axis = control()->getString("axis").toLower();
        if (axis == "horizontal"_L1)
            topLeft.setY(m_origin.y());
        else if (axis == "vertical"_L1)
            topLeft.setX(m_origin.x());
        if (m_feedback)
            m_feedback->setPosition(topLeft);
        m_position = topLeft;
        // The deepest target under the pointer is the one in play.
        DragTargetControl *over = nullptr;
        int best = -1;
        // Ties keep the earlier-made target, since only a strictly greater depth replaces it.
        for (DragTargetControl *t : dragTargets()) {
            const int depth = t->depthAt(m_item->window(), scene);
            if (depth > best) {
                best = depth;
                over = t;
            }
        }
        if (over != m_target) {
            // Switching targets ends the old one before the new one is asked; a target with
            // another group still hears will_accept, with accept false.
            leaveTarget();
            m_target = over;
            if (m_target) {
                m_accepted = m_target->group() == group();
                m_target->send(u"will_accept"_s, ValueMap{{"accept", m_accepted}, {"src_id", control()->id()}});
            }
        }
        if (m_target && m_accepted && reportMove)
            m_target->send(u"move"_s, payload());
    }

    ValueMap payload() const { return ValueMap{{"src_id", control()->id()}, {"x", m_position.x()}, {"y", m_position.y()}}; }
    QString group() const { return control()->getString("group", u"default"_s); }

    void leaveTarget()
    {
        // The stored pointer is only used while it is still in the live list, as the target may
        // have been destroyed during the drag.
        if (m_target && m_accepted && dragTargets().contains(m_target))
            m_target->send(u"leave"_s, ValueMap{{"src_id", control()->id()}});
        m_target = nullptr;
        m_accepted = false;
    }

    void endDrag(bool dropped)
    {
        // Calls after the first, such as the destructor after a release, do nothing.
        if (!m_dragging)
            return;
        m_dragging = false;
        m_item->keepStream(false);
        QGuiApplication::restoreOverrideCursor();
        // The generated copy is owned and deleted; given feedback content is only detached from
        // the window.
        if (m_copy) {
            delete m_copy;
            m_copy = nullptr;
        } else if (m_feedback) {
            m_feedback->setParentItem(nullptr);
        }
        m_feedback = nullptr;
        m_item->setChild(m_content);
        // A drop sends accept with the final position and drag_complete with the group, and the
        // target is then cleared without a leave.
        if (dropped && m_target && m_accepted && dragTargets().contains(m_target)) {
            m_target->send(u"accept"_s, payload());
            m_target = nullptr;
            control()->triggerEvent(u"drag_complete"_s, group());
        } else {
            leaveTarget();
        }
    }

    QPointer<ControlWidget> m_content, m_whenDragging, m_feedbackContent;
    RegionSemantics m_semantics{context(), m_item};
    // Becomes null on its own if the item is destroyed.
    QPointer<QQuickItem> m_feedback;
    QQuickItem *m_copy = nullptr;
    PointerPoint m_press;
    QPointF m_origin, m_position;
    bool m_dragging = false;
    // Raw pointer, checked against dragTargets() before each use.
    DragTargetControl *m_target = nullptr;
    bool m_accepted = false;
};

} // namespace

std::unique_ptr<ControlView> createDraggableControl(ControlWidget *widget)
{
    return std::make_unique<DraggableControl>(widget);
}

std::unique_ptr<ControlView> createDragTargetControl(ControlWidget *widget)
{
    return std::make_unique<DragTargetControl>(widget);
}
