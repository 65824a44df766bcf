"""Bars, rails and drawers: the frame of a view and the ways to move between its destinations.

Place them in a View (``appbar``, ``navigation_bar``, ``bottom_appbar``, ``drawer``,
``end_drawer``) or a Pagelet; the rail goes into the body like any control. The selection
controls write the user's choice into ``selected_index`` before their ``change`` event arrives,
so a handler reads it from the control.
"""

from __future__ import annotations

from .base import Control

__all__ = [
    "AppBar", "CupertinoAppBar", "BottomAppBar", "NavigationBar", "NavigationBarDestination",
    "CupertinoNavigationBar", "NavigationRail", "NavigationRailDestination", "NavigationDrawer",
    "NavigationDrawerDestination",
]

_CHANGE = {"change": "Event: data is the index of the destination the user selected"}
_DESTINATION = {
    "icon": "icon or control (required)", "selected_icon": "icon or control shown while selected",
    "label": "text",
}


class AppBar(Control):
    """The Material top bar of a view: leading, title, actions; a back or menu button by itself."""

    type_name = "AppBar"
    positional = "title"
    lists = ("actions",)
    properties = {
        "title": "text or control", "leading": "control (default: the drawer's menu or a back button)",
        "leading_width": "number", "automatically_imply_leading": "bool (default True)",
        "center_title": "bool", "title_spacing": "number", "title_text_style": "TextStyle",
        "toolbar_text_style": "TextStyle: where the texts of leading and actions start from",
        "actions": "list of controls", "actions_padding": "Padding",
        "toolbar_height": "number (default 56)", "toolbar_opacity": "number", "color": "color of title and icons",
        "bgcolor": "color", "elevation": "number", "elevation_on_scroll": "number: while the body is scrolled",
        "shadow_color": "color", "shape": "OutlinedBorder", "clip_behavior": "ClipBehavior",
        "force_material_transparency": "bool",
        "secondary": "bool: not at the top of the screen (a desktop has no status bar: checked only)",
        "exclude_header_semantics": "bool",
    }


class CupertinoAppBar(Control):
    """The iOS-style navigation bar: a centred (or large) title, back chevron, trailing element."""

    type_name = "CupertinoAppBar"
    positional = "title"
    lists = ("actions",)
    properties = {
        "title": "text or control", "large": "bool: the large-title style", "leading": "control",
        "automatically_imply_leading": "bool", "automatically_imply_title": "bool",
        "previous_page_title": "text of the back button", "trailing": "control",
        "actions": "list of controls, used without trailing",
        "transition_between_routes": "bool (default True): the bar stays put and carries its title across a push or pop",
        "border": "Border", "padding": "Padding", "bgcolor": "color (see-through: the body runs under it)",
        "automatic_background_visibility": "bool",
        "background_filter_blur": "bool (default True): what shows through a see-through bgcolor is blurred",
        "brightness": '"light" or "dark"',
    }


class BottomAppBar(Control):
    """The Material bottom bar; with a notched ``shape`` it cuts a notch round a docked button."""

    type_name = "BottomAppBar"
    positional = "content"
    properties = {
        "content": "control", "bgcolor": "color", "shadow_color": "color", "elevation": "number",
        "height": "number", "padding": "Padding",
        "shape": 'notched shape: {"_type": "circular"} or {"_type": "auto", "host": ..., "guest": ...}',
        "notch_margin": "number (default 4)", "border_radius": "BorderRadius", "clip_behavior": "ClipBehavior",
    }


class NavigationBarDestination(Control):
    """One destination of a NavigationBar or CupertinoNavigationBar."""

    type_name = "NavigationBarDestination"
    properties = {**_DESTINATION, "tooltip": "text"}


class NavigationBar(Control):
    """The Material 3 bottom navigation bar (the iOS-style tab bar when adaptive on iOS/macOS)."""

    type_name = "NavigationBar"
    positional = "destinations"
    lists = ("destinations",)
    properties = {
        "destinations": "list of NavigationBarDestination", "selected_index": "int (default 0)",
        "label_behavior": '"alwaysShow", "alwaysHide" or "onlyShowSelected"', "height": "number",
        "animation_duration": "Duration", "elevation": "number", "label_padding": "Padding",
        "bgcolor": "color", "shadow_color": "color", "indicator_color": "color",
        "overlay_color": "color", "indicator_shape": "OutlinedBorder",
    }
    events = _CHANGE


class CupertinoNavigationBar(Control):
    """The iOS-style tab bar."""

    type_name = "CupertinoNavigationBar"
    positional = "destinations"
    lists = ("destinations",)
    properties = {
        "destinations": "list of NavigationBarDestination", "selected_index": "int (default 0)",
        "bgcolor": "color", "active_color": "color", "inactive_color": "color",
        "icon_size": "number (default 30)", "border": "Border",
    }
    events = _CHANGE


class NavigationRailDestination(Control):
    """One destination of a NavigationRail."""

    type_name = "NavigationRailDestination"
    properties = {**_DESTINATION, "label": "text (required)", "padding": "Padding"}


class NavigationRail(Control):
    """The Material 3 side rail; give it a height where its height is unbounded."""

    type_name = "NavigationRail"
    positional = "destinations"
    lists = ("destinations",)
    properties = {
        "destinations": "list of NavigationRailDestination", "selected_index": "int or None",
        "extended": "bool: labels beside the icons", "label_type": '"none", "selected" or "all"',
        "leading": "control", "trailing": "control", "group_alignment": "number: -1 top, 0 centre, 1 bottom",
        "min_width": "number", "min_extended_width": "number", "use_indicator": "bool",
        "indicator_color": "color", "indicator_shape": "OutlinedBorder",
        "selected_label_text_style": "TextStyle", "unselected_label_text_style": "TextStyle",
        "bgcolor": "color", "elevation": "number", "height": "number",
    }
    events = _CHANGE


class NavigationDrawerDestination(Control):
    """One destination of a NavigationDrawer."""

    type_name = "NavigationDrawerDestination"
    properties = {**_DESTINATION, "bgcolor": "color"}


class NavigationDrawer(Control):
    """The Material 3 drawer: destinations mixed with headings and dividers."""

    type_name = "NavigationDrawer"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": "list of NavigationDrawerDestination and other controls",
        "selected_index": "int (default 0), counted among the destinations",
        "bgcolor": "color", "shadow_color": "color", "indicator_color": "color",
        "indicator_shape": "OutlinedBorder", "elevation": "number", "tile_padding": "Padding",
    }
    events = {**_CHANGE, "dismiss": "Event: the drawer closed"}
