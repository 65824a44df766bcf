"""Small controls around one child (or none): lines, sketches, frames and cards."""

from __future__ import annotations

from .base import Control

__all__ = ["Divider", "VerticalDivider", "Placeholder", "SafeArea", "Card", "SelectionArea", "Semantics", "MergeSemantics",
           "TransparentPointer", "ShaderMask", "AnimatedSwitcher"]

_LINE = {"thickness": "number (default 1)", "color": "color", "leading_indent": "number",
         "trailing_indent": "number", "radius": "BorderRadius or number: rounded line ends"}


class Divider(Control):
    """A horizontal line, centred in the ``height`` it occupies."""

    type_name = "Divider"
    properties = {"height": "number (default 16)", **_LINE}


class VerticalDivider(Control):
    """A vertical line, centred in the ``width`` it occupies."""

    type_name = "VerticalDivider"
    properties = {"width": "number (default 16)", **_LINE}


class Placeholder(Control):
    """A box with both diagonals, for sketching a layout."""

    type_name = "Placeholder"
    positional = "content"
    properties = {"content": "control", "color": "color", "stroke_width": "number (default 2)",
                  "fallback_width": "number (default 400)", "fallback_height": "number (default 400)"}


class SafeArea(Control):
    """Keeps its content clear of system intrusions, padded by at least ``minimum_padding``."""

    type_name = "SafeArea"
    positional = "content"
    properties = {"content": "control", "minimum_padding": "Padding or number",
                  "avoid_intrusions_left": "bool", "avoid_intrusions_top": "bool",
                  "avoid_intrusions_right": "bool", "avoid_intrusions_bottom": "bool",
                  "maintain_bottom_view_padding": "bool"}


class Card(Control):
    """A Material 3 card (elevated, filled or outlined) around one control."""

    type_name = "Card"
    positional = "content"
    properties = {
        "content": "control", "variant": '"elevated" (default), "filled" or "outlined"',
        "bgcolor": "color (default: the variant's surface color)", "shadow_color": "color",
        "elevation": "number (default 1 elevated, 0 otherwise)", "shape": "OutlinedBorder (default rounded 12)",
        "margin": "Padding or number (default 4)", "clip_behavior": "ClipBehavior (default none)",
        "semantic_container": "bool (default true): one node for screen readers",
        "show_border_on_foreground": "bool (default true): the shape's border over the content",
    }


class SelectionArea(Control):
    """Makes the texts inside its content selectable; "change" reports the selected text."""

    type_name = "SelectionArea"
    positional = "content"
    properties = {"content": "control (required)"}
    events = {"change": "Event: data is the selected text, or None when nothing is selected"}


_FLAGS = ("expanded", "hidden", "selected", "checked", "mixed", "toggled", "button", "slider", "text_field",
          "image", "link", "header", "obscured", "multiline", "read_only", "focusable", "focused", "live_region")


class Semantics(Control):
    """Tells screen readers what its content is (role, label, hint, states) and what they may do."""

    type_name = "Semantics"
    positional = "content"
    properties = {
        "content": "control", "label": "text", "value": "text", "hint": "text", "tooltip": "text",
        "increased_value": "text", "decreased_value": "text", "on_tap_hint": "text", "on_long_press_hint": "text",
        "max_value_length": "int", "current_value_length": "int", "heading_level": "int",
        "container": "bool", "exclude_semantics": "bool: hide the content's own information",
        **{flag: "bool" for flag in _FLAGS},
    }
    # The actions a desktop screen reader can perform (the others have no AT-SPI action).
    events = {name: "Event: a screen reader performed the action" for name in (
        "click", "increase", "decrease", "scroll_left", "scroll_right", "scroll_up", "scroll_down")}


class MergeSemantics(Control):
    """Makes its content one node for screen readers, named after everything inside it."""

    type_name = "MergeSemantics"
    positional = "content"
    properties = {"content": "control"}


class TransparentPointer(Control):
    """Its content takes the pointer, and what lies behind it (in a Stack) gets the same clicks."""

    type_name = "TransparentPointer"
    positional = "content"
    properties = {"content": "control"}


class ShaderMask(Control):
    """Draws its content through a gradient (``shader``) by a blend mode, e.g. to fade an edge."""

    type_name = "ShaderMask"
    positional = "content"
    properties = {"content": "control", "shader": "LinearGradient, RadialGradient or SweepGradient (required)",
                  "blend_mode": 'BlendMode (default "modulate"; "dstIn" keeps the content where the gradient is opaque)',
                  "border_radius": "BorderRadius or number: clips the result"}


class AnimatedSwitcher(Control):
    """Animates from its old content to the new one whenever the content (or the switcher) changes."""

    type_name = "AnimatedSwitcher"
    positional = "content"
    properties = {"content": "control (required)",
                  "transition": '"fade" (default), "rotation" or "scale"',
                  "duration": "Duration or milliseconds (default 1000): the incoming content's",
                  "reverse_duration": "Duration or milliseconds (default 1000): the outgoing content's",
                  "switch_in_curve": "AnimationCurve (default linear)", "switch_out_curve": "AnimationCurve (default linear)"}
