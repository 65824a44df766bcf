"""What the client has, and the patches that bring it up to date.

The tree keeps a snapshot of every control as the client last saw it: its type and its properties,
with child controls replaced by their ids. Assigning a property or changing a list property marks
the control (``dirty``); controls holding maps, which may change in place, are ``watched``.
``diff()`` compares only those with their snapshots and produces one patch per changed control in
the client's patch format: a tree index (node 0 is the control itself, further nodes name its list
properties) followed by replace/add/remove/move operations. Controls placed where they were not
before travel whole, inside the operation that places them; controls taken off the page leave the
snapshot with everything inside them.
"""

from __future__ import annotations

import datetime as _dt
import enum
import math
import weakref
from typing import Optional

from .controls.base import Control, ControlList, WireError, wire_problem
from .protocol import Op
from .values import WireValue

PAGE_ID = 1
WINDOW_ID = 2
FIRST_FREE_ID = 3

_SCALARS = (bool, int, float, str, bytes, _dt.datetime, _dt.time, _dt.timedelta)
_PLAIN = frozenset({bool, int, float, str})


class Ref:
    """A child control inside a snapshot, known by id."""

    __slots__ = ("id",)

    def __init__(self, cid: int):
        self.id = cid

    def __eq__(self, other) -> bool:
        return isinstance(other, Ref) and other.id == self.id

    def __hash__(self) -> int:
        return hash(self.id)

    def __repr__(self) -> str:
        return f"Ref({self.id})"


def same(a, b) -> bool:
    """Equality as the wire sees it: True is not 1, 1 is not 1.0, and map order counts."""
    if type(a) is not type(b):
        return isinstance(a, str) and isinstance(b, str) and a == b
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, float) and math.isnan(a):
        return math.isnan(b)
    return a == b


class Tree:
    """The page of one session and the client's copy of it."""

    def __init__(self, root: Control, on_attach=None):
        self.root = root
        self._next_id = FIRST_FREE_ID
        self._on_attach = on_attach
        self._ref = weakref.ref(self)
        self.seen: dict[int, tuple[str, dict]] = {}  # the client's copy
        self.controls: dict[int, Control] = {}  # the controls the client has, by id
        self.parent: dict[int, int] = {}  # where each of them is, by id
        # Controls changed by assignment or list mutation since the last diff, and the ids of
        # controls holding maps (which may change in place): all update() has to look at.
        self.dirty: set = set()
        self.watched: set[int] = set()
        self._name(root, PAGE_ID)
        window = root["window"]
        if isinstance(window, Control):
            self._name(window, WINDOW_ID)

    # --- ids ------------------------------------------------------------------------------

    # A control keeps its id with it, marked with the tree that gave it (a control is shown by
    # one page at a time).

    def _name(self, control: Control, cid: int) -> None:
        object.__setattr__(control, "_tree_id", (self._ref, cid))

    def known_id(self, control: Control) -> Optional[int]:
        entry = control.__dict__.get("_tree_id")
        return entry[1] if entry is not None and entry[0] is self._ref else None

    def id_of(self, control: Control) -> int:
        entry = control.__dict__.get("_tree_id")
        if entry is not None and entry[0] is self._ref:
            return entry[1]
        cid = self._next_id
        self._next_id += 1
        self._name(control, cid)
        return cid

    # --- snapshots ------------------------------------------------------------------------

    def _snap_control(self, control: Control, children: dict, bad: list) -> dict:
        """One control's properties as the client will have them; child controls become Refs
        and are noted in ``children`` (id -> control)."""
        props = {}
        for key, value in control.props.items():
            if type(value) in _PLAIN:
                props[key] = value
            elif value is not None:
                try:
                    props[key] = self._snap(value, children)
                except _Unsendable:
                    bad.append((control, key, wire_problem(value)))
        return props

    def _snap(self, value, children: dict):
        if isinstance(value, Control):
            cid = self.id_of(value)
            if cid in children:
                raise ValueError(_twice(value))
            children[cid] = value
            return Ref(cid)
        if isinstance(value, WireValue):
            return self._snap(value.to_wire(), children)
        if isinstance(value, enum.Enum):
            return self._snap(value.value, children)
        if value is None or isinstance(value, _SCALARS):
            return value
        if isinstance(value, (list, tuple)):
            return [self._snap(v, children) for v in value]
        if isinstance(value, dict):
            return {_key(k): self._snap(v, children) for k, v in value.items()}
        if isinstance(value, (bytearray, memoryview)):
            return bytes(value)
        raise _Unsendable()

    def _restore(self, bad: list) -> None:
        """Puts back what the client has for each property holding a value the wire cannot carry
        (put there by changing a map in place), and reports them."""
        names = []
        for control, key, problem in bad:
            cid = self.known_id(control)
            seen = self.seen.get(cid) if cid is not None else None
            if seen is not None and key in seen[1]:
                control.props[key] = self._unsnap(seen[1][key])
            else:
                control.props.pop(key, None)
            names.append(f"{control._label()}.{key}: {problem}")
        raise WireError("cannot send to the client (the properties are back to what the client has): "
                        + "; ".join(names))

    def _unsnap(self, value):
        if isinstance(value, Ref):
            return self.controls[value.id]
        if isinstance(value, list):
            return [self._unsnap(v) for v in value]
        if isinstance(value, dict):
            return {k: self._unsnap(v) for k, v in value.items()}
        return value

    def wire(self, value):
        """The wire form of a value; controls become whole maps with "_c" and "_i"."""
        if type(value) in _PLAIN:
            return value
        if isinstance(value, Control):
            out = {"_c": value.type_name, "_i": self.id_of(value)}
            for key, item in value.props.items():
                if item is not None:
                    out[key] = self.wire(item)
            return out
        if isinstance(value, WireValue):
            return self.wire(value.to_wire())
        if isinstance(value, enum.Enum):
            return self.wire(value.value)
        if isinstance(value, (list, tuple)):
            return [self.wire(v) for v in value]
        if isinstance(value, dict):
            return {_key(k): self.wire(v) for k, v in value.items()}
        if isinstance(value, (bytearray, memoryview)):
            return bytes(value)
        return value

    def _take(self, roots: dict, pending: dict, holders: dict, bad: list) -> None:
        """Snapshots the subtrees under ``roots`` (id -> control), which the client gets whole,
        into ``pending`` (id -> (control, snapshot)), noting in ``holders`` (id -> set of ids)
        which control holds each child."""
        stack = list(roots.items())
        while stack:
            cid, control = stack.pop()
            if cid in pending:
                continue
            children: dict = {}
            pending[cid] = (control, self._snap_control(control, children, bad))
            for child_id, child in children.items():
                holders.setdefault(child_id, set()).add(cid)
                stack.append((child_id, child))

    # --- the two ways out -----------------------------------------------------------------

    def initial(self) -> dict:
        """The page's properties for the registration answer; the client then has everything."""
        result, commit = self.prepare(first=True)
        commit()
        return result

    def diff(self) -> list[tuple[int, list]]:
        """The patches, as (control id, patch), that bring the client's copy up to date."""
        patches, commit = self.prepare()
        commit()
        return patches

    def prepare(self, first: bool = False):
        """The patches (or, with ``first``, the page's properties for the registration answer),
        and a function that records them as the client's copy once they have gone out. Only the
        controls changed since the last round, and the controls that hold maps, are looked at."""
        bad: list = []
        holders: dict = {}  # id -> the controls that hold it after this round, where known
        pending: dict = {}
        if first:
            self._take({PAGE_ID: self.root}, pending, holders, bad)
            if bad:
                self._restore(bad)
            parents = self._parents(holders, lambda cid: True, pending)
            result = {key: self.wire(value) for key, value in self.root.props.items() if value is not None}
            return result, lambda: self._commit(pending, parents, set(), reset=True)

        candidates = {}
        for control in self.dirty:
            cid = self.known_id(control)
            if cid is not None and self.controls.get(cid) is control:
                candidates[cid] = control
        for cid in self.watched:
            candidates.setdefault(cid, self.controls[cid])
        fresh, kids = {}, {}
        for cid, control in candidates.items():
            kids[cid] = {}
            fresh[cid] = self._snap_control(control, kids[cid], bad)
        if bad:
            self._restore(bad)

        # Controls placed where they were not before travel whole, with everything inside them.
        placed, dropped = {}, set()
        for cid in candidates:
            before = _refs(self.seen[cid][1])
            for child_id, child in kids[cid].items():
                holders.setdefault(child_id, set()).add(cid)
                if child_id not in before:
                    placed[child_id] = child
            dropped |= before - kids[cid].keys()
        self._take(placed, pending, holders, bad)
        if bad:
            self._restore(bad)
        for cid, held_by in holders.items():
            old = self.parent.get(cid)
            if cid in self.controls and old is not None and old not in candidates and old not in pending:
                held_by.add(old)  # its old place did not change, so it still holds it

        # On the page is what a control on the page holds; the rest leaves the client's copy.
        known: dict = {PAGE_ID: True}

        def on_page(cid) -> bool:
            if cid not in known:
                known[cid] = False  # while looking (a control inside itself is not on the page)
                if cid in holders:
                    held_by = holders[cid]
                else:
                    held_by = () if cid in dropped or cid not in self.parent else (self.parent[cid],)
                known[cid] = any(on_page(holder) for holder in held_by)
            return known[cid]

        parents = self._parents(holders, on_page, pending)
        gone = set()
        for cid in [cid for cid in pending if not on_page(cid)]:
            del pending[cid]
            if cid in self.controls:
                gone.add(cid)
        stack = [cid for cid in dropped if cid not in pending]
        while stack:
            cid = stack.pop()
            if cid not in gone and not on_page(cid):
                gone.add(cid)
                stack.extend(_refs(self.seen[cid][1]) if cid in self.seen else ())

        patches = []
        for cid in sorted(candidates):
            if cid in pending or not on_page(cid):
                continue  # it travels whole, or it left the page
            patch = self._diff_control(candidates[cid], self.seen[cid][1], fresh[cid], kids[cid])
            if patch is not None:
                patches.append((cid, patch))
            pending[cid] = (candidates[cid], fresh[cid])
        return patches, lambda: self._commit(pending, parents, gone)

    def _parents(self, holders: dict, on_page, pending: dict) -> dict:
        """The one place of each control held this round; two places on the page are refused."""
        parents = {}
        for cid, held_by in holders.items():
            places = [holder for holder in held_by if on_page(holder)]
            if len(places) > 1:
                raise ValueError(_twice(pending[cid][0] if cid in pending else self.controls[cid]))
            if places:
                parents[cid] = places[0]
        return parents

    def _commit(self, pending: dict, parents: dict, gone: set, reset: bool = False) -> None:
        if reset:
            self.seen, self.controls, self.parent, self.watched = {}, {}, {}, set()
        for cid in gone:
            self.seen.pop(cid, None)
            self.controls.pop(cid, None)
            self.parent.pop(cid, None)
            self.watched.discard(cid)
        for cid, (control, props) in pending.items():
            self.seen[cid] = (control.type_name, props)
            self.controls[cid] = control
            if cid in parents:
                self.parent[cid] = parents[cid]
            if _changes_in_place(control.props):
                self.watched.add(cid)
            else:
                self.watched.discard(cid)
            if self._on_attach is not None:
                self._on_attach(control)
        self.dirty.clear()

    def _diff_control(self, control: Control, old: dict, new: dict, live: dict):
        index: dict = {}
        ops: list = []
        self._diff_map(0, index, old, new, control.props, ops, [0], live)
        if not ops:
            return None
        tree_index = [0, index] if index else [0]
        return [tree_index] + [[int(op[0])] + op[1:] for op in ops]

    def _diff_map(self, node: int, index: dict, old: dict, new: dict, values: dict, ops: list,
                  last_node: list, live: dict) -> None:
        """Operations on one map (a control's properties, or a map inside them) at tree node
        ``node``; nested lists of controls and nested maps get nodes of their own in ``index``,
        so that a change deep inside a large map (a theme) costs only that change."""
        for key, value in new.items():
            before = old.get(key, _MISSING)
            if before is not _MISSING and same(before, value):
                continue
            current = values[key]
            if isinstance(current, WireValue):
                current = current.to_wire()
            if before is not _MISSING and _all_refs(before) and _all_refs(value):
                last_node[0] += 1
                child = last_node[0]
                index[key] = [child]
                ops.extend(self._diff_list(child, [r.id for r in before], [r.id for r in value], live))
                continue
            if isinstance(before, dict) and isinstance(value, dict) and isinstance(current, dict):
                last_node[0] += 1
                child = last_node[0]
                nested: dict = {}
                index[key] = [child, nested]
                self._diff_map(child, nested, before, value, current, ops, last_node, live)
                if not nested:
                    index[key] = [child]
                continue
            ops.append([Op.REPLACE, node, key, self.wire(current)])
        for key in old:
            if key not in new:
                ops.append([Op.REMOVE, node, key])

    def _diff_list(self, node: int, before: list, after: list, live: dict) -> list:
        ops = []
        keep = set(after)
        work = list(before)
        for i in range(len(work) - 1, -1, -1):
            if work[i] not in keep:
                ops.append([Op.REMOVE, node, i])
                del work[i]
        present = set(work)
        for i, cid in enumerate(after):
            if i < len(work) and work[i] == cid:
                continue
            if cid in present:
                j = work.index(cid, i)
                ops.append([Op.MOVE, node, j, node, i])
                del work[j]
                work.insert(i, cid)
            else:
                ops.append([Op.ADD, node, i, self.wire(live[cid])])
                work.insert(i, cid)
                present.add(cid)
        return ops

    # --- values written by the client -----------------------------------------------------

    def absorb(self, cid: int, props: dict) -> Optional[Control]:
        """Takes property values that the client changed, into the control and into the client's
        copy, so that the next diff does not send them back."""
        control = self.controls.get(cid)
        if control is None:
            return None
        seen = self.seen.get(cid)
        self._merge(control, control.props, seen[1] if seen else None, props)
        return control

    def _merge(self, control: Control, target: dict, seen: Optional[dict], props: dict) -> None:
        for key, value in props.items():
            if not isinstance(key, str):
                continue
            current = target.get(key)
            if isinstance(current, Control) and isinstance(value, dict):
                cid = self.known_id(current)
                child_seen = self.seen.get(cid) if cid is not None else None
                self._merge(current, current.props, child_seen[1] if child_seen else None, value)
                continue
            if isinstance(current, dict) and isinstance(value, dict):
                inner_seen = seen.get(key) if seen is not None else None
                self._merge(control, current, inner_seen if isinstance(inner_seen, dict) else None, value)
                continue
            if value is None:
                target.pop(key, None)
                if seen is not None:
                    seen.pop(key, None)
                continue
            if target is control.props and isinstance(value, list):
                value = ControlList(control, key, value)
            target[key] = value
            if seen is not None:
                seen[key] = _plain_snapshot(value)
        cid = self.known_id(control)
        if cid in self.controls and _changes_in_place(control.props):
            self.watched.add(cid)


_MISSING = object()


class _Unsendable(Exception):
    pass


def _key(key):
    return key.value if isinstance(key, enum.Enum) else key


def _twice(control) -> str:
    return f"{control!r} is on the page twice; a control can have only one place"


def _refs(value, out: Optional[set] = None) -> set:
    """The ids of the controls a snapshot value refers to."""
    out = set() if out is None else out
    if isinstance(value, Ref):
        out.add(value.id)
    elif isinstance(value, list):
        for item in value:
            _refs(item, out)
    elif isinstance(value, dict):
        for item in value.values():
            _refs(item, out)
    return out


def _changes_in_place(props: dict) -> bool:
    """True when a property value can change without an assignment or a list property's own
    methods: a map, or a list or map inside a list or tuple. Such controls are compared at every
    update()."""
    for value in props.values():
        kind = type(value)
        if kind is dict or kind is bytearray:
            return True
        if kind is ControlList or kind is tuple:
            for item in value:
                if type(item) in (dict, list, bytearray) or (type(item) is tuple and _changes_in_place({0: item})):
                    return True
    return False


def _all_refs(value) -> bool:
    return isinstance(value, list) and all(isinstance(v, Ref) for v in value)


def _plain_snapshot(value):
    # Values written by the client hold no controls.
    if isinstance(value, (list, tuple)):
        return [_plain_snapshot(v) for v in value]
    if isinstance(value, dict):
        return {k: _plain_snapshot(v) for k, v in value.items()}
    return value
