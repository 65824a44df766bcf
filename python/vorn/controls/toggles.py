"""Toggles and sliders: check boxes, radios in a radio group, switches, sliders and the range
slider, in Material and iOS-style looks (the plain names follow the page platform when
``adaptive`` is set). The user's change is written into the control's value before its "change"
event arrives, so a handler reads the new value from the control."""

from __future__ import annotations

from typing import Optional, Tuple

from .base import Control

__all__ = [
    "Checkbox", "AdaptiveCheckbox", "CupertinoCheckbox", "Radio", "AdaptiveRadio", "CupertinoRadio",
    "RadioGroup", "Switch", "AdaptiveSwitch", "CupertinoSwitch", "Slider", "AdaptiveSlider",
    "CupertinoSlider", "RangeSlider",
]

_FOCUS = {"focus": "Event", "blur": "Event"}
_LABEL = {"label": "text or control beside the toggle", "label_position": '"right" (default) or "left"',
          "autofocus": "bool", "mouse_cursor": "MouseCursor", "adaptive": "bool: iOS-style on iOS and macOS pages"}


class _BoolValue(Control):
    @property
    def value(self) -> bool:
        """On or off (the user's change is written here)."""
        return bool(self._props.get("value", False))

    @value.setter
    def value(self, value: bool) -> None:
        self["value"] = bool(value)


class Checkbox(Control):
    """A check box; with ``tristate`` its value may also be None (the third state)."""

    type_name = "Checkbox"
    positional = "label"
    properties = {
        **_LABEL, "value": "bool, or None in the third state", "tristate": "bool",
        "label_style": "TextStyle", "spacing": "number (iOS-style)", "error": "bool: the error look",
        "semantics_label": "text for screen readers", "shape": "OutlinedBorder",
        "border_side": "BorderSide or dict from ControlState", "splash_radius": "number",
        "active_color": "color", "focus_color": "color", "check_color": "color", "hover_color": "color",
        "fill_color": "color or dict from ControlState", "overlay_color": "color or dict from ControlState",
        "visual_density": "VisualDensity",
    }
    events = {"change": "Event: data is the new value, already written into value", **_FOCUS}

    @property
    def value(self) -> Optional[bool]:
        """True, False, or None (the third state of a tristate check box)."""
        v = self._props.get("value")
        if v is None:
            return None if self._props.get("tristate") else False
        return bool(v)

    @value.setter
    def value(self, value: Optional[bool]) -> None:
        self["value"] = None if value is None else bool(value)


class AdaptiveCheckbox(Checkbox):
    """A check box that is iOS-style on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveCheckbox"


class CupertinoCheckbox(Checkbox):
    """An iOS-style check box."""

    type_name = "CupertinoCheckbox"


class RadioGroup(Control):
    """Holds the value of the radios inside its content."""

    type_name = "RadioGroup"
    positional = "content"
    properties = {"content": "control holding the radios (required)",
                  "value": "text: the chosen radio's value, None for none"}
    events = {"change": "Event: data is the chosen value (None when cleared), already written into value"}

    @property
    def value(self) -> Optional[str]:
        """The chosen radio's value, or None."""
        v = self._props.get("value")
        return None if v is None else str(v)

    @value.setter
    def value(self, value: Optional[str]) -> None:
        self["value"] = None if value is None else str(value)


class Radio(Control):
    """One choice of the enclosing RadioGroup; ``value`` names it."""

    type_name = "Radio"
    positional = "label"
    properties = {
        **_LABEL, "value": "text: what the group takes when this is chosen", "label_style": "TextStyle",
        "toggleable": "bool: a tap on the chosen radio clears the group", "active_color": "color",
        "inactive_color": "color (iOS-style)", "focus_color": "color", "hover_color": "color",
        "fill_color": "color or dict from ControlState", "overlay_color": "color or dict from ControlState",
        "splash_radius": "number", "visual_density": "VisualDensity", "use_checkmark_style": "bool (iOS-style)",
    }
    events = dict(_FOCUS)


class AdaptiveRadio(Radio):
    """A radio that is iOS-style on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveRadio"


class CupertinoRadio(Radio):
    """An iOS-style radio."""

    type_name = "CupertinoRadio"


class Switch(_BoolValue):
    """An on/off switch; ``thumb_icon`` may differ per state (``{"selected": "check"}``)."""

    type_name = "Switch"
    positional = "label"
    properties = {
        **_LABEL, "value": "bool", "label_text_style": "TextStyle", "active_color": "color",
        "active_track_color": "color", "inactive_track_color": "color", "inactive_thumb_color": "color",
        "thumb_color": "color or dict from ControlState", "track_color": "color or dict from ControlState",
        "track_outline_color": "color or dict from ControlState",
        "track_outline_width": "number or dict from ControlState",
        "thumb_icon": "icon or dict from ControlState to icons", "focus_color": "color", "hover_color": "color",
        "overlay_color": "color or dict from ControlState", "splash_radius": "number", "padding": "Padding",
        "active_thumb_image_src": "image source (iOS-style)", "inactive_thumb_image_src": "image source (iOS-style)",
        "on_label_color": "color (iOS-style)", "off_label_color": "color (iOS-style)",
    }
    events = {"change": "Event: data is the new value (the iOS-style switch sends none), already written into value",
              "image_error": "Event: a thumb image failed to load (iOS-style)", **_FOCUS}


class AdaptiveSwitch(Switch):
    """A switch that is iOS-style on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveSwitch"


class CupertinoSwitch(Switch):
    """An iOS-style switch."""

    type_name = "CupertinoSwitch"


class Slider(Control):
    """Picks a number in [min, max] by dragging or with the arrow keys; ``divisions`` makes it snap."""

    type_name = "Slider"
    positional = "value"
    properties = {
        "value": "number (shown clamped into [min, max])", "min": "number (default 0)", "max": "number (default 1)",
        "divisions": "int: discrete steps", "label": 'text over the thumb; "{value}" is replaced',
        "round": "int: decimals of the label value", "active_color": "color", "inactive_color": "color",
        "thumb_color": "color", "overlay_color": "color or dict from ControlState",
        "secondary_active_color": "color", "secondary_track_value": "number",
        "year_2023": "bool: the 2023 look", "padding": "Padding", "autofocus": "bool",
        "mouse_cursor": "MouseCursor", "adaptive": "bool: iOS-style on iOS and macOS pages",
    }
    events = {"change": "Event: data is the new value, already written into value",
              "change_start": "Event: data is the value when the drag began",
              "change_end": "Event: data is the value when the drag ended", **_FOCUS}

    @property
    def value(self) -> float:
        """The value (the user's change is written here); ``min`` when unset."""
        v = self._props.get("value")
        return float(self._props.get("min", 0.0) if v is None else v)

    @value.setter
    def value(self, value: Optional[float]) -> None:
        self["value"] = None if value is None else float(value)


class AdaptiveSlider(Slider):
    """A slider that is iOS-style on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveSlider"


class CupertinoSlider(Slider):
    """An iOS-style slider ("change" carries no data)."""

    type_name = "CupertinoSlider"


class RangeSlider(Control):
    """Picks a range [start_value, end_value] with two thumbs; ``values`` reads both as a tuple."""

    type_name = "RangeSlider"
    properties = {
        "start_value": "number", "end_value": "number", "min": "number (default 0)", "max": "number (default 1)",
        "divisions": "int", "label": 'text; "{value}" is replaced by each end', "round": "int",
        "active_color": "color", "inactive_color": "color", "overlay_color": "color or dict from ControlState",
        "mouse_cursor": "MouseCursor",
    }
    events = {"change": "Event: start_value and end_value were written", "change_start": "Event",
              "change_end": "Event"}

    def __init__(self, values: Optional[Tuple[float, float]] = None, **props):
        super().__init__(**props)
        if values is not None:
            self.values = values

    @property
    def values(self) -> Tuple[float, float]:
        """(start_value, end_value)."""
        return (float(self._props.get("start_value", 0.0)), float(self._props.get("end_value", 0.0)))

    @values.setter
    def values(self, values: Tuple[float, float]) -> None:
        start, end = values
        self["start_value"] = float(start)
        self["end_value"] = float(end)
