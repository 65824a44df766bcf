"""Controls that show something: icons, images and progress indicators."""

from __future__ import annotations

from .base import Control

__all__ = ["Icon", "Image", "ProgressBar", "ProgressRing", "CupertinoActivityIndicator"]

_INDICATOR_SEMANTICS = {
    "semantics_label": "text read by screen readers",
    "semantics_value": "number: the value screen readers read (as decimal text)",
}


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


class Image(Control):
    """An image from a file, an asset, an address, bytes or SVG markup."""

    type_name = "Image"
    positional = "src"
    properties = {"src": "text (path or address) or bytes", "fit": "ImageFit", "width": "number",
                  "height": "number", "border_radius": "BorderRadius or number", "color": "color",
                  "error_content": "control shown when the image cannot be loaded"}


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
