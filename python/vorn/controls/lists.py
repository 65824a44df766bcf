"""Scrolling lists: ListView, GridView, ReorderableListView and ReorderableDragHandle.

Lists create views only for the items in view (``build_controls_on_demand``, the default), so a
list of 100,000 controls opens and scrolls like one of 100. Every list, and Column, Row and View,
answers :meth:`scroll_to`; a control carries a :class:`ScrollKey` as its ``key`` to be a target of
``scroll_to(key=...)``.
"""

from __future__ import annotations

import dataclasses
from typing import Any

from ..values import WireValue
from .base import Control
from .core import _SCROLL, _SCROLL_EVENTS, _Scrollable

__all__ = ["ListView", "GridView", "ReorderableListView", "ReorderableDragHandle", "ScrollKey"]


@dataclasses.dataclass(frozen=True)
class ScrollKey(WireValue):
    """A ``key`` that ``scroll_to(key=value)`` can find: ``Text("Here", key=ScrollKey("here"))``."""

    value: Any

    def to_wire(self):
        return {"_type": "scroll", "value": self.value}


_COMMON = {
    "controls": "list of controls: the items",
    "horizontal": "bool: scroll sideways",
    "padding": "Padding or number: room inside the scroll area",
    "reverse": "bool: start from the end (bottom or right)",
    "cache_extent": "number: pixels beyond the view in which items are built ahead",
    "clip_behavior": 'ClipBehavior: "none" lets items draw outside the list',
    "build_controls_on_demand": "bool: build only the items in view (default true)",
    "semantic_child_count": "int: number of items announced to accessibility",
    **_SCROLL,
}


class ListView(_Scrollable):
    """A scrolling list that creates only the items in view."""

    type_name = "ListView"
    positional = "controls"
    lists = ("controls",)
    properties = {
        **_COMMON,
        "spacing": "number: gap between items",
        "divider_thickness": "number: a divider line of this thickness in each gap",
        "item_extent": "number: every item this long along the scroll axis",
        "prototype_item": "control: every item takes its extent",
        "first_item_prototype": "bool: the first item gives the extent of all",
    }
    events = _SCROLL_EVENTS


class GridView(_Scrollable):
    """A scrolling grid of tiles that creates only the tiles in view."""

    type_name = "GridView"
    positional = "controls"
    lists = ("controls",)
    properties = {
        **_COMMON,
        "runs_count": "int: tiles across the scroll axis (default 1)",
        "max_extent": "number: largest tile extent across; the count follows from the room",
        "spacing": "number: gap along the scroll axis (default 10)",
        "run_spacing": "number: gap across the scroll axis (default 10)",
        "child_aspect_ratio": "number: tile width / height (default 1.0)",
    }
    events = _SCROLL_EVENTS


class ReorderableListView(_Scrollable):
    """A list whose items the user reorders by dragging; move them in ``on_reorder``."""

    type_name = "ReorderableListView"
    positional = "controls"
    lists = ("controls",)
    properties = {
        **_COMMON,
        "item_extent": "number: every item this long along the scroll axis",
        "first_item_prototype": "bool: the first item gives the extent of all",
        "header": "control: before the first item, not reorderable",
        "footer": "control: after the last item, not reorderable",
        "show_default_drag_handles": "bool: a handle at the end of each item (default true)",
        "anchor": "number 0..1: where offset 0 sits in the view",
        "auto_scroller_velocity_scalar": "number: speed of scrolling while dragging near an edge",
        "mouse_cursor": "MouseCursor over the handles",
    }
    events = {
        **_SCROLL_EVENTS,
        "reorder": "ReorderEvent: old_index, new_index (after removal from the old place)",
        "reorder_start": "ReorderEvent: old_index",
        "reorder_end": "ReorderEvent: new_index as the list reported it",
    }

    def move(self, old_index: int, new_index: int) -> None:
        """Moves an item the way a "reorder" event reports it (call update() after)."""
        item = self.controls.pop(old_index)
        self.controls.insert(new_index, item)


class ReorderableDragHandle(Control):
    """Inside an item of a ReorderableListView: dragging its content moves the item."""

    type_name = "ReorderableDragHandle"
    positional = "content"
    properties = {"content": "control: what the user drags", "mouse_cursor": "MouseCursor over the handle"}
