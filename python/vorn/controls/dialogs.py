"""Dialogs and overlays: alert dialogs (Material and iOS-style) and their actions, snack bars,
banners, bottom sheets and the iOS-style action sheet.

A dialog-like control lives in ``page.dialogs`` and shows while its ``open`` is true:
``page.open(dialog)`` puts it there and opens it, ``page.close(dialog)`` closes it. When the user
closes it (the barrier, Escape, a back request) the client sets ``open`` back to False and sends
``dismiss``. A snack bar or banner that closed is marked dismissed; opening it again clears that.
"""

from __future__ import annotations

import asyncio
from typing import Optional, Sequence

from .base import Control

__all__ = [
    "AlertDialog", "AdaptiveAlertDialog", "CupertinoAlertDialog", "CupertinoDialogAction",
    "CupertinoActionSheetAction", "SnackBar", "SnackBarAction", "Banner", "BottomSheet", "CupertinoBottomSheet",
    "CupertinoActionSheet", "show_dialog", "ask",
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
