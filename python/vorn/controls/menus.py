"""Tabs, menus, dropdowns, pickers and list tiles: the controls with which the user picks one of a
set. A control that holds the choice (a tab group's ``selected_index``, a dropdown's ``value``, a
picker's value) gets the user's choice written into it before its event arrives, so a handler
reads it from the control."""

from __future__ import annotations

from .base import Control

__all__ = ["ListTile", "CupertinoListTile"]

_TILE_EVENTS = {"click": "Event: the tile was tapped (after the url started opening)"}
_TILE = {
    "title": "text or control", "subtitle": "text or control", "leading": "icon or control before the texts",
    "trailing": "icon or control after the texts", "bgcolor": "color", "content_padding": "Padding",
    "url": "address opened on click",
    "toggle_inputs": "bool: a tap also toggles the check boxes, radios and switches inside",
}


class ListTile(Control):
    """A row of a list: leading element, title, subtitle, trailing element (Material 3)."""

    type_name = "ListTile"
    positional = "title"
    properties = {
        **_TILE, "is_three_line": "bool", "dense": "bool", "selected": "bool: the selected look",
        "autofocus": "bool", "horizontal_spacing": "number: gap between the texts and the side elements",
        "min_leading_width": "number", "min_vertical_padding": "number", "min_height": "number",
        "enable_feedback": "bool", "selected_tile_color": "color", "selected_color": "color of texts and icons "
        "when selected", "focus_color": "color", "hover_color": "color", "splash_color": "color",
        "icon_color": "color", "text_color": "color", "title_text_style": "TextStyle",
        "subtitle_text_style": "TextStyle", "leading_and_trailing_text_style": "TextStyle",
        "title_alignment": '"threeLine", "titleHeight", "top", "center" or "bottom": side elements',
        "style": '"list" or "drawer"', "shape": "OutlinedBorder", "visual_density": "VisualDensity",
        "mouse_cursor": "MouseCursor",
    }
    events = {**_TILE_EVENTS, "long_press": "Event", "focus": "Event", "blur": "Event"}


class CupertinoListTile(Control):
    """An iOS-style row of a list; ``notched`` for the inset, rounded form."""

    type_name = "CupertinoListTile"
    positional = "title"
    properties = {
        **_TILE, "additional_info": "text or control shown before the trailing element",
        "bgcolor_activated": "color while pressed", "notched": "bool", "leading_size": "number",
        "leading_to_title": "number",
    }
    events = _TILE_EVENTS
