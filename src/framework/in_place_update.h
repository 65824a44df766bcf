#pragma once

// Views that bring their item up to date in place for a change of a few properties, instead of
// building again: a patch that changes one text sets that text on the item and nothing else. A
// view implements it next to ControlView; the widget asks it first whenever its control notifies
// and builds the view again when it declines.

#include "models/value.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

class InPlaceUpdates {
public:
    virtual ~InPlaceUpdates() = default;
    // The control changed: true when the view brought its item up to date itself (the widget
    // then only lays out again), false when the view wants to be built again.
    virtual bool updateInPlace() = 0;
};

// The keys whose values differ between two property maps with the same keys in the same order;
// nullopt when the keys differ. Lists, maps and controls count as changed unless they are the
// very same (a copy of the map shares them), so nothing is compared deeply.
inline std::optional<QList<QByteArrayView>> changedProperties(const ValueMap &before, const ValueMap &after)
{
    if (before.size() != after.size())
        return std::nullopt;
    QList<QByteArrayView> changed;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const auto &[key, value] = after.at(i);
        const auto &[oldKey, oldValue] = before.at(i);
        if (!key.isString() || key.utf8() != oldKey.utf8())
            return std::nullopt;
        bool same = false;
        switch (value.type()) {
        case Value::Type::List:
            same = oldValue.isList() && &oldValue.list() == &value.list();
            break;
        case Value::Type::Map:
            same = oldValue.isMap() && &oldValue.map() == &value.map();
            break;
        case Value::Type::Control:
            same = oldValue.isControl() && oldValue.control() == value.control();
            break;
        default:
            same = oldValue == value;
        }
        if (!same)
            changed.append(key.utf8());
    }
    return changed;
}
