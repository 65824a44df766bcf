#include "framework/child_slots.h"

#include "framework/control_widget.h"

ChildSlots::~ChildSlots()
{
    for (auto &slot : m_slots) {
        for (ControlWidget *w : std::as_const(slot))
            w->retire();
    }
}

QList<ControlWidget *> ChildSlots::reconcile(QByteArrayView slotName, const QList<ControlPtr> &controls)
{
    auto &slot = m_slots[slotName.toByteArray()];
    QHash<qint64, ControlWidget *> next;
    next.reserve(controls.size());
    QList<ControlWidget *> out;
    out.reserve(controls.size());
    for (const ControlPtr &c : controls) {
        ControlWidget *w = slot.take(c->id());
        if (w) {
            if (w->control() != c)
                w->setControl(c);
        } else {
            w = new ControlWidget(c, m_owner->context(), m_owner);
        }
        if (ControlWidget *dup = next.value(c->id()))
            dup->retire(); // the same id twice: the later one wins
        next.insert(c->id(), w);
        out.append(w);
    }
    for (ControlWidget *gone : std::as_const(slot))
        gone->retire();
    slot = std::move(next);
    return out;
}
