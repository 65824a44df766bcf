// Applying a backend patch to a subtree.
//
// A patch is [tree index, op, op, ...]. The tree index is a node [number, {key: node, ...}]
// naming containers by key paths from the patched control; operations refer to those numbers:
//   [0, node, key, value]            replace
//   [1, node, key or index, value]   add
//   [2, node, key or index]          remove
//   [3, from node, from key, to node, to key]   move
// Values are built into controls with the nearest control on the path as their parent.

#include "control.h"
#include "control_build.h"

#include "diagnostics.h"
#include "errors.h"
#include "secrets.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>

namespace {

// The numbers match the operation codes a patch carries; any other code becomes unknown.
enum class OperationType { unknown = -1, replace = 0, add = 1, remove = 2, move = 3 };

// Only an int code counts: a double such as 1.0 or a text "1" yields unknown, and applyPatch then
// throws a StateError for it.
OperationType operationType(const Value &code)
{
    if (!code.isInt())
        return OperationType::unknown;
    switch (code.toInt()) {
    case 0: return OperationType::replace;
    case 1: return OperationType::add;
    case 2: return OperationType::remove;
    case 3: return OperationType::move;
    default: return OperationType::unknown;
    }
}

using PathIndex = QHash<qint64, ValueList>;

// Walks the tree index depth first and maps each node number to its key path from the patched
// control. For example, [0, {"controls": [1, {"2": [5]}]}] gives 0 → [], 1 → ["controls"] and 5 →
// ["controls", "2"]. A number seen twice keeps the later path, because QHash::insert overwrites. A
// second element that is not a map is ignored, and a malformed node throws TypeError.
void buildPathIndex(const Value &node, const ValueList &path, PathIndex &index)
{
    if (!node.isList() || node.list().isEmpty() || !node.list().first().isInt())
        throw TypeError(QStringLiteral("Tree index node must be a list starting with an integer: ") +
                        node.toText());
    const ValueList &n = node.list();
    index.insert(n.first().toInt(), path);
    if (n.size() > 1 && n.at(1).isMap()) {
        for (const auto &[key, child] : n.at(1).map()) {
            ValueList childPath = path;
            childPath.append(key);
            buildPathIndex(child, childPath, index);
        }
    }
}

// The container an operation works on, and the control to notify for it.
struct PatchTarget {
    // resolve sets at most one of map and list. Both stay null when the path ends on a scalar or
    // on a missing key.
    ValueMap *map = nullptr;
    ValueList *list = nullptr;
    // This is the nearest control on the path (the patched control when no other is crossed). It
    // is notified after the operation and becomes the parent of newly built values.
    ControlPtr control;
};

// Turns a key into a list position. 2 and 2.0 give 2, "3" gives 3, and 2.5, NaN or "x" give
// nothing. Negative numbers pass through, so callers must check ranges themselves.
std::optional<qsizetype> indexOfKey(const Value &key)
{
    if (key.isInt())
        return qsizetype(key.toInt());
    if (key.isDouble()) {
        // Converting a float beyond the integers (or NaN) is undefined: range first.
        const double d = key.toDouble();
        // ±9.0e18 lies inside qint64's range (about ±9.22e18), so the cast below is always
        // defined.
        if (d >= -9.0e18 && d <= 9.0e18 && d == std::trunc(d))
            return qsizetype(d);
        return std::nullopt;
    }
    if (key.isString()) {
        bool ok = false;
        const qint64 i = key.toString().toLongLong(&ok);
        if (ok)
            return qsizetype(i);
    }
    return std::nullopt;
}

// Follows the node's key path from root. At each step it looks up the key in the current control's
// properties or map, or uses the key as a list position. mapRef and listRef copy shared storage
// first, so writes through the target change only this tree. An unknown node number throws
// StateError.
PatchTarget resolve(const ControlPtr &root, const PathIndex &index, const Value &nodeNumber)
{
    if (!nodeNumber.isInt() || !index.contains(nodeNumber.toInt()))
        throw StateError(QStringLiteral("Patch node not found in the tree index: ") + nodeNumber.toText());
    const ValueList &path = *index.find(nodeNumber.toInt());

    PatchTarget target;
    target.control = root;
    // While walking, at most one of control and value is non-null.
    Control *control = root.get(); // current object when it is a control
    Value *value = nullptr;        // current object otherwise
    for (const Value &key : path) {
        Value *next = nullptr;
        if (control) {
            next = control->properties().find(key);
        } else if (value && value->isMap()) {
            next = value->mapRef().find(key);
        } else if (value && value->isList()) {
            ValueList &list = value->listRef();
            const auto i = indexOfKey(key);
            if (i && *i >= 0 && *i < list.size())
                next = &list[*i];
        }
        // Both are cleared before the next step, so a missing key leaves neither set, and the
        // caller then throws because the target has no container.
        control = nullptr;
        value = nullptr;
        if (!next)
            break;
        // Crossing into a control moves the notification target and the parent for new values to
        // that control.
        if (next->isControl()) {
            target.control = next->control();
            control = target.control.get();
        } else {
            value = next;
        }
    }
    // A path ending on a control targets its property map. One ending on a nested map or list
    // targets that container. One ending on a scalar targets nothing.
    if (control)
        target.map = &control->properties();
    else if (value && value->isMap())
        target.map = &value->mapRef();
    else if (value && value->isList())
        target.list = &value->listRef();
    return target;
}

// True when the container is the value itself or lies anywhere inside it (through maps, lists
// and the property maps of controls).
bool holds(const Value &value, const void *container)
{
    // Compares addresses, not contents. move uses it to refuse inserting a value into a container
    // that lies inside that same value.
    switch (value.type()) {
    case Value::Type::Map:
        if (&value.map() == container)
            return true;
        for (const auto &[k, v] : value.map())
            if (holds(v, container))
                return true;
        return false;
    case Value::Type::List:
        if (&value.list() == container)
            return true;
        for (const Value &v : value.list())
            if (holds(v, container))
                return true;
        return false;
    case Value::Type::Control: {
        const ControlPtr c = value.control();
        if (&c->properties() == container)
            return true;
        for (const auto &[k, v] : c->properties())
            if (holds(v, container))
                return true;
        return false;
    }
    default:
        return false;
    }
}

// A bounds-checked read, so a short operation raises a TypeError quoting it instead of reading
// past the end.
const Value &element(const ValueList &op, qsizetype i)
{
    if (i >= op.size())
        throw TypeError(QStringLiteral("Patch operation has too few elements: ") + Value(op).toText());
    return op.at(i);
}

// limit is the largest allowed position. Replace and remove pass size-1, so the slot must exist.
// Add passes size, so the end is allowed. For a list of 3, add at 3 appends, while replace at 3
// throws. On an empty list, size-1 is -1, so every index throws.
qsizetype listIndex(const Value &key, qsizetype limit, const ValueList &op)
{
    const auto i = indexOfKey(key);
    if (!i || *i < 0 || *i > limit)
        throw StateError(QStringLiteral("List index %1 out of range 0..%2 in operation: %3")
                             .arg(key.toText(), QString::number(limit), Value(op).toText()));
    return *i;
}

// The control whose own property map the path reaches, or null when it ends elsewhere (a
// nested map, a list, nothing). Reads only.
const Control *controlMapAt(const Control &root, const ValueList &path)
{
    // Walks the same way as resolve but through const access: no shared storage is copied and
    // nothing changes while a diagnostic is prepared.
    const Control *control = &root;
    const Value *value = nullptr;
    for (const Value &key : path) {
        const Value *next = nullptr;
        if (control)
            next = control->properties().find(key);
        else if (value && value->isMap())
            next = value->map().find(key);
        else if (value && value->isList()) {
            const auto i = indexOfKey(key);
            if (i && *i >= 0 && *i < value->list().size())
                next = &value->list().at(*i);
        }
        control = nullptr;
        value = nullptr;
        if (!next)
            return nullptr;
        if (next->isControl())
            control = next->control().get();
        else
            value = next;
    }
    return control;
}

} // namespace

// If the tree index is malformed, the patch is returned unmasked; applyPatch throws on that same
// index before any operation runs. A first pass finds the controls this patch sets "password" on
// (to anything but nil or false), wherever that operation sits in the patch. A second pass masks
// every replace or add of "value" whose node resolves exactly to the property map of such a
// control or of one already obscured.
ValueList secrets::maskedPatch(const ControlPtr &root, const ValueList &patch)
{
    PathIndex index;
    try {
        if (!patch.isEmpty())
            buildPathIndex(patch.first(), {}, index);
    } catch (const VornError &) {
        return patch; // not applied either; nothing of a field's text can be in it
    }
    // Replace and add: [code, node, key, value].
    auto targetOf = [&](const Value &op, QByteArrayView key) -> const Control * {
        // Only lists of at least four elements count, with int code 0 or 1, the wanted key as text
        // and an int node.
        if (!op.isList() || op.list().size() < 4 || !op.list().at(0).isInt())
            return nullptr;
        const qint64 code = op.list().at(0).toInt();
        const Value &node = op.list().at(1);
        if ((code != 0 && code != 1) || op.list().at(2).utf8() != key || !node.isInt())
            return nullptr;
        const auto path = index.constFind(node.toInt());
        return path == index.cend() ? nullptr : controlMapAt(*root, *path);
    };
    QSet<const Control *> obscured;
    // Position 0 is the tree index, so operations start at 1.
    for (qsizetype n = 1; n < patch.size(); ++n)
        if (const Control *c = targetOf(patch.at(n), "password"); c && !patch.at(n).list().at(3).isNil() &&
                                                                   patch.at(n).list().at(3) != Value(false))
            obscured.insert(c);
    // out shares each operation with patch. listRef on out[n] therefore copies that operation
    // before writing, and the caller's patch keeps its real values.
    ValueList out = patch;
    for (qsizetype n = 1; n < patch.size(); ++n)
        if (const Control *c = targetOf(patch.at(n), "value"); c && (obscures(*c) || obscured.contains(c)))
            out[n].listRef()[3] = masked(patch.at(n).list().at(3));
    return out;
}

// Operations run in order. Each node is resolved against the tree as the earlier operations left
// it, and when one throws, the earlier operations stay applied.
void Control::applyPatch(const ValueList &patch, ControlHost *host)
{
    // VORN_DEBUG evaluates this expression only when diagnostics are on, so the masking cost is
    // paid only then.
    VORN_DEBUG(QStringLiteral("Control(") + QString::number(m_id) + QStringLiteral(").applyPatch: ") +
               Value(secrets::maskedPatch(shared_from_this(), patch)).toText() +
               QStringLiteral(", shouldNotify = true"));
    if (patch.size() < 2)
        throw VornError(QStringLiteral(
            "Patch must be a list with at least 2 elements: tree_index, operation"));

    PathIndex index;
    // The index holds key paths, not pointers, so it stays usable while the operations reshape the
    // tree.
    buildPathIndex(patch.first(), {}, index);
    const ControlPtr self = shared_from_this();

    for (qsizetype n = 1; n < patch.size(); ++n) {
        const Value &opValue = patch.at(n);
        if (!opValue.isList() || opValue.list().isEmpty())
            throw TypeError(QStringLiteral("Patch operation must be a non-empty list: ") + opValue.toText());
        const ValueList &op = opValue.list();
        const OperationType type = operationType(op.first());

        switch (type) {
        case OperationType::replace: {
            const PatchTarget t = resolve(self, index, element(op, 1));
            const Value &key = element(op, 2);
            if (t.map) {
                // The old slot (null for a new key) goes to transformReplacing so its ids are free
                // while the newcomer is built. insert then overwrites the slot in place or appends
                // the key, so a replace of a missing key adds it.
                Value value = transformReplacing(t.map->find(key), element(op, 3), t.control, host);
                t.map->insert(key, std::move(value));
            } else if (t.list) {
                Value &slot = (*t.list)[listIndex(key, t.list->size() - 1, op)];
                slot = transformReplacing(&slot, element(op, 3), t.control, host);
            } else {
                throw StateError(QStringLiteral("Replace operation can be applied to lists or maps: ") +
                                 opValue.toText());
            }
            // Text keys also go to notifyParentIfPropertyChanged with the key's UTF-8 form.
            t.control->notify();
            if (key.isString())
                t.control->notifyParentIfPropertyChanged(key.utf8());
            break;
        }
        case OperationType::add: {
            const PatchTarget t = resolve(self, index, element(op, 1));
            const Value &key = element(op, 2);
            if (!t.map && !t.list)
                throw StateError(QStringLiteral("Add operation can be applied to lists or maps: ") +
                                 opValue.toText());
            if (t.map) {
                // Adding to a map under an existing key replaces that value, with its ids freed,
                // just as replace does.
                Value value = transformReplacing(t.map->find(key), element(op, 3), t.control, host);
                t.map->insert(key, std::move(value));
            } else {
                // With limit size, a position equal to the list length appends. Nothing is
                // replaced, so no slot is passed.
                const qsizetype at = listIndex(key, t.list->size(), op);
                t.list->insert(at, transformIfControl(element(op, 3), t.control, host));
            }
            t.control->notify();
            break;
        }
        case OperationType::remove: {
            const PatchTarget t = resolve(self, index, element(op, 1));
            const Value &key = element(op, 2);
            // Removing a missing map key does nothing, while a list position out of range throws.
            if (t.list)
                t.list->removeAt(listIndex(key, t.list->size() - 1, op));
            else if (t.map)
                t.map->remove(key);
            else
                throw StateError(QStringLiteral("Remove operation can be applied to lists or maps: ") +
                                 opValue.toText());
            t.control->notify();
            break;
        }
        case OperationType::move: {
            // Both ends are resolved before anything is taken, so toKey refers to positions as
            // they stand before the move.
            const PatchTarget from = resolve(self, index, element(op, 1));
            const Value &fromKey = element(op, 2);
            const PatchTarget to = resolve(self, index, element(op, 3));
            const Value &toKey = element(op, 4);
            // Moving a value into its own inside would make the tree own itself.
            const Value *movedValue = nullptr;
            // The check applies only when both ends are lists or both are maps; mixed ends throw
            // below.
            if (from.list && to.list)
                movedValue = &from.list->at(listIndex(fromKey, from.list->size() - 1, op));
            else if (from.map && to.map)
                movedValue = from.map->find(fromKey);
            // The check runs before the take, because afterwards the value is out of the tree and
            // the loop would already be formed on insert.
            if (movedValue && holds(*movedValue, to.list ? static_cast<const void *>(to.list)
                                                           : static_cast<const void *>(to.map)))
                throw StateError(QStringLiteral("Move operation cannot move a value into itself: ") +
                                 opValue.toText());
            if (from.list && to.list) {
                const qsizetype i = listIndex(fromKey, from.list->size() - 1, op);
                // In the same list, takeAt shortens the list by one first, so the largest target
                // is size-1. Example: [a, b, c], move 0 to 2: take a leaves [b, c], inserting at 2
                // gives [b, c, a]. A different list allows size, which appends.
                const qsizetype limit = from.list == to.list ? to.list->size() - 1 : to.list->size();
                const qsizetype j = listIndex(toKey, limit, op);
                Value moved = from.list->takeAt(i);
                to.list->insert(j, std::move(moved));
            } else if (from.map && to.map) {
                Value moved = from.map->take(fromKey);
                to.map->insert(toKey, std::move(moved));
            } else {
                throw StateError(QStringLiteral("Move operation can only be applied to lists or maps: ") +
                                 opValue.toText());
            }
            if (from.control != to.control) {
                // The moved controls now live under another control: their parent link follows,
                // or inherited "disabled" and parent notifications would go to the old place.
                std::function<void(const Value &)> reparent = [&](const Value &v) {
                    if (v.isControl()) {
                        if (v.control()->m_parent.lock() == from.control)
                            v.control()->m_parent = to.control;
                    } else if (v.isList()) {
                        for (const Value &e : v.list())
                            reparent(e);
                    } else if (v.isMap()) {
                        for (const auto &[k, e] : v.map())
                            reparent(e);
                    }
                };
                if (to.list)
                    reparent(to.list->at(listIndex(toKey, to.list->size() - 1, op)));
                else if (const Value *moved = to.map->find(toKey))
                    reparent(*moved);
            }
            // Compares ids rather than pointers and notifies the source only when it is a
            // different control, so a move within one control notifies it once.
            if (from.control->id() != to.control->id())
                from.control->notify();
            to.control->notify();
            break;
        }
        case OperationType::unknown:
            throw StateError(QStringLiteral("Unknown patch operation: ") + op.first().toText());
        }
    }
}
