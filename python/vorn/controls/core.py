"""Typed classes of the common controls: layout, display and input basics.

Any other type the client knows works through ``Control("TypeName", ...)``; families of controls
add their classes in modules of their own beside this one (see controls/__init__.py).
"""

from __future__ import annotations

from .base import Control

__all__ = [
    "Column", "Row", "Stack", "ResponsiveRow", "Container",
]

_SCROLL = {
    "scroll": '"none", "auto", "adaptive", "always" or "hidden": scrolling and its scroll bar',
    "auto_scroll": "bool: scroll to the end after every change",
    "scroll_interval": "int ms: least time between two scroll events of a kind (default 10)",
}
_SCROLL_EVENTS = {"scroll": "ScrollEvent: the content scrolled (set on_scroll)"}


class _Scrollable(Control):
    async def scroll_to(self, offset: float = None, delta: float = None, key=None, duration: int = 0,
                        curve: str = None) -> None:
        """Scrolls to an ``offset`` (negative counts from the end), by a ``delta``, or to the
        control whose ``key`` is given; animated over ``duration`` milliseconds."""
        args = {"offset": offset, "delta": delta, "scroll_key": key, "duration": duration, "curve": curve}
        await self.invoke("scroll_to", {k: v for k, v in args.items() if v is not None})


class _Flex(_Scrollable):
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": "list of controls: the children",
        "spacing": "number: gap between children (default 10)",
        "alignment": "MainAxisAlignment: distribution along the main axis",
        "horizontal_alignment": "CrossAxisAlignment (Column)",
        "vertical_alignment": "CrossAxisAlignment (Row)",
        "tight": "bool: take only the room the children need",
        "wrap": "bool: wrap the children into runs",
        "run_spacing": "number: gap between runs",
        **_SCROLL,
    }
    events = _SCROLL_EVENTS


class Column(_Flex):
    """Children one below the other."""

    type_name = "Column"


class Row(_Flex):
    """Children side by side."""

    type_name = "Row"


class ResponsiveRow(Control):
    """Children in a grid of virtual columns that adapts to the page width."""

    type_name = "ResponsiveRow"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": 'list of controls, each spanning its "col" columns: a number or a map of breakpoint '
                    'names to numbers, {"sm": 6, "md": 4} (default 12)',
        "columns": 'number or breakpoint map: columns of the grid (default 12)',
        "spacing": "number or breakpoint map: gap between children (default 10)",
        "run_spacing": "number or breakpoint map: gap between runs when children wrap (default 10)",
        "breakpoints": 'map of names to minimum page widths (default xs 0, sm 576, md 768, lg 992, '
                       'xl 1200, xxl 1400)',
        "alignment": "MainAxisAlignment: horizontal distribution",
        "vertical_alignment": "CrossAxisAlignment: vertical alignment of the children",
    }


class Stack(Control):
    """Children painted over each other, the first at the bottom; place them with left, top,
    right, bottom."""

    type_name = "Stack"
    positional = "controls"
    lists = ("controls",)
    properties = {"controls": "list of controls", "alignment": "Alignment of children that are not positioned",
                  "fit": '"loose", "expand" or "passthrough"', "clip_behavior": "ClipBehavior"}


class Container(Control):
    """A decorated box around one control: padding, alignment, background, gradient, image,
    border, corner radii, shadows, blur, ink."""

    type_name = "Container"
    positional = "content"
    properties = {
        "content": "control", "padding": "Padding or number", "alignment": "Alignment",
        "bgcolor": "color", "gradient": "LinearGradient, RadialGradient or SweepGradient",
        "image": "DecorationImage: background image", "blend_mode": "BlendMode of the background onto the image",
        "border": "Border: four sides (sides without a color take the primary color)",
        "border_radius": "BorderRadius or number", "shadow": "BoxShadow or a list of them",
        "shape": '"rectangle" or "circle"', "foreground_decoration": "BoxDecoration painted over the content",
        "clip_behavior": "ClipBehavior", "blur": "Blur or number: blurs what lies behind",
        "color_filter": "ColorFilter", "ignore_interactions": "bool: the box and its content take no input",
        "ink": "bool: Material ripple and state layer when clickable", "ink_color": "color of the ripple",
        "url": "address opened on a tap",
        "animate": "Animation: size, margin, padding, alignment and decoration changes animate",
    }
    events = {"click": "Event", "tap_down": "TapEvent: kind, local and global point",
              "long_press": "Event", "hover": "Event: data is true when the pointer enters",
              "animation_end": 'Event: data is "container"'}
