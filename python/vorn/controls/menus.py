"""Tabs, menus, dropdowns, pickers and list tiles: the controls with which the user picks one of a
set. A control that holds the choice (a tab group's ``selected_index``, a dropdown's ``value``, a
picker's value) gets the user's choice written into it before its event arrives, so a handler
reads it from the control."""

from __future__ import annotations

from typing import Optional

from .base import Control

__all__ = [
    "ListTile", "CupertinoListTile", "Tabs", "TabBar", "Tab", "TabBarView", "PopupMenuItem", "PopupMenuButton",
    "ContextMenu", "DropdownOption", "Dropdown", "DropdownM2", "CupertinoSegmentedButton",
    "CupertinoSlidingSegmentedButton", "CupertinoPicker", "CupertinoDatePicker", "CupertinoTimerPicker",
    "CupertinoContextMenuAction", "CupertinoContextMenu", "MenuItemButton", "SubmenuButton", "MenuBar",
]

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


class Tabs(Control):
    """A tab group: owns the selected tab that the TabBar and TabBarView inside ``content`` share."""

    type_name = "Tabs"
    positional = "content"
    properties = {
        "content": "control holding a TabBar and a TabBarView (required)", "length": "int: number of tabs",
        "selected_index": "int: the selected tab; negative counts from the end (the user's choice is "
        "written here)", "animation_duration": "int ms or Duration: length of a tab change (default 100)",
    }
    events = {"change": "Event: data is the new index, already written into selected_index"}

    async def move_to(self, index: int, duration: Optional[int] = None, curve: Optional[str] = None) -> None:
        """Animates to the tab ``index``; "change" follows when it arrives."""
        args = {"index": index, "duration": duration, "curve": curve}
        await self.invoke("move_to", {k: v for k, v in args.items() if v is not None})


class TabBar(Control):
    """The row of tabs of the enclosing Tabs; a tap selects a tab."""

    type_name = "TabBar"
    positional = "tabs"
    lists = ("tabs",)
    properties = {
        "tabs": "list of Tab (other controls are shown as they are)", "scrollable": "bool (default true)",
        "secondary": "bool: the secondary style", "tab_alignment": '"start", "startOffset", "fill" or "center"',
        "padding": "Padding", "label_padding": "Padding", "label_color": "color", "unselected_label_color": "color",
        "label_text_style": "TextStyle", "unselected_label_text_style": "TextStyle", "indicator_color": "color",
        "indicator_thickness": "number", "indicator_padding": "Padding",
        "indicator": 'dict "insets", "border_side", "border_radius": an underline', "indicator_size": '"tab" or "label"',
        "indicator_animation": '"linear" or "elastic"', "divider_color": "color", "divider_height": "number",
        "overlay_color": "color or dict from ControlState", "splash_border_radius": "BorderRadius",
        "mouse_cursor": "MouseCursor", "enable_feedback": "bool",
    }
    events = {"click": "Event: data is the tapped tab's index",
              "hover": 'Event: data is {"hovering": bool, "index": int}'}


class Tab(Control):
    """One tab of a TabBar: an icon over a label."""

    type_name = "Tab"
    positional = "label"
    properties = {"label": "text or control", "icon": "icon or control", "icon_margin": "Padding",
                  "height": "number"}


class TabBarView(Control):
    """The pages of the enclosing Tabs, one per tab; a swipe changes the tab."""

    type_name = "TabBarView"
    positional = "controls"
    lists = ("controls",)
    properties = {"controls": "list of controls, one page per tab", "viewport_fraction": "number (default 1)",
                  "clip_behavior": "ClipBehavior",
                  "height": "number: needed where the height is unbounded (or expand)"}


class PopupMenuItem(Control):
    """An entry of a popup or context menu; with neither ``content`` nor ``icon`` a divider."""

    type_name = "PopupMenuItem"
    positional = "content"
    properties = {
        "content": "text or control: the label", "icon": "icon or control before the label",
        "checked": "bool: a checkable entry (None: a plain one)", "height": "number (default 48)",
        "padding": "Padding", "label_text_style": "TextStyle or dict from ControlState", "mouse_cursor": "MouseCursor",
    }
    events = {"click": "Event: chosen; data is the new checked state for a checkable entry"}


class PopupMenuButton(Control):
    """A button (the menu icon, or ``content``) that opens a menu of ``items``."""

    type_name = "PopupMenuButton"
    positional = "items"
    lists = ("items",)
    properties = {
        "items": "list of PopupMenuItem", "content": "text or control instead of the menu icon",
        "icon": "icon or control", "icon_size": "number", "icon_color": "color", "splash_radius": "number",
        "padding": "Padding (default 8)", "style": "ButtonStyle", "bgcolor": "color of the menu",
        "elevation": "number", "shadow_color": "color", "shape": "OutlinedBorder", "menu_padding": "Padding",
        "menu_position": '"over" (default) or "under" the button', "size_constraints": "BoxConstraints of the menu",
        "popup_animation_style": "AnimationStyle", "clip_behavior": "ClipBehavior", "enable_feedback": "bool",
    }
    events = {"open": "Event: the menu opened", "select": "Event: data is the chosen item's id as text",
              "cancel": "Event: the menu closed without a choice"}


class ContextMenu(Control):
    """Opens a menu at the pointer over ``content``: by default on the right and middle buttons."""

    type_name = "ContextMenu"
    positional = "content"
    lists = ("items", "primary_items", "secondary_items", "tertiary_items")
    properties = {
        "content": "control (required)",
        "primary_trigger": '"disabled" (default), "down" or "longPress": how the left button opens the menu',
        "secondary_trigger": '"down" (default), "disabled" or "longPress" (right button)',
        "tertiary_trigger": '"down" (default), "disabled" or "longPress" (middle button)',
        "primary_items": "list of PopupMenuItem", "secondary_items": "list of PopupMenuItem",
        "tertiary_items": "list of PopupMenuItem", "items": "list of PopupMenuItem: the menu of open()",
    }
    events = {
        "select": 'Event: data is a dict: "b" button, "tr" trigger, "id" and "idx" of the item, "ic" item count, '
                  '"g" and "l" the global and local point',
        "dismiss": "Event: closed without a choice (or nothing to show); data as for select",
    }

    async def open(self, global_position=None, local_position=None) -> None:
        """Opens the ``items`` menu at a point (dicts with "x" and "y"); the content's centre by default."""
        args = {"global_position": global_position, "local_position": local_position}
        await self.invoke("open", {k: v for k, v in args.items() if v is not None})


class DropdownOption(Control):
    """An option of a Dropdown or DropdownM2: its value is ``key``, else ``text``."""

    type_name = "DropdownOption"
    positional = "key"
    properties = {
        "key": "text: the value the dropdown takes", "text": "text: the label (default the key)",
        "content": "control shown instead of the text", "leading_icon": "icon or control (Dropdown)",
        "trailing_icon": "icon or control (Dropdown)", "style": "ButtonStyle of the entry (Dropdown)",
        "text_style": "TextStyle (DropdownM2)", "alignment": "Alignment (DropdownM2)",
    }
    events = {"click": "Event: chosen in a DropdownM2"}


_DROPDOWN_FIELD = {
    "label": "text or control", "label_style": "TextStyle", "hint_text": "text", "hint_style": "TextStyle",
    "helper_text": "text", "helper_style": "TextStyle", "error_text": "text", "error_style": "TextStyle",
    "border": '"outline" (default), "underline" or "none"', "border_color": "color", "border_width": "number",
    "border_radius": "BorderRadius", "focused_border_color": "color", "focused_border_width": "number",
    "filled": "bool", "fill_color": "color", "dense": "bool", "content_padding": "Padding",
}


class Dropdown(Control):
    """A Material 3 dropdown menu: a field that opens a menu of ``options``; ``editable`` to type."""

    type_name = "Dropdown"
    positional = "options"
    lists = ("options",)
    properties = {
        **_DROPDOWN_FIELD,
        "options": "list of DropdownOption", "value": "text: the chosen option's value",
        "text": "text shown in the field", "editable": "bool: the user may type",
        "enable_filter": "bool: typing narrows the options", "enable_search": "bool: typing finds an option "
        "(default True)", "leading_icon": "icon or control", "trailing_icon": "icon or control",
        "selected_trailing_icon": "icon or control shown while the menu is open", "text_style": "TextStyle",
        "text_size": "number", "color": "color of the text", "text_align": "TextAlign", "width": "number",
        "menu_height": "number", "menu_width": "number", "menu_style": "MenuStyle",
        "bgcolor": "color of the menu (or dict from ControlState)", "elevation": "number (or dict from ControlState)",
        "capitalization": "TextCapitalization", "input_filter": "InputFilter", "autofocus": "bool",
    }
    events = {"select": "Event: data is the chosen value (already in value)",
              "text_change": "Event: the user typed; data is the text (already in text)",
              "focus": "Event", "blur": "Event"}

    async def focus(self) -> None:
        """Moves the keyboard focus into the field (editable dropdowns only)."""
        await self.invoke("focus")


class DropdownM2(Control):
    """The Material 2 dropdown button in a form field; shows the chosen option."""

    type_name = "DropdownM2"
    positional = "options"
    lists = ("options",)
    properties = {
        "options": "list of DropdownOption", "value": "text: the chosen option's value", "autofocus": "bool",
        "text_style": "TextStyle", "text_size": "number", "color": "color", "focused_color": "color",
        "bgcolor": "color of the menu", "elevation": "int (default 8)", "padding": "Padding",
        "item_height": "number", "max_menu_height": "number", "select_icon": "icon or control",
        "select_icon_enabled_color": "color", "select_icon_disabled_color": "color",
        "select_icon_size": "number (default 24)", "border_radius": "BorderRadius of the menu",
        "alignment": "Alignment of the chosen item", "options_fill_horizontally": "bool",
        "enable_feedback": "bool", "hint": "control shown while nothing is chosen",
        "disabled_hint": "control shown instead while disabled", "width": "number",
        "label": "text", "helper": "text", "error": "text", "prefix_icon": "icon or control",
        "border": '"outline" (default), "underline" or "none"', "border_color": "color", "filled": "bool",
        "fill_color": "color", "dense": "bool", "content_padding": "Padding",
    }
    events = {"click": "Event: the button was tapped", "change": "Event: data is the chosen value (already in value)",
              "focus": "Event", "blur": "Event"}

    async def focus(self) -> None:
        """Moves the keyboard focus to the button."""
        await self.invoke("focus")


class CupertinoSegmentedButton(Control):
    """An iOS-style row of bordered segments (``controls``, at least two); one is selected."""

    type_name = "CupertinoSegmentedButton"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": "list of controls: the segments", "selected_index": "int: the selected segment (None: none)",
        "border_color": "color", "selected_color": "color", "unselected_color": "color",
        "click_color": "color while pressed", "disabled_color": "color", "disabled_text_color": "color",
        "padding": "Padding around the segments (default 16 left and right)",
    }
    events = {"change": "Event: data is the chosen index (already in selected_index)"}


class CupertinoSlidingSegmentedButton(Control):
    """An iOS-style segmented control whose thumb slides to the selected segment."""

    type_name = "CupertinoSlidingSegmentedButton"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": "list of controls: the segments (at least two)", "selected_index": "int (default 0)",
        "bgcolor": "color of the track", "thumb_color": "color", "padding": "Padding inside the track",
        "proportional_width": "bool: segments as wide as their content",
    }
    events = {"change": "Event: data is the chosen index (already in selected_index)"}


class CupertinoPicker(Control):
    """An iOS-style wheel of ``controls``; the row in the middle is the selected one."""

    type_name = "CupertinoPicker"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "controls": "list of controls, one per row", "selected_index": "int: the first row shown (read once)",
        "item_extent": "number: row height (default 32)", "diameter_ratio": "number (default 1.07)",
        "magnification": "number: of the middle row, with use_magnifier", "use_magnifier": "bool",
        "squeeze": "number (default 1.45)", "off_axis_fraction": "number", "looping": "bool",
        "bgcolor": "color", "selection_overlay": "control over the middle row instead of the band",
        "default_selection_overlay_bgcolor": "color of the band",
    }
    events = {"change": "Event: data is the row (already in selected_index)"}


class CupertinoDatePicker(Control):
    """iOS-style wheels of a date, a time or both."""

    type_name = "CupertinoDatePicker"
    positional = "value"
    properties = {
        "value": "datetime", "first_date": "datetime", "last_date": "datetime", "minimum_year": "int (default 1)",
        "maximum_year": "int", "date_picker_mode": '"time", "date", "dateAndTime" (default) or "monthYear"',
        "date_order": '"dmy", "mdy", "ymd" or "ydm" (default the locale\'s)', "minute_interval": "int (default 1)",
        "use_24h_format": "bool", "show_day_of_week": "bool", "item_extent": "number (default 32)",
        "bgcolor": "color", "locale": "Locale",
    }
    events = {"change": "Event: data is the datetime (already in value)"}


class CupertinoTimerPicker(Control):
    """iOS-style wheels of hours, minutes and seconds of a duration."""

    type_name = "CupertinoTimerPicker"
    positional = "value"
    properties = {
        "value": "Duration, or int seconds (changes then come as int seconds)",
        "mode": '"hm", "ms" or "hms" (default)', "minute_interval": "int (default 1)",
        "second_interval": "int (default 1)", "item_extent": "number (default 32)",
        "alignment": "Alignment of the wheels", "bgcolor": "color",
    }
    events = {"change": "Event: data is the value (already in value)"}


class CupertinoContextMenuAction(Control):
    """An action of a CupertinoContextMenu; ``default`` in bold, ``destructive`` in red."""

    type_name = "CupertinoContextMenuAction"
    positional = "content"
    properties = {"content": "text or control (required)", "default": "bool", "destructive": "bool",
                  "trailing_icon": "icon"}
    events = {"click": "Event: pressed (the menu then closes)"}


class CupertinoContextMenu(Control):
    """iOS-style: a long press (or a right click) lifts ``content`` and lists ``actions`` under it."""

    type_name = "CupertinoContextMenu"
    positional = "content"
    lists = ("actions",)
    properties = {"content": "control (required)", "actions": "list of CupertinoContextMenuAction (at least one)",
                  "enable_haptic_feedback": "bool"}


_MENU_ENTRY = {
    "content": "text or control: the label", "leading": "control before the label", "style": "ButtonStyle",
    "clip_behavior": "ClipBehavior", "focus": "text: a new value moves the keyboard focus here",
}
_MENU_ENTRY_EVENTS = {"hover": "Event: data is True when the pointer entered, False when it left",
                      "focus": "Event", "blur": "Event"}


class MenuItemButton(Control):
    """A command of a menu bar or submenu; ``shortcut`` (e.g. "Ctrl+S") sends its click from the keyboard."""

    type_name = "MenuItemButton"
    positional = "content"
    properties = {
        **_MENU_ENTRY, "trailing_icon": "control after the label",
        "shortcut": 'text ("Ctrl+Shift+E") or dict with "key" and "control", "shift", "alt", "meta"',
        "close_on_click": "bool (default True)", "focus_on_hover": "bool (default True)", "autofocus": "bool",
        "overflow_axis": '"horizontal" or "vertical"', "semantics_label": "text",
    }
    events = {**_MENU_ENTRY_EVENTS, "click": "Event: chosen (without on_click the item shows disabled)"}


class SubmenuButton(Control):
    """An entry of a menu bar or submenu that opens a submenu of ``controls``."""

    type_name = "SubmenuButton"
    positional = "content"
    lists = ("controls",)
    properties = {**_MENU_ENTRY, "trailing": "control after the label",
                  "controls": "list of MenuItemButton and SubmenuButton", "menu_style": "MenuStyle",
                  "alignment_offset": "Offset of the submenu"}
    events = {**_MENU_ENTRY_EVENTS, "open": "Event: the submenu opened", "close": "Event: the submenu closed"}


class MenuBar(Control):
    """A row of menus (``controls``: SubmenuButton and MenuItemButton); Alt moves the keyboard focus to it."""

    type_name = "MenuBar"
    positional = "controls"
    lists = ("controls",)
    properties = {"controls": "list of SubmenuButton and MenuItemButton (at least one)", "style": "MenuStyle",
                  "clip_behavior": "ClipBehavior"}
