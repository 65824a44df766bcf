/*
 * Keeps, for each named slot, the child widgets of the last build by control id, and reconciles a
 * slot against a new control list, reusing, creating and retiring widgets.
 */
#include "framework/child_slots.h"

#include "framework/control_widget.h"
#include "models/errors.h"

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
    qsizetype added = 0;
    for (const ControlPtr &c : controls)
        added += slot.contains(c->id()) ? 0 : 1;
    // Checked before any widget is made, counting only ids the slot does not hold yet, so a throw
    // leaves the slot unchanged; e.g. 19990 live, 15 new ids and a limit of 20000 throws.
    if (added > 0 && ControlWidget::liveCount() + added > ControlWidget::shownLimit())
        throw VornError(QStringLiteral("Too many controls to show at once: %1 more would pass the limit of %2 on one "
                                       "page. Show long collections in a ListView or GridView, which build only the "
                                       "rows in view (the limit is set with VORN_MAX_SHOWN_CONTROLS).")
                            .arg(added)
                            .arg(ControlWidget::shownLimit()));
    QHash<qint64, ControlWidget *> next;
    next.reserve(controls.size());
    QList<ControlWidget *> out;
    out.reserve(controls.size());
    for (const ControlPtr &c : controls) {
        // take() removes each matched widget from the old map, so whatever is still there after
        // the loop is no longer listed and gets retired.
        ControlWidget *w = slot.take(c->id());
        if (w) {
            if (w->control() != c)
                w->setControl(c);
        } else {
            // A new widget's parent is the slot's owner, which also becomes its QObject parent.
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
