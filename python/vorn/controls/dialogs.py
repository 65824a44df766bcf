"""Dialogs and overlays: alert dialogs (Material and iOS-style) and their actions, snack bars,
banners, bottom sheets, the iOS-style action sheet, and the date, date range and time pickers.

A dialog-like control lives in ``page.dialogs`` and shows while its ``open`` is true:
``page.open(dialog)`` puts it there and opens it, ``page.close(dialog)`` closes it. When the user
closes it (the barrier, Escape, a back request) the client sets ``open`` back to False and sends
``dismiss``. A snack bar or banner that closed is marked dismissed; opening it again clears that.

A picker writes the chosen value back into its own properties (``value``, or ``start_value`` and
``end_value``) and sends ``change``; a cancelled picker keeps its value and sends ``dismiss`` with
True. ``await vorn.pick_date(page, ...)``, ``pick_date_range`` and ``pick_time`` wrap that into one
line. A picker closes only by the user: ``page.close()`` does not take it down.
"""

from __future__ import annotations

import asyncio
import datetime as _dt
from typing import Optional, Sequence, Tuple

from .base import Control

__all__ = [
    "AlertDialog", "AdaptiveAlertDialog", "CupertinoAlertDialog", "CupertinoDialogAction",
    "CupertinoActionSheetAction", "SnackBar", "SnackBarAction", "Banner", "BottomSheet", "CupertinoBottomSheet",
    "CupertinoActionSheet", "DatePicker", "DateRangePicker", "TimePicker", "show_dialog", "ask", "pick_date",
    "pick_date_range", "pick_time",
]

_OPEN = {
    "open": "bool: shown while true; the client sets it back to False when the dialog closes",
    "modal": "bool: a click on the barrier and Escape do not close it",
    "barrier_color": "color of the barrier behind the dialog",
}
_DISMISS = {"dismiss": "Event: the dialog closed, by the user or because open became False"}

_ALERT = {
    **_OPEN,
    "title": "text or control", "content": "control (or text): the body",
    "actions": "list of controls: the buttons at the bottom",
}


class AlertDialog(Control):
    """A Material alert dialog: icon, title, body and a row of actions (needs at least one)."""

    type_name = "AlertDialog"
    lists = ("actions",)
    properties = {
        **_ALERT,
        "icon": "icon or control above the title", "icon_color": "color",
        "icon_padding": "Padding", "title_padding": "Padding", "content_padding": "Padding (24, 20, 24, 24)",
        "actions_padding": "Padding", "action_button_padding": "Padding: room between the actions",
        "inset_padding": "Padding: room to the window's edges (horizontal 40, vertical 24)",
        "actions_alignment": "MainAxisAlignment (default end)",
        "actions_overflow_button_spacing": "number: gap between rows of actions that wrap",
        "title_text_style": "TextStyle", "content_text_style": "TextStyle",
        "bgcolor": "color", "shadow_color": "color", "elevation": "number", "shape": "OutlinedBorder",
        "clip_behavior": "ClipBehavior", "alignment": "Alignment: where on the screen (default centre)",
        "scrollable": "bool", "semantics_label": "text for screen readers",
        "adaptive": "bool: the iOS-style alert on iOS and macOS pages",
    }
    events = _DISMISS


class AdaptiveAlertDialog(AlertDialog):
    """An alert dialog that takes the iOS-style look on iOS and macOS pages when adaptive."""

    type_name = "AdaptiveAlertDialog"


class CupertinoAlertDialog(Control):
    """An iOS-style alert: centred title and message over actions divided by hairlines."""

    type_name = "CupertinoAlertDialog"
    lists = ("actions",)
    properties = {**_ALERT, "inset_animation": "Animation: how it moves for an on-screen keyboard"}
    events = _DISMISS


class CupertinoDialogAction(Control):
    """A button of an iOS-style alert; Return presses the ``default`` one."""

    type_name = "CupertinoDialogAction"
    positional = "content"
    properties = {"content": "text or control (required)", "default": "bool: bold, pressed by Return",
                  "destructive": "bool: red", "text_style": "TextStyle"}
    events = {"click": "Event: pressed"}


class CupertinoActionSheetAction(Control):
    """A button of an iOS-style action sheet."""

    type_name = "CupertinoActionSheetAction"
    positional = "content"
    properties = {"content": "text or control (required)", "default": "bool: bold", "destructive": "bool: red",
                  "mouse_cursor": "MouseCursor"}
    events = {"click": "Event: pressed"}


class _Bar(Control):
    """A snack bar or banner: opening it again after it closed shows it again."""

    @property
    def open(self) -> bool:
        """Shown while true; the client sets it back to False when it closes."""
        return bool(self._props.get("open"))

    @open.setter
    def open(self, value) -> None:
        if value and self._props.get("_dismissed"):
            self["_dismissed"] = False
        self["open"] = value


class SnackBar(_Bar):
    """A short message at the bottom of the window, with an optional action; closes by itself."""

    type_name = "SnackBar"
    positional = "content"
    properties = {
        "open": "bool: shown while true", "content": "text or control (required)",
        "action": "text (the label of a button that sends action) or SnackBarAction",
        "behavior": '"fixed" (along the bottom edge) or "floating"', "width": "number: width when floating",
        "margin": "Padding: room around a floating snack bar (ignored when width is set)",
        "duration": "Duration or milliseconds (default 4 s)",
        "persist": "bool: stay until closed (default: true when there is an action)",
        "show_close_icon": "bool", "close_icon_color": "color",
        "action_overflow_threshold": "number", "dismiss_direction": "DismissDirection",
        "bgcolor": "color", "elevation": "number", "padding": "Padding", "shape": "OutlinedBorder",
        "clip_behavior": "ClipBehavior",
    }
    events = {"dismiss": "Event: it closed", "visible": "Event: it appeared",
              "action": "Event: the text action was pressed"}


class SnackBarAction(Control):
    """The action button of a snack bar: its own colors; pressing it sends click here."""

    type_name = "SnackBarAction"
    positional = "label"
    properties = {"label": 'text (default "Action")', "bgcolor": "color", "text_color": "color",
                  "disabled_bgcolor": "color", "disabled_text_color": "color"}
    events = {"click": "Event: pressed"}


class Banner(_Bar):
    """A message with actions at the top of the window, until closed."""

    type_name = "Banner"
    positional = "content"
    lists = ("actions",)
    properties = {
        "open": "bool: shown while true", "content": "text or control (required)",
        "actions": "list of controls (at least one visible)", "leading": "icon or control",
        "leading_padding": "Padding", "content_padding": "Padding", "margin": "Padding",
        "force_actions_below": "bool", "min_action_bar_height": "number (default 52)",
        "bgcolor": "color", "shadow_color": "color", "divider_color": "color",
        "content_text_style": "TextStyle", "elevation": "number",
    }
    events = {"dismiss": "Event: it closed", "visible": "Event: it appeared"}


class BottomSheet(Control):
    """A Material modal sheet that rises from the bottom edge."""

    type_name = "BottomSheet"
    positional = "content"
    properties = {
        "open": "bool: shown while true", "content": "control (required)",
        "dismissible": "bool (default true): a click on the barrier or Escape closes it",
        "draggable": "bool: dragging it down closes it", "show_drag_handle": "bool",
        "scrollable": "bool: may take the full height (else at most 9/16)",
        "fullscreen": "bool: fills the window", "maintain_bottom_view_insets_padding": "bool",
        "use_safe_area": "bool", "bgcolor": "color", "elevation": "number", "shape": "OutlinedBorder",
        "clip_behavior": "ClipBehavior", "size_constraints": "BoxConstraints (default at most 640 wide)",
        "animation_style": "AnimationStyle", "barrier_color": "color",
    }
    events = _DISMISS


class CupertinoBottomSheet(Control):
    """An iOS-style modal popup from the bottom edge (holds a CupertinoActionSheet or a picker)."""

    type_name = "CupertinoBottomSheet"
    positional = "content"
    properties = {
        "open": "bool: shown while true", "content": "control (required)",
        "height": "number (default 220): the height of a picker content",
        "padding": "Padding around a picker content", "bgcolor": "color behind a picker content",
        "modal": "bool: a click outside does not close it", "barrier_color": "color",
    }
    events = _DISMISS


class CupertinoActionSheet(Control):
    """An iOS-style action sheet: title, message, actions and a separate cancel button."""

    type_name = "CupertinoActionSheet"
    lists = ("actions",)
    properties = {"title": "text or control", "message": "text or control",
                  "actions": "list of CupertinoActionSheetAction", "cancel": "control: the cancel button"}


_PICKER = {
    "open": "bool: shown while true; the client sets it back to False when the picker closes",
    "modal": "bool: a click on the barrier and Escape do not close it",
    "barrier_color": "color of the barrier behind the picker",
    "help_text": 'text above the choice ("Select date")', "cancel_text": "text", "confirm_text": "text",
    "locale": 'dict "language_code", "country_code", "script_code": month and day names and the typed '
              "format (default: the page's locale)",
}
_DATE = {
    **_PICKER,
    "current_date": "datetime: the day marked as today (default now)",
    "first_date": "datetime: the earliest day that can be chosen (default 1 January 1900)",
    "last_date": "datetime: the latest day that can be chosen (default 1 January 2050)",
    "entry_mode": '"calendar", "input", "calendarOnly" or "inputOnly" (written back when the user switches)',
    "error_format_text": "text shown for a typed date that does not parse",
    "error_invalid_text": "text shown for a typed date outside first_date..last_date",
    "keyboard_type": "KeyboardType of the typed entry",
    "inset_padding": "Padding: room to the window's edges (horizontal 16, vertical 24)",
    "switch_to_calendar_icon": "icon of the switch to the calendar",
    "switch_to_input_icon": "icon of the switch to the typed entry",
}
_PICKER_EVENTS = {
    "dismiss": "Event: the picker closed; data is True when it was cancelled",
    "entry_mode_change": 'Event: the user switched between calendar (dial) and typing; data {"entry_mode": name}',
}


class DatePicker(Control):
    """A Material date picker dialog: a month calendar (or the years) and a typed entry."""

    type_name = "DatePicker"
    properties = {
        **_DATE,
        "value": "datetime: the chosen day (local midnight); the first one shown",
        "date_picker_mode": '"day" or "year": what the calendar shows first',
        "field_hint_text": 'text: the hint of the typed entry (default the format, "mm/dd/yyyy")',
        "field_label_text": 'text: the label of the typed entry (default "Date")',
    }
    events = {**_PICKER_EVENTS, "change": "Event: a day was chosen; data is the datetime"}


class DateRangePicker(Control):
    """A Material date range picker: the first click starts the range, the second ends it."""

    type_name = "DateRangePicker"
    properties = {
        **_DATE,
        "start_value": "datetime: the first day of the range (written back when chosen)",
        "end_value": "datetime: the last day of the range (written back when chosen)",
        "save_text": 'text of the confirm button in the calendar ("Save")',
        "error_invalid_range_text": "text shown when the typed end comes before the start",
        "field_start_hint_text": "text", "field_end_hint_text": "text",
        "field_start_label_text": 'text (default "Start Date")', "field_end_label_text": 'text (default "End Date")',
    }
    events = {**_PICKER_EVENTS,
              "change": 'Event: a range was chosen; data is {"start_value": datetime, "end_value": datetime}'}


class TimePicker(Control):
    """A Material time picker dialog: a clock dial (hours, then minutes) and a typed entry."""

    type_name = "TimePicker"
    properties = {
        **_PICKER,
        "value": "datetime.time: the chosen time (default now); kept when the picker is cancelled",
        "entry_mode": '"dial", "input", "dialOnly" or "inputOnly" (written back when the user switches)',
        "hour_format": '"h12", "h24" or "system" (the locale\'s clock)',
        "orientation": '"portrait" or "landscape" (default: by the window\'s shape)',
        "hour_label_text": "text", "minute_label_text": "text",
        "error_invalid_text": "text shown for a typed time that is not one",
        "switch_to_timer_icon": "icon of the switch to the dial", "switch_to_input_icon": "icon of the switch to typing",
    }
    events = {**_PICKER_EVENTS, "change": "Event: a time was chosen; data is the datetime.time"}


def _as_datetime(value):
    if isinstance(value, _dt.date) and not isinstance(value, _dt.datetime):
        return _dt.datetime(value.year, value.month, value.day)
    return value


async def _pick(page, picker: Control):
    """Shows a picker until it closes; gives the "change" data, or None when it was cancelled."""
    chosen = None
    previous = picker.on_change if callable(picker.on_change) else None

    def on_change(e):
        nonlocal chosen
        chosen = e.data
        return previous(e) if previous else None

    picker.on_change = on_change
    try:
        await show_dialog(page, picker)
    finally:
        picker.on_change = previous
        if picker in page.dialogs:
            page.dialogs.remove(picker)
    return chosen


async def pick_date(page, value=None, **props) -> Optional[_dt.datetime]:
    """Shows a date picker and gives the chosen day (a datetime at local midnight, in UTC), or
    None when it was cancelled::

        day = await vorn.pick_date(page, value=datetime.date.today(), last_date=datetime.date(2030, 1, 1))
    """
    props = {k: _as_datetime(v) for k, v in props.items()}
    return await _pick(page, DatePicker(value=_as_datetime(value), **props))


async def pick_date_range(page, start_value=None, end_value=None, **props) -> Optional[Tuple[_dt.datetime, _dt.datetime]]:
    """Shows a date range picker and gives (first day, last day), or None when it was cancelled."""
    props = {k: _as_datetime(v) for k, v in props.items()}
    picked = await _pick(page, DateRangePicker(start_value=_as_datetime(start_value),
                                               end_value=_as_datetime(end_value), **props))
    return (picked["start_value"], picked["end_value"]) if isinstance(picked, dict) else None


async def pick_time(page, value: Optional[_dt.time] = None, **props) -> Optional[_dt.time]:
    """Shows a time picker and gives the chosen time of day, or None when it was cancelled."""
    return await _pick(page, TimePicker(value=value, **props))


async def show_dialog(page, dialog: Control) -> None:
    """Opens a dialog-like control (``page.open``) and waits until it closes, however it closes.

    The dialog's own ``on_dismiss`` handler still runs.
    """
    closed = asyncio.get_running_loop().create_future()
    previous = dialog.on_dismiss if callable(dialog.on_dismiss) else None

    def on_dismiss(e):
        if not closed.done():
            closed.set_result(None)
        return previous(e) if previous else None

    dialog.on_dismiss = on_dismiss
    try:
        page.open(dialog)
        await closed
    finally:
        dialog.on_dismiss = previous


async def ask(page, title: str, content=None, actions: Sequence[str] = ("Cancel", "OK"), **props) -> Optional[str]:
    """Shows an alert dialog with one text button per action and gives the label of the one
    pressed, or None when the dialog was closed otherwise (Escape, the barrier)::

        if await vorn.ask(page, "Delete the file?", actions=["Keep", "Delete"]) == "Delete": ...
    """
    from .buttons import TextButton
    from .display import Text

    chosen: Optional[str] = None
    dialog = AlertDialog(title=title, content=Text(content) if isinstance(content, str) else content, **props)

    def choose(label: str):
        def on_click(e):
            nonlocal chosen
            chosen = label
            page.close(dialog)
        return on_click

    dialog.actions = [TextButton(label, on_click=choose(label)) for label in actions]
    try:
        await show_dialog(page, dialog)
    finally:
        if dialog in page.dialogs:
            page.dialogs.remove(dialog)
    return chosen
