#pragma once

// The matching of child lists: for each named slot of a view (a property holding children), the
// child widgets of the previous build by control id. A child that stays keeps its widget (and its
// focus, caret, scroll offset and running animations); a new one gets a new widget; a removed one
// is retired. The order of the result is the order of the controls.

#include "models/control.h"

#include <QByteArray>
#include <QHash>
#include <QList>

class ControlWidget;

class ChildSlots {
public:
    explicit ChildSlots(ControlWidget *owner) : m_owner(owner) {}
    ~ChildSlots(); // retires every child widget still held
    ChildSlots(const ChildSlots &) = delete;
    ChildSlots &operator=(const ChildSlots &) = delete;

    // Brings one slot in line with the given controls; returns their widgets in order.
    QList<ControlWidget *> reconcile(QByteArrayView slot, const QList<ControlPtr> &controls);

private:
    ControlWidget *m_owner;
    QHash<QByteArray, QHash<qint64, ControlWidget *>> m_slots;
};
