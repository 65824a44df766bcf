"""What the client has, and the patches that bring it up to date.

The tree keeps a snapshot of every control as the client last saw it: its type and its properties,
with child controls replaced by their ids. ``diff()`` walks the page, compares each control that
the client already has with its snapshot, and produces one patch per changed control in the
client's patch format: a tree index (node 0 is the control itself, further nodes name its list
properties) followed by replace/add/remove/move operations. New controls travel whole, inside the
operation that places them.
"""

from __future__ import annotations

import datetime as _dt
import enum
import math
import weakref
from typing import Optional

from .controls.base import Control, WireError, wire_problem
from .protocol import Op
from .values import WireValue

PAGE_ID = 1
WINDOW_ID = 2
FIRST_FREE_ID = 3

_SCALARS = (bool, int, float, str, bytes, _dt.datetime, _dt.time, _dt.timedelta)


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
        self._ids: "weakref.WeakKeyDictionary[Control, int]" = weakref.WeakKeyDictionary()
        self._next_id = FIRST_FREE_ID
        self._on_attach = on_attach
        self.seen: dict[int, tuple[str, dict]] = {}  # the client's copy
        self.controls: dict[int, Control] = {}  # live controls of the last walk, by id
        self._ids[root] = PAGE_ID
        window = root["window"]
        if isinstance(window, Control):
            self._ids[window] = WINDOW_ID

    # --- ids ------------------------------------------------------------------------------

    def known_id(self, control: Control) -> Optional[int]:
        return self._ids.get(control)

    def id_of(self, control: Control) -> int:
        cid = self._ids.get(control)
        if cid is None:
            cid = self._next_id
            self._next_id += 1
            self._ids[control] = cid
        return cid

    # --- snapshots ------------------------------------------------------------------------

    def _snapshot(self):
        """Walks the page; gives (controls in pre-order, snapshot by id, live controls by id)."""
        order: list[int] = []
        snaps: dict[int, tuple[str, dict]] = {}
        live: dict[int, Control] = {}

        bad: list = []  # (control, property, what cannot travel)

        def visit(control: Control) -> Ref:
            cid = self.id_of(control)
            if cid in live:
                raise ValueError(f"{control!r} is on the page twice; a control can have only one place")
            live[cid] = control
            order.append(cid)
            if self._on_attach is not None:
                self._on_attach(control)
            props = {}
            for key, value in control.props.items():
                if value is not None:
                    try:
                        props[key] = snap(value)
                    except _Unsendable:
                        bad.append((control, key, wire_problem(value)))
            snaps[cid] = (control.type_name, props)
            return Ref(cid)

        def snap(value):
            if isinstance(value, Control):
                return visit(value)
            if isinstance(value, WireValue):
                return snap(value.to_wire())
            if isinstance(value, enum.Enum):
                return snap(value.value)
            if value is None or isinstance(value, _SCALARS):
                return value
            if isinstance(value, (list, tuple)):
                return [snap(v) for v in value]
            if isinstance(value, dict):
                return {_key(k): snap(v) for k, v in value.items()}
            if isinstance(value, (bytearray, memoryview)):
                return bytes(value)
            raise _Unsendable()

        visit(self.root)
        if bad:
            self._restore(bad)
        return order, snaps, live

    def _restore(self, bad: list) -> None:
        """Puts back what the client has for each property holding a value the wire cannot carry
        (put there by changing a list or map in place), and reports them."""
        names = []
        for control, key, problem in bad:
            cid = self._ids.get(control)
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

    def wire(self, value, sent: Optional[set] = None):
        """The wire form of a value; controls become whole maps with "_c" and "_i"."""
        if isinstance(value, Control):
            cid = self.id_of(value)
            if sent is not None:
                sent.add(cid)
            out = {"_c": value.type_name, "_i": cid}
            for key, item in value.props.items():
                if item is not None:
                    out[key] = self.wire(item, sent)
            return out
        if isinstance(value, WireValue):
            return self.wire(value.to_wire(), sent)
        if isinstance(value, enum.Enum):
            return self.wire(value.value, sent)
        if isinstance(value, (list, tuple)):
            return [self.wire(v, sent) for v in value]
        if isinstance(value, dict):
            return {_key(k): self.wire(v, sent) for k, v in value.items()}
        if isinstance(value, (bytearray, memoryview)):
            return bytes(value)
        return value

    # --- the two ways out -----------------------------------------------------------------

    def initial(self) -> dict:
        """The page's properties for the registration answer; the client then has everything."""
        _, snaps, live = self._snapshot()
        patch = {key: self.wire(value) for key, value in self.root.props.items() if value is not None}
        self.seen, self.controls = snaps, live
        return patch

    def diff(self) -> list[tuple[int, list]]:
        """The patches, as (control id, patch), that bring the client's copy up to date."""
        order, snaps, live = self._snapshot()
        sent: set[int] = set()  # controls that travel whole in this round
        patches = []
        for cid in order:
            if cid in sent:
                continue
            old = self.seen.get(cid)
            new = snaps[cid]
            if old is None or old[0] != new[0]:
                continue  # new here: an ancestor's patch carries it whole
            patch = self._diff_control(live[cid], old[1], new[1], live, sent)
            if patch is not None:
                patches.append((cid, patch))
        self.seen, self.controls = snaps, live
        return patches

    def _diff_control(self, control: Control, old: dict, new: dict, live: dict, sent: set):
        index: dict = {}
        ops: list = []
        self._diff_map(0, index, old, new, control.props, ops, [0], live, sent)
        if not ops:
            return None
        tree_index = [0, index] if index else [0]
        return [tree_index] + [[int(op[0])] + op[1:] for op in ops]

    def _diff_map(self, node: int, index: dict, old: dict, new: dict, values: dict, ops: list,
                  last_node: list, live: dict, sent: set) -> None:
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
                ops.extend(self._diff_list(child, [r.id for r in before], [r.id for r in value], live, sent))
                continue
            if isinstance(before, dict) and isinstance(value, dict) and isinstance(current, dict):
                last_node[0] += 1
                child = last_node[0]
                nested: dict = {}
                index[key] = [child, nested]
                self._diff_map(child, nested, before, value, current, ops, last_node, live, sent)
                if not nested:
                    index[key] = [child]
                continue
            ops.append([Op.REPLACE, node, key, self.wire(current, sent)])
        for key in old:
            if key not in new:
                ops.append([Op.REMOVE, node, key])

    def _diff_list(self, node: int, before: list, after: list, live: dict, sent: set) -> list:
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
                ops.append([Op.ADD, node, i, self.wire(live[cid], sent)])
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
                cid = self._ids.get(current)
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
            target[key] = value
            if seen is not None:
                seen[key] = _plain_snapshot(value)


_MISSING = object()


class _Unsendable(Exception):
    pass


def _key(key):
    return key.value if isinstance(key, enum.Enum) else key


def _all_refs(value) -> bool:
    return isinstance(value, list) and all(isinstance(v, Ref) for v in value)


def _plain_snapshot(value):
    # Values written by the client hold no controls.
    if isinstance(value, (list, tuple)):
        return [_plain_snapshot(v) for v in value]
    if isinstance(value, dict):
        return {k: _plain_snapshot(v) for k, v in value.items()}
    return value
