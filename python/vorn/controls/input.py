"""Text input: the Material text field, its iOS-style twin and the adaptive one, the autofill
group, the autocomplete field and the search bar.

The field owns its text: what the user types is written into ``value`` before the "change" event
arrives (``e.data`` is the new text too), so a handler reads the text from the control. Setting
``value`` from Python replaces the text when it differs from what the field shows (the caret then
goes to the end). While the user types, a ``value`` equal to an older text the field sent (a slow
handler answering an earlier keystroke) does not undo the newer typing; the field sends its text
again instead. A field with ``password=True`` never shows its text in the client's --debug log,
and tracebacks and crash texts show the mask where they would quote it.
"""

from __future__ import annotations

import itertools
from dataclasses import dataclass
from typing import Optional

from ..values import WireValue
from .base import Control

__all__ = [
    "TextField", "AdaptiveTextField", "CupertinoTextField", "AutofillGroup", "AutoComplete",
    "AutoCompleteSuggestion", "SearchBar", "InputFilter", "TextSelection",
]

_tokens = itertools.count(1)


@dataclass
class InputFilter(WireValue):
    """Refuses an edit unless ``regex_string`` is found somewhere in the new text."""

    regex_string: str
    allow: bool = True
    replacement_string: str = ""
    multiline: bool = False
    case_sensitive: bool = True
    unicode: bool = False
    dot_all: bool = False

    def to_wire(self):
        return {"regex_string": self.regex_string, "allow": self.allow,
                "replacement_string": self.replacement_string, "multiline": self.multiline,
                "case_sensitive": self.case_sensitive, "unicode": self.unicode, "dot_all": self.dot_all}


@dataclass
class TextSelection(WireValue):
    """A selection in a field's text: from ``base_offset`` to ``extent_offset``."""

    base_offset: int = 0
    extent_offset: int = 0
    affinity: str = "downstream"
    directional: bool = False

    def to_wire(self):
        return {"base_offset": self.base_offset, "extent_offset": self.extent_offset,
                "affinity": self.affinity, "directional": self.directional}


_EDITING = {
    "value": "text", "selection": "TextSelection to apply", "multiline": "bool: Enter breaks the line",
    "shift_enter": "bool: Enter submits, Shift+Enter breaks the line", "min_lines": "int", "max_lines": "int",
    "fit_parent_size": "bool", "max_length": "int: at most this many characters", "read_only": "bool",
    "password": "bool: the text is obscured (and masked in the client's log)",
    "can_reveal_password": "bool: an eye toggle shows the password", "obscuring_character": "text",
    "capitalization": '"none", "words", "sentences" or "characters"', "input_filter": "InputFilter",
    "autofill_hints": "text or list of hint names (email, password, username, ...)", "autofocus": "bool",
    "can_request_focus": "bool", "enable_interactive_selection": "bool", "ignore_pointers": "bool",
    "always_call_on_tap": "bool", "keyboard_type": '"text", "number", "email", "phone", "url", ...',
    "autocorrect": "bool", "enable_suggestions": "bool", "text_style": "TextStyle", "text_size": "number",
    "color": "color", "focused_color": "color", "text_align": '"start", "center", "end", ...',
    "text_vertical_align": "number -1 (top) to 1 (bottom)", "cursor_color": "color", "selection_color": "color",
    "cursor_width": "number", "cursor_height": "number", "cursor_radius": "number", "show_cursor": "bool",
    "animate_cursor_opacity": "bool: the caret fades out and in instead of blinking",
    "mouse_cursor": "MouseCursor",
}
_DECORATION = {
    "label": "text or control", "label_style": "TextStyle", "icon": "icon or control before the field",
    "hint_text": "text", "hint_style": "TextStyle", "hint_fade_duration": "int ms (20): the hint's fade",
    "helper": "text or control", "helper_style": "TextStyle",
    "error": "text or control: the error look while set", "error_style": "TextStyle",
    "counter": 'text template ("{value_length}/{max_length}", "{symbols_left}") or control',
    "counter_style": "TextStyle", "prefix": "text or control", "suffix": "text or control",
    "prefix_style": "TextStyle", "suffix_style": "TextStyle", "prefix_icon": "icon or control",
    "suffix_icon": "icon or control (replaces the reveal toggle)",
    "prefix_icon_constraints": "BoxConstraints: the room of the prefix icon",
    "suffix_icon_constraints": "BoxConstraints: the room of the suffix icon",
    "border": '"outline", "underline" or "none"',
    "border_color": "color", "border_width": "number (0: no border)", "border_radius": "number or BorderRadius",
    "focused_border_color": "color", "focused_border_width": "number", "filled": "bool", "fill_color": "color",
    "bgcolor": "color (filled)", "focused_bgcolor": "color (filled)", "hover_color": "color",
    "focus_color": "color: tints the fill while focused (filled)",
    "content_padding": "Padding", "dense": "bool", "collapsed": "bool",
    "align_label_with_hint": "bool: a multi-line field's resting label sits on the hint's line",
    "size_constraints": "BoxConstraints",
}
_EVENTS = {
    "change": "Event: data is the new text, already written into value",
    "submit": "Event: Enter in a single-line field (data: the text; none with shift_enter)",
    "click": "Event: the field was tapped", "tap_outside": "Event: a tap outside the focused field",
    "focus": "Event", "blur": "Event",
    "selection_change": 'Event: data {"selected_text", "selection"}, the selection already written back',
}


class TextField(Control):
    """A Material text field: label, hint, helper, error, counter, prefix and suffix around the text."""

    type_name = "TextField"
    positional = "value"
    properties = {**_EDITING, **_DECORATION, "adaptive": "bool: iOS-style on iOS and macOS pages"}
    events = dict(_EVENTS)

    @property
    def value(self) -> str:
        """The text (the user's edits are written here)."""
        return str(self._props.get("value") or "")

    @value.setter
    def value(self, value: Optional[str]) -> None:
        self["value"] = "" if value is None else str(value)

    async def focus(self) -> None:
        """Moves the keyboard focus into the field."""
        await self.invoke("focus")

    async def blur(self) -> None:
        """Takes the keyboard focus out of the field."""
        await self.invoke("blur")

    def request_focus(self) -> None:
        """Asks for the focus with the next update (no round trip)."""
        self["focus"] = f"f{next(_tokens)}"


class AdaptiveTextField(TextField):
    """A text field that is iOS-style on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveTextField"


class CupertinoTextField(TextField):
    """An iOS-style text field: a rounded box with placeholder, clear button and visibility modes."""

    type_name = "CupertinoTextField"
    properties = {
        **_EDITING, "placeholder_text": "text (default: a text label)", "placeholder_style": "TextStyle",
        "prefix": "text or control", "suffix": "text or control",
        "prefix_visibility_mode": '"never", "editing", "notEditing" or "always"',
        "suffix_visibility_mode": '"never", "editing", "notEditing" or "always"',
        "clear_button_visibility_mode": '"never" (default), "editing", "notEditing" or "always"',
        "clear_button_semantics_label": "text", "padding": "Padding", "rtl": "bool", "bgcolor": "color",
        "gradient": "Gradient", "image": "DecorationImage", "blend_mode": "BlendMode", "shadow": "BoxShadow(s)",
        "border": 'Border, or "outline", "underline" or "none"', "border_color": "color", "border_width": "number",
        "border_radius": "number or BorderRadius",
    }


class AutofillGroup(Control):
    """Groups the fields inside its content into one autofill context."""

    type_name = "AutofillGroup"
    positional = "content"
    properties = {"content": "control (required)", "dispose_action": '"commit" (default) or "cancel"'}


@dataclass
class AutoCompleteSuggestion(WireValue):
    """One suggestion: matched by ``key``, shown and entered as ``value``."""

    key: str = ""
    value: str = ""

    def to_wire(self):
        return {"key": self.key or self.value, "value": self.value or self.key}


class AutoComplete(Control):
    """A text field that lists the suggestions whose key contains the typed text."""

    type_name = "AutoComplete"
    lists = ("suggestions",)
    properties = {"suggestions": "list of AutoCompleteSuggestion or {key, value} dicts", "value": "text",
                  "suggestions_max_height": "number (default 200)"}
    events = {"change": "Event: data is the new text, already written into value",
              "select": 'Event: data {"index", "selection": {"key", "value"}}'}

    @property
    def value(self) -> str:
        """The text (the user's edits are written here)."""
        return str(self._props.get("value") or "")

    @value.setter
    def value(self, value: Optional[str]) -> None:
        self["value"] = "" if value is None else str(value)

    @property
    def selected_index(self) -> Optional[int]:
        """The index in ``suggestions`` of the last choice, or None."""
        return self._props.get("_selected_index")


class SearchBar(Control):
    """A rounded search bar that opens a search view showing the suggestion ``controls``."""

    type_name = "SearchBar"
    positional = "value"
    lists = ("controls", "bar_trailing")
    properties = {
        "value": "text", "controls": "list of controls shown in the view", "capitalization":
        '"none", "words", "sentences" or "characters"', "keyboard_type": "text, number, ...", "autofocus": "bool",
        "bar_hint_text": "text", "bar_hint_text_style": "TextStyle or dict from ControlState",
        "bar_text_style": "TextStyle or dict from ControlState", "bar_elevation": "number or dict from ControlState",
        "bar_bgcolor": "color or dict from ControlState", "bar_shadow_color": "color or dict from ControlState",
        "bar_overlay_color": "color or dict from ControlState", "bar_border_side": "BorderSide or dict",
        "bar_shape": "OutlinedBorder or dict", "bar_padding": "Padding or dict",
        "bar_size_constraints": "BoxConstraints", "bar_leading": "control (default: a search icon)",
        "bar_trailing": "list of controls", "full_screen": "bool: the view covers the window",
        "view_leading": "control (default: a back button)", "view_trailing": "list of controls (default: clear)",
        "view_hint_text": "text", "view_hint_text_style": "TextStyle", "view_header_text_style": "TextStyle",
        "view_header_height": "number", "view_bgcolor": "color", "divider_color": "color",
        "view_elevation": "number", "view_side": "BorderSide", "view_shape": "OutlinedBorder",
        "view_padding": "Padding", "view_bar_padding": "Padding", "view_size_constraints": "BoxConstraints",
        "shrink_wrap": "bool: the view is as tall as its content",
    }
    events = {"change": "Event: data is the text as typed (value holds it capitalized)",
              "submit": "Event: Enter in the bar or the view", "tap": "Event: the bar was tapped",
              "tap_outside_bar": "Event", "focus": "Event", "blur": "Event"}

    @property
    def value(self) -> str:
        """The search text (capitalized by ``capitalization``)."""
        return str(self._props.get("value") or "")

    @value.setter
    def value(self, value: Optional[str]) -> None:
        self["value"] = "" if value is None else str(value)

    async def open_view(self) -> None:
        """Opens the search view."""
        await self.invoke("open_view")

    async def close_view(self, text: Optional[str] = None) -> None:
        """Closes the view, setting the search text (default: the current text)."""
        await self.invoke("close_view", {"text": self.value if text is None else text})

    async def focus(self) -> None:
        """Moves the keyboard focus into the bar."""
        await self.invoke("focus")
