"""Controls that show something: icons, images and progress indicators."""

from __future__ import annotations

import os

from .base import Control

__all__ = ["Text", "TextSpan", "Icon", "Image", "CircleAvatar", "ProgressBar", "ProgressRing", "CupertinoActivityIndicator",
           "Shimmer"]

_INDICATOR_SEMANTICS = {
    "semantics_label": "text read by screen readers",
    "semantics_value": "number: the value screen readers read (as decimal text)",
}


class Text(Control):
    """A run of text; with ``spans``, rich text whose spans have their own styles and events."""

    type_name = "Text"
    positional = "value"
    properties = {
        "value": "text", "size": "number: font size", "weight": "FontWeight", "italic": "bool",
        "color": "color", "bgcolor": "color", "font_family": "text", "style": "TextStyle",
        "theme_style": 'name of a theme text style ("titleLarge", "bodySmall"...)',
        "text_align": "TextAlign", "max_lines": "int", "overflow": "TextOverflow", "no_wrap": "bool",
        "spans": "list of TextSpan controls shown after the value",
        "semantics_label": "text read by screen readers instead of the text",
        "selectable": "bool: the user can select the text", "show_selection_cursor": "bool",
        "selection_cursor_color": "color", "selection_cursor_width": "number (default 2)",
        "selection_cursor_height": "number", "enable_interactive_selection": "bool (default true)",
    }
    events = {
        "tap": "Event: the selectable text was tapped",
        "selection_change": 'Event: data {"selected_text", "cause", "selection": {"base_offset", '
                            '"extent_offset", "affinity", "directional"}}',
    }


class TextSpan(Control):
    """A piece of rich text inside ``Text(spans=[...])``, with its own style, children and events."""

    type_name = "TextSpan"
    positional = "text"
    properties = {"text": "text", "style": "TextStyle", "spans": "list of TextSpan controls",
                  "url": "address opened when the span is tapped", "semantics_label": "text",
                  "spell_out": "bool"}
    events = {"click": "Event: the span was tapped", "enter": "Event: the pointer entered the span",
              "exit": "Event: the pointer left the span"}


class Icon(Control):
    """An icon: ``Icon(vorn.Icons.ADD)``, ``Icon(vorn.CupertinoIcons.ALARM)`` or ``Icon("add")``."""

    type_name = "Icon"
    positional = "icon"
    properties = {
        "icon": "icon: Icons.X, CupertinoIcons.X or a name", "color": "color", "size": "number (default 24)",
        "semantics_label": "text read by screen readers (an icon without one is hidden from them)",
        "shadows": "BoxShadow or list of BoxShadow", "blend_mode": "BlendMode",
        "apply_text_scaling": "bool", "fill": "number (variable fonts only)", "grade": "number (variable fonts only)",
        "weight": "number (variable fonts only)", "optical_size": "number (variable fonts only)",
    }


def _source(value):
    """Paths (pathlib.Path and the like) travel as their text."""
    return os.fspath(value) if isinstance(value, os.PathLike) else value


_SOURCE = ("path, asset name, http(s) address, bytes, Base64 text or SVG markup "
           "(PNG, JPEG, GIF and WebP, animated ones play; SVG)")


class Image(Control):
    """An image from a file, an app asset, a web address, bytes or SVG markup."""

    type_name = "Image"
    positional = "src"
    properties = {
        "src": _SOURCE, "width": "number", "height": "number",
        "fit": "ImageFit (default: scale down to fit; SVG: contain)", "alignment": "Alignment (default centre)",
        "repeat": "ImageRepeat", "color": "color blended onto the image",
        "color_blend_mode": "BlendMode (default src_in)", "border_radius": "BorderRadius or number",
        "semantics_label": "text read by screen readers", "exclude_from_semantics": "bool",
        "gapless_playback": "bool: keep the old image while a new src loads",
        "filter_quality": '"none", "low", "medium" or "high"', "anti_alias": "bool",
        "cache_width": "int: decode at this width", "cache_height": "int: decode at this height",
        "error_content": "control shown when the image cannot be loaded",
        "placeholder_src": "image source shown until the image arrives", "placeholder_fit": "ImageFit",
        "fade_in_animation": "Animation, ms or True (1 s): fade the image in when it arrives",
        "placeholder_fade_out_animation": "Animation or ms: the placeholder's fade-out curve",
    }

    def __setitem__(self, name, value):
        super().__setitem__(name, _source(value) if name in ("src", "placeholder_src") else value)


class CircleAvatar(Control):
    """A circle with initials (or an icon) over a background image and under a foreground image."""

    type_name = "CircleAvatar"
    positional = "content"
    properties = {
        "content": "text (initials) or control", "foreground_image_src": _SOURCE + ", drawn over the content",
        "background_image_src": _SOURCE + ", drawn under the content", "bgcolor": "color (default primaryContainer)",
        "color": "color of the content (default onPrimaryContainer)", "radius": "number (default 20)",
        "min_radius": "number", "max_radius": "number",
    }
    events = {"image_error": 'an image failed to load; data "foreground" or "background"'}

    def __setitem__(self, name, value):
        super().__setitem__(name, _source(value) if name.endswith("_image_src") else value)


class ProgressBar(Control):
    """A horizontal progress indicator; without ``value`` it runs indeterminately."""

    type_name = "ProgressBar"
    positional = "value"
    properties = {
        "value": "number from 0.0 to 1.0 (none: indeterminate)", "color": "color: the active part",
        "bgcolor": "color: the track", "bar_height": "number (default 4)", "border_radius": "BorderRadius or number",
        "stop_indicator_color": "color", "stop_indicator_radius": "number (default 2)",
        "track_gap": "number (default 4)", "year_2023": "bool: the earlier Material style (no gap, no stop)",
        **_INDICATOR_SEMANTICS,
    }


class ProgressRing(Control):
    """A circular progress indicator; without ``value`` it spins."""

    type_name = "ProgressRing"
    positional = "value"
    properties = {
        "value": "number from 0.0 to 1.0 (none: indeterminate)", "color": "color: the active arc",
        "bgcolor": "color: the track", "stroke_width": "number (default 4)",
        "stroke_align": "number: -1 inside the circle, 0 centred, 1 outside", "stroke_cap": "StrokeCap",
        "track_gap": "number (default 4)", "size_constraints": "BoxConstraints (default at least 36 by 36)",
        "padding": "Padding or number", "year2023": "bool: the earlier Material style", **_INDICATOR_SEMANTICS,
    }


class CupertinoActivityIndicator(Control):
    """The iOS-style spinning activity indicator; with ``progress`` a still partial one."""

    type_name = "CupertinoActivityIndicator"
    properties = {"radius": "number (default 10)", "color": "color", "progress": "number from 0.0 to 1.0",
                  "animating": "bool (default true)"}


class Shimmer(Control):
    """Its content with a highlight sweeping across it (a loading placeholder)."""

    type_name = "Shimmer"
    positional = "content"
    properties = {"content": "control (required): its shape takes the colors",
                  "gradient": "LinearGradient: the moving colors (else base and highlight)",
                  "base_color": "color", "highlight_color": "color: the band (both colors, or a gradient, are required)",
                  "direction": '"ltr" (default), "rtl", "ttb" or "btt"',
                  "period": "Duration or milliseconds (default 1500): one sweep",
                  "loop": "int (default 0: for ever): the number of sweeps"}
