"""Expansion tiles and panel lists: rows that open to show more. The client writes the new state
into ``expanded`` (of the tile, or of the panel that was toggled) before the "change" event
arrives, so a handler reads it from the control."""

from __future__ import annotations

from .base import Control

__all__ = ["ExpansionTile", "ExpansionPanel", "ExpansionPanelList"]


class ExpansionTile(Control):
    """A list tile that opens to show ``controls`` below it; the arrow turns as it opens."""

    type_name = "ExpansionTile"
    positional = "title"
    lists = ("controls",)
    properties = {
        "title": "text or control (required)", "subtitle": "text or control", "leading": "icon or control",
        "trailing": "icon or control in place of the arrow", "show_trailing_icon": "bool (default true)",
        "controls": "list of controls shown when open", "expanded": "bool: open (the user's toggle is written here)",
        "maintain_state": "bool: keep the children alive while closed",
        "affinity": '"leading", "trailing" or "platform": the side of the arrow',
        "tile_padding": "Padding", "controls_padding": "Padding", "expanded_alignment": "Alignment",
        "expanded_cross_axis_alignment": '"start", "end", "center" or "stretch"',
        "bgcolor": "color when open", "collapsed_bgcolor": "color when closed", "text_color": "color when open",
        "collapsed_text_color": "color when closed", "icon_color": "color when open",
        "collapsed_icon_color": "color when closed", "shape": "OutlinedBorder when open",
        "collapsed_shape": "OutlinedBorder when closed", "clip_behavior": "ClipBehavior",
        "visual_density": "VisualDensity", "dense": "bool", "min_tile_height": "number",
        "enable_feedback": "bool", "animation_style": 'dict "duration", "reverse_duration", "curve", "reverse_curve"',
    }
    events = {"change": "Event: data is the new state (bool), already written into expanded"}


class ExpansionPanel(Control):
    """One panel of an ExpansionPanelList: a header and the content shown when open."""

    type_name = "ExpansionPanel"
    positional = "header"
    properties = {
        "header": "control (default: a placeholder text)", "content": "control shown when open",
        "expanded": "bool: open (the user's toggle is written here)",
        "can_tap_header": "bool: a tap anywhere on the header toggles, not only the arrow",
        "bgcolor": "color", "splash_color": "color", "highlight_color": "color while pressed",
    }


class ExpansionPanelList(Control):
    """Panels on a raised surface; open ones stand apart, closed neighbours are split by a line."""

    type_name = "ExpansionPanelList"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": "list of ExpansionPanel", "elevation": "number (default 2)",
        "spacing": "number: gap around an open panel (default 16)", "divider_color": "color",
        "expanded_icon_color": "color of the arrows", "expanded_header_padding": "Padding of an open header",
    }
    events = {"change": "Event: data is the index of the toggled panel among the visible ones"}
