"""Gestures and drawing: the gesture detector, the canvas (its shapes are in :mod:`vorn.canvas`),
drag and drop, dismissible items, the pan-and-zoom viewer, the keyboard listener, the window drag
area and the screenshot wrapper."""

from __future__ import annotations

from typing import Optional

from .base import Control

__all__ = ["GestureDetector", "Canvas", "Draggable", "DragTarget", "Dismissible", "InteractiveViewer",
           "KeyboardListener", "WindowDragArea", "Screenshot"]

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
        "multi_tap": "MultiTapEvent: multi_tap_touches fingers went down together (true), or one lifted (false)",
        "multi_long_press": "Event: those fingers stayed down for a second",
    })
    for phase in ("start", "peak", "update", "end"):
        events[f"force_press_{phase}"] = ("ForcePressEvent: only from a device that reports pressure (a pen); "
                                          "a mouse or touchpad never sends it")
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
        "multi_tap_touches": "int: the number of fingers that makes a multi-tap",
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


class Draggable(Control):
    """Content that can be dragged onto a :class:`DragTarget` of the same group."""

    type_name = "Draggable"
    positional = "content"
    properties = {"content": "control (required)", "group": 'text (default "default")',
                  "content_when_dragging": "control shown in place of the content during a drag",
                  "content_feedback": "control that follows the pointer (default: the content, half transparent)",
                  "axis": '"horizontal" or "vertical": the drag moves along it only',
                  "affinity": '"horizontal" or "vertical": the axis a drag must start along',
                  "max_simultaneous_drags": "int (0: no drags)"}
    events = {"drag_start": "Event: a drag began",
              "drag_complete": "Event: dropped on a target that took it; data is the group"}


class DragTarget(Control):
    """Receives :class:`Draggable` items of its group."""

    type_name = "DragTarget"
    positional = "content"
    properties = {"content": "control (required)", "group": 'text (default "default")'}
    events = {"will_accept": 'Event: an item entered; data {"accept": bool, "src_id": id}',
              "move": "DragTargetEvent: an accepted item moved over the target",
              "accept": "DragTargetEvent: an accepted item was dropped here",
              "leave": 'Event: the item left without a drop; data {"src_id": id}'}


class Dismissible(Control):
    """An item swiped away along its directions; ``confirm_dismiss`` can ask the app first."""

    type_name = "Dismissible"
    positional = "content"
    properties = {"content": "control (required)", "background": "control behind a start-to-end or downward swipe",
                  "secondary_background": "control behind an end-to-start or upward swipe",
                  "dismiss_direction": '"horizontal" (default), "vertical", "startToEnd", "endToStart", "up", '
                                       '"down" or "none"',
                  "dismiss_thresholds": "map of direction to the fraction of the size to swipe (default 0.4)",
                  "duration": "Duration of the slide and of the shrink",
                  "cross_axis_end_offset": "number: where the item ends across the swipe"}
    events = {"update": "DismissibleUpdateEvent: the item is being swiped",
              "confirm_dismiss": 'Event: past the threshold; answer with confirm_dismiss(); data {"direction"}',
              "dismiss": 'Event: the item was dismissed; data {"direction"}',
              "resize": "Event: the dismissed item shrinks"}

    async def confirm_dismiss(self, dismiss: bool) -> None:
        """Answers a pending "confirm_dismiss": True dismisses, False springs the item back."""
        await self.invoke("confirm_dismiss", {"dismiss": dismiss})


class InteractiveViewer(Control):
    """Pans (drag) and zooms (wheel, touchpad pinch) its content within limits."""

    type_name = "InteractiveViewer"
    positional = "content"
    properties = {"content": "control (required)", "pan_enabled": "bool (true)", "scale_enabled": "bool (true)",
                  "trackpad_scroll_causes_scale": "bool", "constrained": "bool (true): content sized by the viewer",
                  "min_scale": "number (0.8)", "max_scale": "number (2.5)",
                  "scale_factor": "number (200): wheel distance per e-fold of zoom",
                  "boundary_margin": "Padding: how far the content may move past the viewport",
                  "interaction_update_interval": "int ms (200)",
                  "interaction_end_friction_coefficient": "number (0.0000135): how fast a quick pan glides to rest",
                  "alignment": "Alignment: the point of the content that zooms stay anchored to",
                  "clip_behavior": "ClipBehavior"}
    events = {"interaction_start": "ScaleStartEvent", "interaction_update": "ScaleUpdateEvent",
              "interaction_end": "ScaleEndEvent"}

    async def zoom(self, factor: float) -> None:
        """Multiplies the scale by ``factor``, within the limits."""
        await self.invoke("zoom", {"factor": factor})

    async def pan(self, dx: float, dy: float = 0, dz: float = 0) -> None:
        """Moves the content by (dx, dy), within the boundary (``dz`` moves along the depth axis,
        which the flat view does not show)."""
        await self.invoke("pan", {"dx": dx, "dy": dy, "dz": dz})

    async def reset(self, animation_duration: Optional[int] = None) -> None:
        """Back to no zoom and no pan, animated over ``animation_duration`` ms when given."""
        await self.invoke("reset", {"animation_duration": animation_duration})

    async def save_state(self) -> None:
        """Remembers the current zoom and pan."""
        await self.invoke("save_state")

    async def restore_state(self) -> None:
        """Returns to the remembered zoom and pan."""
        await self.invoke("restore_state")


class KeyboardListener(Control):
    """Reports the keys pressed while it (or something inside) has the focus."""

    type_name = "KeyboardListener"
    positional = "content"
    properties = {"content": "control (required)", "autofocus": "bool", "include_semantics": "bool (true): assistive tools see the listening region"}
    events = {"key_down": 'Event: data {"key": label such as "A", "Enter", "Arrow Left", "Shift Left"}',
              "key_up": "Event", "key_repeat": "Event"}

    async def focus(self) -> None:
        """Takes the keyboard focus."""
        await self.invoke("focus")


class WindowDragArea(Control):
    """Dragging it moves the window; a double click maximises or restores it."""

    type_name = "WindowDragArea"
    positional = "content"
    properties = {"content": "control (required)", "maximizable": "bool (true): double click maximises"}
    events = {"drag_start": "DragStartEvent", "drag_end": "DragEndEvent",
              "double_tap": 'Event: data "maximize" or "unmaximize"'}


class Screenshot(Control):
    """Captures its content as PNG bytes."""

    type_name = "Screenshot"
    positional = "content"
    properties = {"content": "control"}

    async def capture(self, pixel_ratio: Optional[float] = None, delay: int = 20) -> Optional[bytes]:
        """The content as PNG bytes after ``delay`` ms, or None when it is not on screen."""
        args = {"delay": delay}
        if pixel_ratio is not None:
            args["pixel_ratio"] = float(pixel_ratio)
        return await self.invoke("capture", args)
