"""Gestures and drawing: the gesture detector and the canvas (its shapes are in :mod:`vorn.canvas`)."""

from __future__ import annotations

from typing import Optional

from .base import Control

__all__ = ["GestureDetector", "Canvas"]

_BUTTONS = (("", "primary"), ("secondary_", "secondary"), ("tertiary_", "middle"))


def _gesture_events() -> dict:
    events = {
        "tap": "TapEvent: a primary tap completed (the position of its down)",
        "tap_down": "TapEvent", "tap_up": "TapEvent", "tap_cancel": "Event",
        "secondary_tap": "Event", "secondary_tap_down": "TapEvent", "secondary_tap_up": "TapEvent",
        "secondary_tap_cancel": "Event",
        "tertiary_tap_down": "TapEvent", "tertiary_tap_up": "TapEvent", "tertiary_tap_cancel": "Event",
        "double_tap": "Event", "double_tap_down": "TapEvent", "double_tap_cancel": "Event",
    }
    for prefix, button in _BUTTONS:
        events.update({
            f"{prefix}long_press_down": f"LongPressEvent: {button} button down that may become a long press",
            f"{prefix}long_press_cancel": "Event", f"{prefix}long_press": "Event",
            f"{prefix}long_press_start": "LongPressEvent", f"{prefix}long_press_move_update": "LongPressEvent",
            f"{prefix}long_press_up": "Event", f"{prefix}long_press_end": "LongPressEvent",
        })
    for drag in ("horizontal_drag", "vertical_drag", "pan"):
        events.update({f"{drag}_down": "DragStartEvent", f"{drag}_start": "DragStartEvent",
                       f"{drag}_update": "DragUpdateEvent (throttled by drag_interval)",
                       f"{drag}_end": "DragEndEvent", f"{drag}_cancel": "Event"})
    events.update({
        "scale_start": "ScaleStartEvent: ctrl+wheel or a touchpad pinch began",
        "scale_update": "ScaleUpdateEvent", "scale_end": "ScaleEndEvent",
        "scroll": "PointerScrollEvent: wheel or touchpad scroll over the region",
        "right_pan_start": "PointerEvent: secondary-button drag began",
        "right_pan_update": "PointerEvent (throttled by drag_interval)", "right_pan_end": "PointerEvent",
        "hover": "PointerEvent (throttled by hover_interval)", "enter": "PointerEvent", "exit": "PointerEvent",
    })
    return events


class GestureDetector(Control):
    """Reports pointer gestures over its content: taps, long presses, drags, scaling, hover, wheel."""

    type_name = "GestureDetector"
    positional = "content"
    properties = {
        "content": "control",
        "mouse_cursor": "MouseCursor over the region",
        "drag_interval": "int ms: least time between two reported drag updates (default 0)",
        "hover_interval": "int ms: least time between two hover events (default 0)",
        "allowed_devices": 'list of "mouse", "touch", "stylus", "invertedStylus", "trackpad", "unknown"',
        "trackpad_scroll_causes_scale": "bool: touchpad scrolling scales",
        "exclude_from_semantics": "bool",
        "multi_tap_touches": "int",
    }
    events = _gesture_events()


class Canvas(Control):
    """A drawing surface: ``shapes`` (from :mod:`vorn.canvas`) painted in order under an optional content."""

    type_name = "Canvas"
    lists = ("shapes",)
    properties = {"shapes": "list of vorn.canvas shapes", "content": "control drawn above the shapes",
                  "resize_interval": "int ms: least time between two resize events (default 10)"}
    events = {"resize": "ResizeEvent: the canvas was painted at a new size (width, height)"}

    async def capture(self, pixel_ratio: Optional[float] = None) -> None:
        """Folds everything drawn so far into a bitmap that stays under the shapes."""
        await self.invoke("capture", {"pixel_ratio": pixel_ratio} if pixel_ratio is not None else {})

    async def get_capture(self) -> Optional[bytes]:
        """The captured bitmap as PNG bytes, or None before any capture."""
        return await self.invoke("get_capture")

    async def clear_capture(self) -> None:
        """Drops the captured bitmap."""
        await self.invoke("clear_capture")
