"""The page, its views, its window and its dialog and overlay layers."""

from __future__ import annotations

import inspect
import logging
from typing import Callable, Optional

from .base import Control
from .core import _SCROLL, _Scrollable

__all__ = ["Page", "Pagelet", "View", "Window"]

log = logging.getLogger("vorn")


class View(_Scrollable):
    """One screen of the page, shown for its ``route``; the last view of ``page.views`` is on top
    and hosts the dialogs and the overlay."""

    type_name = "View"
    positional = "controls"
    lists = ("controls",)
    properties = {
        "route": "text: the route this view stands for",
        "controls": "list of controls",
        "appbar": "AppBar or CupertinoAppBar control: the top bar",
        "navigation_bar": "NavigationBar or CupertinoNavigationBar control: the bottom bar",
        "bottom_appbar": "BottomAppBar control, shown when there is no navigation_bar",
        "floating_action_button": "FloatingActionButton control",
        "floating_action_button_location": 'text ("endFloat", "centerDocked", "startTop"...) or Offset',
        "drawer": "NavigationDrawer control: the start-side drawer (show_drawer())",
        "end_drawer": "NavigationDrawer control: the end-side drawer (show_end_drawer())",
        "bgcolor": "color", "padding": "Padding or number (default 10)",
        "decoration": "BoxDecoration behind the whole view",
        "foreground_decoration": "BoxDecoration in front of the whole view",
        "vertical_alignment": "MainAxisAlignment", "horizontal_alignment": "CrossAxisAlignment",
        "spacing": "number", "fullscreen_dialog": "bool",
        "can_pop": "bool (default True): the user may go back from this view without asking",
        **_SCROLL,
    }
    events = {"scroll": "ScrollEvent", "resize": "ResizeEvent",
              "confirm_pop": "Event: the user went back while can_pop is False; answer with confirm_pop()"}

    async def show_drawer(self) -> None:
        """Opens the drawer (fails when the view has none)."""
        await self.invoke("show_drawer")

    async def close_drawer(self) -> None:
        """Closes the drawer; its "dismiss" event follows."""
        await self.invoke("close_drawer")

    async def show_end_drawer(self) -> None:
        """Opens the end drawer (fails when the view has none)."""
        await self.invoke("show_end_drawer")

    async def close_end_drawer(self) -> None:
        """Closes the end drawer; its "dismiss" event follows."""
        await self.invoke("close_end_drawer")

    async def confirm_pop(self, should_pop: bool) -> None:
        """Answers a "confirm_pop" event: True pops the view (the page then sends view_pop)."""
        await self.invoke("confirm_pop", {"should_pop": bool(should_pop)})


class Pagelet(Control):
    """The frame of a view (app bar, content, bars, floating button, drawers) as an ordinary
    control, e.g. a phone-sized mock-up; give it a height where its height is unbounded."""

    type_name = "Pagelet"
    positional = "content"
    properties = {
        "content": "control (required): the body",
        "appbar": "AppBar or CupertinoAppBar control", "navigation_bar": "control",
        "bottom_appbar": "BottomAppBar control", "bottom_sheet": "control: a persistent bottom sheet",
        "floating_action_button": "control",
        "floating_action_button_location": 'text ("endFloat", "centerDocked"...) or Offset',
        "drawer": "NavigationDrawer control", "end_drawer": "NavigationDrawer control",
        "bgcolor": "color", "height": "number",
    }

    async def show_drawer(self) -> None:
        """Opens the drawer (fails when there is none)."""
        await self.invoke("show_drawer")

    async def close_drawer(self) -> None:
        """Closes the drawer."""
        await self.invoke("close_drawer")

    async def show_end_drawer(self) -> None:
        """Opens the end drawer (fails when there is none)."""
        await self.invoke("show_end_drawer")

    async def close_end_drawer(self) -> None:
        """Closes the end drawer."""
        await self.invoke("close_end_drawer")


class Window(Control):
    """The desktop window (``page.window``, id 2): size, position, state and looks; its values are
    kept current by the client."""

    type_name = "Window"
    icon_properties = frozenset()  # "icon" is the path of the window's icon file
    properties = {
        "bgcolor": "color: the window's background",
        "width": "number: animated; kept while full_screen", "height": "number: animated; kept while full_screen",
        "min_width": "number (default 0)", "min_height": "number (default 0)",
        "max_width": "number (default -1, no limit)", "max_height": "number (default -1, no limit)",
        "top": "number: animated; kept while full_screen", "left": "number: animated; kept while full_screen",
        "opacity": "number from 0 to 1", "aspect_ratio": "number: fixed width-to-height ratio",
        "brightness": '"light" or "dark": the frame\'s brightness',
        "minimizable": "bool", "minimized": "bool: true minimizes, false restores (unless maximized)",
        "maximizable": "bool", "maximized": "bool: true maximizes, false restores",
        "alignment": "Alignment: moves the window to that place on the screen",
        "badge_label": "text: the application's badge in the task bar",
        "icon": "text: path of the icon file (in the app's assets)",
        "shadow": "bool", "resizable": "bool", "movable": "bool",
        "full_screen": "bool", "always_on_top": "bool", "always_on_bottom": "bool",
        "prevent_close": 'bool: a close request only reports "close" (then call destroy())',
        "title_bar_hidden": "bool", "title_bar_buttons_hidden": "bool",
        "visible": "bool", "focused": "bool", "frameless": "bool: cannot be undone",
        "progress_bar": "number from 0 to 1: progress on the task bar button",
        "skip_task_bar": "bool", "ignore_mouse_events": "bool: the pointer passes through the window",
    }
    events = {"event": 'WindowEvent: "close", "focus", "blur", "maximize", "unmaximize", "minimize", '
                       '"restore", "moved", "resized", "enter-full-screen", "leave-full-screen"'}

    async def wait_until_ready_to_show(self) -> None:
        """Returns once the window manager shows the window."""
        await self.invoke("wait_until_ready_to_show")

    async def to_front(self) -> None:
        """Brings the window in front of the others."""
        await self.invoke("to_front")

    async def center(self) -> None:
        """Moves the window to the centre of its screen (after the pending property changes)."""
        await self.invoke("center")

    async def close(self) -> None:
        """Asks the window to close; with ``prevent_close`` only "close" is reported."""
        await self.invoke("close")

    async def destroy(self) -> None:
        """Closes the window for good (after "close" was reported with prevent_close)."""
        await self.invoke("destroy")

    async def start_dragging(self) -> None:
        """Starts moving the window with the pointer (call it from a press)."""
        await self.invoke("start_dragging")

    async def start_resizing(self, edge: str) -> None:
        """Starts resizing from an edge: "top", "left", "right", "bottom", "topLeft", "bottomLeft",
        "topRight" or "bottomRight"."""
        await self.invoke("start_resizing", {"edge": edge})


class _Layer(Control):
    """The page's overlay or dialogs holder (internal)."""

    lists = ("controls",)


class _Overlay(_Layer):
    type_name = "Overlay"

    def __init__(self, *args, **props):
        super().__init__(*args, **props)
        # Its controls are placed by left, top, right and bottom, as in a Stack.
        self["_internals"] = {"host_positioned": True}


class _Dialogs(_Layer):
    type_name = "Dialogs"


class Page(Control):
    """The root of a session's tree (id 1); its "window" child is id 2.

    A page starts with one view at route "/"; ``page.controls`` are that view's controls. The
    client keeps ``route``, ``width``, ``height``, ``platform``, ``platform_brightness``,
    ``media`` and ``window``'s values current.
    """

    type_name = "Page"
    properties = {
        "title": "text: the application's title",
        "theme": "theme map", "dark_theme": "theme map", "theme_mode": '"system", "light" or "dark"',
        "fonts": "dict from family name to a font file or address",
        "locale_configuration": "map: supported_locales, current_locale",
        "rtl": "bool: right-to-left reading direction",
        "enable_screenshots": "bool: lets take_screenshot() work",
        "adaptive": "bool: iOS-style looks on iOS and macOS platforms",
        "show_semantics_debugger": "bool",
        "route": "text (kept by the client): the current route",
        "platform": "text (kept by the client)", "platform_brightness": '"light" or "dark" (kept by the client)',
        "width": "number (kept by the client)", "height": "number (kept by the client)",
        "media": "map (kept by the client): paddings, insets, device pixel ratio",
    }
    events = {
        "route_change": "RouteChangeEvent: the route changed (also after go())",
        "view_pop": "ViewPopEvent: the user popped the top view; remove it from page.views",
        "keyboard_event": "KeyboardEvent: a key was pressed (set on_keyboard_event)",
        "resize": "ResizeEvent: the page's size changed",
        "media_change": "MediaChangeEvent", "platform_brightness_change": "PlatformBrightnessEvent",
        "app_lifecycle_state_change": "LifecycleEvent",
    }

    def __init__(self, **props):
        window = props.pop("window", None) or Window()
        views = props.pop("views", None) or [View(route="/")]
        super().__init__(**props)
        self["window"] = window
        self["views"] = list(views)
        # The dialog and overlay holders go out with the first page: a view finds them when it
        # is first built.
        self["_overlay"] = _Overlay()
        self["_dialogs"] = _Dialogs()

    @property
    def window(self) -> Window:
        """The desktop window (see :class:`Window`)."""
        return self._props["window"]

    @property
    def views(self) -> list:
        """The views, bottom to top."""
        return self._props["views"]

    @views.setter
    def views(self, value) -> None:
        self["views"] = list(value)

    @property
    def controls(self) -> list:
        """The first view's controls."""
        return self.views[0].controls

    @controls.setter
    def controls(self, value) -> None:
        self.views[0].controls = list(value)

    @property
    def services(self) -> list:
        """The page's non-visual service controls (clipboard, preferences, sensors...)."""
        registry = self._props.get("_services")
        if registry is None:
            registry = Control("ServiceRegistry")
            registry["_services"] = []
            self["_services"] = registry
        return registry["_services"]

    def _layer(self, name: str, cls) -> list:
        # The views show overlay and dialogs only when the page has both holders.
        for key, kind in (("_overlay", _Overlay), ("_dialogs", _Dialogs)):
            if self._props.get(key) is None:
                self[key] = kind()
        return self._props[name].controls

    @property
    def overlay(self) -> list:
        """Controls shown above every view (place them with left, top, right, bottom)."""
        return self._layer("_overlay", _Overlay)

    @property
    def dialogs(self) -> list:
        """The dialog-like controls the page holds (see open() and close())."""
        return self._layer("_dialogs", _Dialogs)

    def _send(self) -> None:
        if self.session is not None:
            self.update()

    def add(self, *controls: Control) -> None:
        """Appends controls to the first view and sends the change."""
        self.controls.extend(controls)
        self._send()

    def remove(self, *controls: Control) -> None:
        """Takes controls out of the first view and sends the change."""
        for control in controls:
            self.controls.remove(control)
        self._send()

    def clean(self) -> None:
        """Empties the first view and sends the change."""
        self.controls.clear()
        self._send()

    def open(self, dialog: Control) -> None:
        """Shows a dialog-like control (AlertDialog, BottomSheet, SnackBar, Banner, DatePicker...):
        puts it into the page's dialogs, sets its "open" and sends the change."""
        if dialog not in self.dialogs:
            self.dialogs.append(dialog)
        dialog.open = True
        self._send()

    def close(self, dialog: Control) -> None:
        """Closes a dialog opened with open(); it stays in ``dialogs`` to be opened again."""
        dialog.open = False
        self._send()

    def go(self, route: str) -> None:
        """Changes the route. The client's router takes it and reports it back as
        "route_change" (``on_route_change``), where the app builds the views for it."""
        session = self.session
        if session is None:
            raise RuntimeError("the page is not connected to a client")
        self.run_task(self.invoke, "push_route", {"route": route})

    def run_task(self, function: Callable, *args):
        """Runs ``function(*args)`` (a coroutine function or a plain one) as a task of this page's
        session: it ends with the session, an exception is logged, and the page is updated after it
        returns. Gives the asyncio task."""
        session = self.session
        if session is None:
            raise RuntimeError("the page is not connected to a client")

        async def run():
            try:
                result = function(*args)
                if inspect.isawaitable(result):
                    await result
                session.update()
            except Exception:
                log.exception("Task %s of the page failed", getattr(function, "__name__", function))

        return session._start(run())

    async def take_screenshot(self, pixel_ratio: Optional[float] = None, timeout: float = 30) -> Optional[bytes]:
        """A PNG of the whole window, or None when "enable_screenshots" is not set."""
        args = {} if pixel_ratio is None else {"pixel_ratio": float(pixel_ratio)}
        return await self.invoke("take_screenshot", args, timeout=timeout)

    async def get_device_info(self) -> Optional[dict]:
        """The machine's details (computer name, cores, memory, user name...)."""
        return await self.invoke("get_device_info")
