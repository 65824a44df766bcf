"""Events as typed objects.

A handler gets one :class:`Event`, or the subclass for its kind: a tap's positions, a key's label
and modifiers, a scroll's offset. Every event keeps the client's raw payload in ``data``, and
attributes that the payload lacks are None. ``event_class(name, data)`` picks the class.
"""

from __future__ import annotations

from typing import Any, Optional

from .values import Offset

__all__ = [
    "Event", "TapEvent", "LongPressEvent", "DragStartEvent", "DragUpdateEvent", "DragEndEvent",
    "ScaleStartEvent", "ScaleUpdateEvent", "ScaleEndEvent", "ForcePressEvent", "PointerEvent",
    "PointerScrollEvent", "ScrollEvent", "MultiTapEvent", "KeyboardEvent", "RouteChangeEvent",
    "ViewPopEvent", "ResizeEvent", "LifecycleEvent", "PlatformBrightnessEvent", "MediaChangeEvent",
    "WindowEvent", "DragTargetEvent", "DismissibleUpdateEvent", "ReorderEvent", "event_class",
]


def _point(value) -> Optional[Offset]:
    if isinstance(value, dict) and value.get("x") is not None:
        return Offset(value.get("x"), value.get("y"))
    return None


class Event:
    """One event reported by the client: ``control`` that reported it, its ``name`` ("click"),
    the raw payload ``data`` and the ``page``."""

    def __init__(self, control, name: str, data: Any, page):
        self.control = control
        self.name = name
        self.data = data
        self.page = page

    def _get(self, key: str):
        return self.data.get(key) if isinstance(self.data, dict) else None

    def __repr__(self) -> str:
        return f"{type(self).__name__}(name={self.name!r}, control={self.control!r}, data={self.data!r})"


class TapEvent(Event):
    """A tap, or a button going down or up: ``local_position`` (relative to the control),
    ``global_position`` (relative to the window), ``kind`` of pointer ("mouse", "touch"...)."""

    @property
    def local_position(self) -> Optional[Offset]:
        return _point(self._get("l"))

    @property
    def global_position(self) -> Optional[Offset]:
        return _point(self._get("g"))

    @property
    def kind(self) -> Optional[str]:
        return self._get("k")


class LongPressEvent(TapEvent):
    """A long press: positions and kind as for a tap; while moving ``offset_from_origin`` and
    ``local_offset_from_origin``; at the end ``velocity`` (pixels per second)."""

    @property
    def offset_from_origin(self) -> Optional[Offset]:
        return _point(self._get("ofo"))

    @property
    def local_offset_from_origin(self) -> Optional[Offset]:
        return _point(self._get("lofo"))

    @property
    def velocity(self) -> Optional[Offset]:
        return _point(self._get("v"))


class DragStartEvent(TapEvent):
    """A drag begins (also the "..._down" of a drag): positions, ``kind`` and ``timestamp``
    (a ``datetime.timedelta`` from an arbitrary origin)."""

    @property
    def timestamp(self):
        return self._get("ts")


class DragUpdateEvent(DragStartEvent):
    """A drag moves: positions, ``local_delta`` and ``global_delta`` since the last update,
    ``primary_delta`` along the drag's axis (None for a pan), ``timestamp``."""

    @property
    def local_delta(self) -> Optional[Offset]:
        return _point(self._get("ld"))

    @property
    def global_delta(self) -> Optional[Offset]:
        return _point(self._get("gd"))

    @property
    def primary_delta(self) -> Optional[float]:
        return self._get("pd")


class DragEndEvent(TapEvent):
    """A drag ends: positions, ``velocity`` and ``primary_velocity`` (None for a pan)."""

    @property
    def velocity(self) -> Optional[Offset]:
        return _point(self._get("v"))

    @property
    def primary_velocity(self) -> Optional[float]:
        return self._get("pv")


class ScaleStartEvent(Event):
    """Pinch scaling starts: ``global_focal_point``, ``local_focal_point``, ``pointer_count``,
    ``timestamp``."""

    @property
    def global_focal_point(self) -> Optional[Offset]:
        return _point(self._get("gfp"))

    @property
    def local_focal_point(self) -> Optional[Offset]:
        return _point(self._get("lfp"))

    @property
    def pointer_count(self) -> Optional[int]:
        return self._get("pc")

    @property
    def timestamp(self):
        return self._get("ts")


class ScaleUpdateEvent(ScaleStartEvent):
    """Pinch scaling moves: focal points, ``focal_point_delta``, ``scale``,
    ``horizontal_scale``, ``vertical_scale`` (since the start), ``rotation`` (radians)."""

    @property
    def focal_point_delta(self) -> Optional[Offset]:
        return _point(self._get("fpd"))

    @property
    def scale(self) -> Optional[float]:
        return self._get("s")

    @property
    def horizontal_scale(self) -> Optional[float]:
        return self._get("hs")

    @property
    def vertical_scale(self) -> Optional[float]:
        return self._get("vs")

    @property
    def rotation(self) -> Optional[float]:
        return self._get("rot")


class ScaleEndEvent(Event):
    """Pinch scaling ends: ``pointer_count`` and the focal point's ``velocity``."""

    @property
    def pointer_count(self) -> Optional[int]:
        return self._get("pc")

    @property
    def velocity(self) -> Optional[Offset]:
        return _point(self._get("v"))


class ForcePressEvent(TapEvent):
    """A pressure-sensitive press: positions and ``pressure``."""

    @property
    def pressure(self) -> Optional[float]:
        return self._get("p")


class PointerEvent(DragStartEvent):
    """The pointer hovers, enters or leaves, or pans with the secondary button: positions,
    ``kind``, ``timestamp``, ``device``, ``pressure``, ``local_delta`` (None without a
    reference point)."""

    @property
    def device(self) -> Optional[int]:
        return self._get("dev")

    @property
    def pressure(self) -> Optional[float]:
        return self._get("ps")

    @property
    def local_delta(self) -> Optional[Offset]:
        return _point(self._get("ld"))


class PointerScrollEvent(TapEvent):
    """A wheel or trackpad scroll over a gesture detector: positions and ``scroll_delta``
    (positive y scrolls down)."""

    @property
    def scroll_delta(self) -> Optional[Offset]:
        return _point(self._get("sd"))


class ScrollEvent(Event):
    """A scrollable control scrolled: ``pixels`` (the offset), ``min_scroll_extent``,
    ``max_scroll_extent``, ``viewport_dimension``, ``event_type`` ("start", "update", "end",
    "overscroll", "user"), and by type ``scroll_delta``, ``overscroll``, ``velocity``,
    ``direction``."""

    def __getattr__(self, name: str):
        if name in ("pixels", "min_scroll_extent", "max_scroll_extent", "viewport_dimension", "event_type",
                    "scroll_delta", "overscroll", "velocity", "direction"):
            return self._get(name)
        raise AttributeError(name)


class ReorderEvent(Event):
    """An item of a ReorderableListView moved: ``old_index`` and ``new_index`` ("reorder"), or
    one of them ("reorder_start", "reorder_end")."""

    @property
    def old_index(self) -> Optional[int]:
        return self._get("old_index")

    @property
    def new_index(self) -> Optional[int]:
        return self._get("new_index")


class MultiTapEvent(Event):
    """A tap with several fingers: ``correct_touches`` is true when the count was right."""

    @property
    def correct_touches(self) -> Optional[bool]:
        return self._get("ct")


class KeyboardEvent(Event):
    """A key press on the page (``page.on_keyboard_event``): ``key`` ("A", "Enter",
    "Arrow Left", ...) and the modifiers ``shift``, ``ctrl``, ``alt``, ``meta``."""

    @property
    def key(self) -> Optional[str]:
        return self._get("key")

    @property
    def shift(self) -> bool:
        return bool(self._get("shift"))

    @property
    def ctrl(self) -> bool:
        return bool(self._get("ctrl"))

    @property
    def alt(self) -> bool:
        return bool(self._get("alt"))

    @property
    def meta(self) -> bool:
        return bool(self._get("meta"))


class RouteChangeEvent(Event):
    """The route changed (``page.on_route_change``); ``route`` is the new one."""

    @property
    def route(self) -> Optional[str]:
        return self._get("route")


class ViewPopEvent(RouteChangeEvent):
    """The user popped a view (``page.on_view_pop``); ``route`` is its route, ``view`` the view
    control (None when the page no longer has it). Remove the view to complete the pop."""

    @property
    def view(self):
        views = self.page.views if self.page is not None else []
        return next((v for v in views if v.route == self.route), None)


class ResizeEvent(Event):
    """The page (or a canvas) was resized: ``width`` and ``height`` in logical pixels."""

    @property
    def width(self) -> Optional[float]:
        width = self._get("width")
        return self._get("w") if width is None else width  # a canvas sends "w" and "h"

    @property
    def height(self) -> Optional[float]:
        height = self._get("height")
        return self._get("h") if height is None else height


class LifecycleEvent(Event):
    """The application's lifecycle ``state``: "show", "resume", "hide", "inactive", "pause",
    "detach" or "restart"."""

    @property
    def state(self) -> Optional[str]:
        return self._get("state")


class PlatformBrightnessEvent(Event):
    """The platform switched between light and dark: ``brightness`` is "light" or "dark"."""

    @property
    def brightness(self) -> Optional[str]:
        return self.data if isinstance(self.data, str) else None


class MediaChangeEvent(Event):
    """The page's media changed (padding, view insets, device pixel ratio...): ``media`` is the
    map, also kept in ``page.media``."""

    @property
    def media(self) -> Optional[dict]:
        return self.data if isinstance(self.data, dict) else None


class WindowEvent(Event):
    """Something happened to the desktop window (``page.window.on_event``): ``type`` such as
    "resized", "moved", "focus", "blur", "close"."""

    @property
    def type(self) -> Optional[str]:
        return self._get("type")


class DragTargetEvent(Event):
    """A draggable moves over or is dropped on a drag target: ``src_id`` of the draggable,
    ``src`` the draggable control, and the feedback's global ``x`` and ``y``."""

    @property
    def src_id(self) -> Optional[int]:
        return self._get("src_id")

    @property
    def src(self):
        session = self.control.session if self.control is not None else None
        return session.tree.controls.get(self.src_id) if session is not None else None

    @property
    def x(self) -> Optional[float]:
        return self._get("x")

    @property
    def y(self) -> Optional[float]:
        return self._get("y")


class DismissibleUpdateEvent(Event):
    """A dismissible is being swiped: ``direction``, ``progress`` (of the threshold),
    ``reached`` and ``previous_reached``."""

    def __getattr__(self, name: str):
        if name in ("direction", "progress", "reached", "previous_reached"):
            return self._get(name)
        raise AttributeError(name)


_TAP = ("tap", "tap_down", "tap_up", "secondary_tap_down", "secondary_tap_up", "tertiary_tap_down",
        "tertiary_tap_up", "double_tap_down")
_LONG = [f"{button}long_press_{part}" for button in ("", "secondary_", "tertiary_")
         for part in ("down", "start", "move_update", "end")]
_DRAG = ("horizontal_drag", "vertical_drag", "pan")

_BY_NAME = {name: TapEvent for name in _TAP}
_BY_NAME.update({name: LongPressEvent for name in _LONG})
for _drag in _DRAG:
    _BY_NAME.update({f"{_drag}_down": DragStartEvent, f"{_drag}_start": DragStartEvent,
                     f"{_drag}_update": DragUpdateEvent, f"{_drag}_end": DragEndEvent})
_BY_NAME.update({
    "scale_start": ScaleStartEvent, "scale_update": ScaleUpdateEvent, "scale_end": ScaleEndEvent,
    "force_press_start": ForcePressEvent, "force_press_peak": ForcePressEvent,
    "force_press_update": ForcePressEvent, "force_press_end": ForcePressEvent,
    "hover": PointerEvent, "enter": PointerEvent, "exit": PointerEvent, "right_pan_start": PointerEvent,
    "right_pan_update": PointerEvent, "right_pan_end": PointerEvent, "multi_tap": MultiTapEvent,
    "keyboard_event": KeyboardEvent, "route_change": RouteChangeEvent, "view_pop": ViewPopEvent,
    "resize": ResizeEvent, "app_lifecycle_state_change": LifecycleEvent,
    "platform_brightness_change": PlatformBrightnessEvent, "media_change": MediaChangeEvent,
    "move": DragTargetEvent, "accept": DragTargetEvent,
    "reorder": ReorderEvent, "reorder_start": ReorderEvent, "reorder_end": ReorderEvent,
})


def event_class(name: str, data: Any, control=None) -> type:
    """The event class for an event of this name and payload."""
    if name == "scroll":
        if isinstance(data, dict) and "sd" in data:
            return PointerScrollEvent
        return ScrollEvent
    if name == "event" and control is not None and control.type_name == "Window":
        return WindowEvent
    if name == "update" and isinstance(data, dict) and "progress" in data:
        return DismissibleUpdateEvent
    if name in ("move", "accept") and not (isinstance(data, dict) and "src_id" in data):
        return Event
    return _BY_NAME.get(name, Event)


def make_event(control, name: str, data: Any, page) -> Event:
    return event_class(name, data, control)(control, name, data, page)
