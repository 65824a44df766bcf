"""Buttons: the Material buttons, icon buttons, floating action buttons, iOS-style buttons, chips
and segmented buttons. A button that holds a value (a chip's ``selected``, a segmented button's
``selected``) gets the user's choice written into it before its event arrives."""

from __future__ import annotations

from typing import Optional

from .base import Control

__all__ = [
    "Button", "AdaptiveButton", "FilledButton", "FilledTonalButton", "OutlinedButton", "TextButton",
    "IconButton", "FilledIconButton", "FilledTonalIconButton", "OutlinedIconButton", "FloatingActionButton",
    "CupertinoButton", "CupertinoFilledButton", "CupertinoTintedButton", "Chip", "SegmentedButton", "Segment",
]

_PRESS_EVENTS = {"click": "Event: pressed (after the url started opening)", "long_press": "Event",
                 "hover": "Event: data is true on enter, false on leave", "focus": "Event", "blur": "Event"}


class _Focusable(Control):
    async def focus(self) -> None:
        """Moves the keyboard focus to the button."""
        await self.invoke("focus")


class _Button(_Focusable):
    positional = "content"
    properties = {
        "content": "text or control: the label", "icon": "icon or control before the label",
        "icon_color": "color", "style": "ButtonStyle", "color": "color (fallback inside the style)",
        "bgcolor": "color (fallback inside the style)", "elevation": "number (fallback inside the style)",
        "clip_behavior": "ClipBehavior", "autofocus": "bool", "url": "address opened on click",
        "adaptive": "bool: the iOS-style button on iOS and macOS pages",
    }
    events = _PRESS_EVENTS


class Button(_Button):
    """The standard (elevated) Material button."""

    type_name = "Button"


class AdaptiveButton(_Button):
    """A Material button, or an iOS-style button on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveButton"


class FilledButton(_Button):
    """A button filled with the primary color."""

    type_name = "FilledButton"


class FilledTonalButton(_Button):
    """A button filled with the secondary container color."""

    type_name = "FilledTonalButton"


class OutlinedButton(_Button):
    """A button with an outline."""

    type_name = "OutlinedButton"


class TextButton(_Button):
    """A button that is only its label."""

    type_name = "TextButton"


class IconButton(_Focusable):
    """A button showing an icon; with ``selected`` set it is a toggle button."""

    type_name = "IconButton"
    positional = "icon"
    properties = {
        "icon": "icon or control", "content": "control used as the icon when icon is not set",
        "selected_icon": "icon or control shown while selected", "selected": "bool: a toggle button when set",
        "icon_color": "color", "selected_icon_color": "color", "icon_size": "number",
        "highlight_color": "color", "disabled_color": "color", "hover_color": "color", "splash_color": "color",
        "focus_color": "color", "splash_radius": "number", "padding": "Padding", "alignment": "Alignment",
        "size_constraints": "BoxConstraints", "autofocus": "bool", "enable_feedback": "bool",
        "mouse_cursor": "MouseCursor", "url": "address opened on click",
        "adaptive": "bool: an iOS-style button on iOS and macOS pages",
    }
    events = _PRESS_EVENTS


class FilledIconButton(IconButton):
    """An icon button filled with the primary color."""

    type_name = "FilledIconButton"


class FilledTonalIconButton(IconButton):
    """An icon button filled with the secondary container color."""

    type_name = "FilledTonalIconButton"


class OutlinedIconButton(IconButton):
    """An icon button with an outline."""

    type_name = "OutlinedIconButton"


class FloatingActionButton(Control):
    """The action button of a view: regular, small (``mini``) or extended (icon and content)."""

    type_name = "FloatingActionButton"
    positional = "content"
    properties = {
        "content": "text or control: the label", "icon": "icon or control",
        "bgcolor": "color", "foreground_color": "color", "splash_color": "color", "hover_color": "color",
        "focus_color": "color", "elevation": "number", "disabled_elevation": "number",
        "hover_elevation": "number", "highlight_elevation": "number", "focus_elevation": "number",
        "shape": "OutlinedBorder", "clip_behavior": "ClipBehavior", "autofocus": "bool",
        "mini": "bool: the small button (icon or content alone)", "enable_feedback": "bool",
        "mouse_cursor": "MouseCursor", "url": "address opened on click",
    }
    events = {"click": "Event: pressed (after the url started opening)"}


class CupertinoButton(_Focusable):
    """An iOS-style button: its label in the primary color, fading while pressed."""

    type_name = "CupertinoButton"
    positional = "content"
    properties = {
        "content": "text or control: the label", "icon": "icon or control", "icon_color": "color",
        "color": "color of the label", "bgcolor": "color", "disabled_bgcolor": "color",
        "focus_color": "color", "opacity_on_click": "number (default 0.4)",
        "min_size": 'dict with "width" and "height"', "size": '"small", "medium" or "large" (default)',
        "alignment": "Alignment", "border_radius": "BorderRadius or number (default 8)",
        "padding": "Padding", "autofocus": "bool", "mouse_cursor": "MouseCursor", "url": "address opened on click",
    }
    events = {"click": "Event", "long_press": "Event", "focus": "Event", "blur": "Event"}


class CupertinoFilledButton(CupertinoButton):
    """An iOS-style button filled with the primary color."""

    type_name = "CupertinoFilledButton"


class CupertinoTintedButton(CupertinoButton):
    """An iOS-style button on a light tint of the primary color."""

    type_name = "CupertinoTintedButton"


class Chip(Control):
    """A compact choice: assist (on_click), filter (on_select, ``selected`` written back) or
    input (on_delete shows the delete icon)."""

    type_name = "Chip"
    positional = "label"
    properties = {
        "label": "text or control (required)", "leading": "control: the avatar",
        "selected": "bool", "show_checkmark": "bool (default true)", "check_color": "color",
        "delete_icon": "control", "delete_icon_color": "color", "delete_button_tooltip": "text",
        "bgcolor": "color", "disabled_color": "color", "selected_color": "color", "shadow_color": "color",
        "selected_shadow_color": "color", "color": "color or dict from ControlState to colors",
        "elevation": "number", "elevation_on_click": "number", "padding": "Padding", "label_padding": "Padding",
        "label_text_style": "TextStyle", "shape": "OutlinedBorder", "border_side": "BorderSide",
        "clip_behavior": "ClipBehavior", "visual_density": "VisualDensity", "autofocus": "bool",
        "mouse_cursor": "MouseCursor",
    }
    events = {"click": "Event (not together with select)",
              "select": "Event: data is the new selected flag, already written into selected",
              "delete": "Event", "focus": "Event", "blur": "Event"}

    @property
    def selected(self) -> bool:
        """Whether the chip is selected (the user's choice is written here)."""
        return bool(self._props.get("selected", False))

    @selected.setter
    def selected(self, value: bool) -> None:
        self["selected"] = bool(value)


class Segment(Control):
    """One segment of a SegmentedButton; ``value`` names it."""

    type_name = "Segment"
    positional = "value"
    properties = {"value": "text (required)", "icon": "icon or control", "label": "text or control",
                  "tooltip": "text"}


class SegmentedButton(Control):
    """Segments side by side, one or several selected; ``selected`` holds their values."""

    type_name = "SegmentedButton"
    positional = "segments"
    lists = ("segments",)
    properties = {
        "segments": "list of Segment", "selected": "list of the selected segments' values",
        "allow_multiple_selection": "bool", "allow_empty_selection": "bool",
        "show_selected_icon": "bool (default true)", "selected_icon": "icon or control",
        "direction": '"horizontal" (default) or "vertical"', "padding": "Padding: fill the width, inset",
        "style": "ButtonStyle",
    }
    events = {"change": "Event: data is the list of selected values, already written into selected"}

    @property
    def selected(self) -> list:
        """The values of the selected segments."""
        return [str(v) for v in self._props.get("selected") or []]

    @selected.setter
    def selected(self, values: Optional[list]) -> None:
        self["selected"] = None if values is None else [str(v) for v in values]
