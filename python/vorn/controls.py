"""The control model: a generic control for every type name of the client, and typed classes for
the common ones.

A control is a type name plus a property map. Properties are read and written as attributes
(``text.value = "Hi"``) or items (``text["value"]``); a property set to None is removed. Child
controls live in properties such as "controls" and "content". ``on_<event>`` attributes take
handlers: a plain function or a coroutine function called with an :class:`Event`; setting one sends
"on_<event>": true so that the client reports the event.
"""

from __future__ import annotations

import dataclasses
import weakref
from typing import Any, Callable, Optional

__all__ = [
    "Control",
    "Event",
    "InvokeError",
    "Page",
    "View",
    "Column",
    "Row",
    "Stack",
    "ListView",
    "GridView",
    "ResponsiveRow",
    "Container",
    "Card",
    "SafeArea",
    "GestureDetector",
    "Text",
    "Markdown",
    "Icon",
    "Image",
    "Button",
    "FilledButton",
    "FilledTonalButton",
    "OutlinedButton",
    "TextButton",
    "IconButton",
    "FloatingActionButton",
    "TextField",
    "Checkbox",
    "Switch",
    "Radio",
    "Slider",
    "ProgressBar",
    "ProgressRing",
    "Divider",
    "VerticalDivider",
    "AppBar",
    "ListTile",
    "Dropdown",
    "Window",
]


@dataclasses.dataclass
class Event:
    """One event reported by the client."""

    control: "Control"
    name: str
    data: Any
    page: "Page"


class Control:
    """A node of the page: a type name and its properties.

    ``Control("Chip", label="New")`` makes a control of any type the client knows.
    """

    type_name: str = ""

    def __init__(self, type_name: Optional[str] = None, /, **props):
        if type_name is not None:
            object.__setattr__(self, "type_name", type_name)
        if not self.type_name:
            raise TypeError("a control needs a type name")
        object.__setattr__(self, "_props", {})
        object.__setattr__(self, "_handlers", {})
        object.__setattr__(self, "_session_ref", None)
        for name, value in props.items():
            setattr(self, name, value)

    # --- properties -------------------------------------------------------------------------

    @property
    def props(self) -> dict:
        """The raw property map (without handlers' functions)."""
        return self._props

    def __getattr__(self, name: str):
        # Only reached when normal lookup fails, i.e. for wire properties.
        if name.startswith("_"):
            raise AttributeError(name)
        if name.startswith("on_"):
            handler = self._handlers.get(name[3:])
            return handler if handler is not None else self._props.get(name)
        return self._props.get(name)

    def __setattr__(self, name: str, value) -> None:
        if name.startswith("_") or isinstance(getattr(type(self), name, None), property):
            object.__setattr__(self, name, value)
            return
        if name.startswith("on_") and (callable(value) or value is None):
            event = name[3:]
            if value is None:
                self._handlers.pop(event, None)
                self._props.pop(name, None)
            else:
                self._handlers[event] = value
                self._props[name] = True
            return
        self[name] = value

    def __delattr__(self, name: str) -> None:
        setattr(self, name, None)

    def __getitem__(self, name: str):
        return self._props.get(name)

    def __setitem__(self, name: str, value) -> None:
        if value is None:
            self._props.pop(name, None)
        else:
            self._props[name] = value

    def handler(self, event: str) -> Optional[Callable]:
        return self._handlers.get(event)

    # --- session ----------------------------------------------------------------------------

    @property
    def session(self):
        """The session whose page shows this control (None until it has been sent)."""
        ref = self._session_ref
        return ref() if ref is not None else None

    def _attach(self, session) -> None:
        if self.session is not session:
            object.__setattr__(self, "_session_ref", weakref.ref(session))

    @property
    def page(self) -> Optional["Page"]:
        session = self.session
        return session.page if session is not None else None

    @property
    def control_id(self) -> Optional[int]:
        """The id the client knows this control by, once it has been sent."""
        session = self.session
        return session.tree.known_id(self) if session is not None else None

    def update(self) -> None:
        """Sends what changed on the page since the client last saw it."""
        session = self.session
        if session is None:
            raise RuntimeError(f"{self.type_name} is not on a page yet: add it to one and update that")
        session.update()

    async def invoke(self, name: str, args: Any = None, timeout: float = 10):
        """Calls a method of this control on the client and gives its result.

        Raises :class:`InvokeError` with the client's error text, or TimeoutError.
        """
        session = self.session
        if session is None:
            raise RuntimeError(f"{self.type_name} is not on a page yet: add it to one and update that")
        return await session.invoke(self, name, args, timeout)

    def __repr__(self) -> str:
        shown = ", ".join(f"{k}={v!r}" for k, v in list(self._props.items())[:4])
        return f"{self.type_name}({shown})"


class InvokeError(Exception):
    """A method call that the client answered with an error."""


def _typed(type_name: str, first: Optional[str] = None, lists: tuple = (), doc: str = ""):
    """Makes a control class; ``first`` names the property its positional argument sets and
    ``lists`` the list properties that start empty, so that ``column.controls.append(x)`` works."""

    def __init__(self, *args, **props):
        if args:
            if first is None or len(args) > 1:
                raise TypeError(f"{type_name}() takes at most one positional argument ({first})")
            props[first] = args[0]
        for name in lists:
            value = props.get(name)
            props[name] = [] if value is None else list(value)
        Control.__init__(self, **props)

    return type(type_name, (Control,), {"type_name": type_name, "__init__": __init__,
                                          "__doc__": doc or f'The "{type_name}" control.'})


_CONTROLS = "controls"

View = _typed("View", _CONTROLS, (_CONTROLS,))
Column = _typed("Column", _CONTROLS, (_CONTROLS,))
Row = _typed("Row", _CONTROLS, (_CONTROLS,))
Stack = _typed("Stack", _CONTROLS, (_CONTROLS,))
ListView = _typed("ListView", _CONTROLS, (_CONTROLS,))
GridView = _typed("GridView", _CONTROLS, (_CONTROLS,))
ResponsiveRow = _typed("ResponsiveRow", _CONTROLS, (_CONTROLS,))
Container = _typed("Container", "content")
Card = _typed("Card", "content")
SafeArea = _typed("SafeArea", "content")
GestureDetector = _typed("GestureDetector", "content")
Text = _typed("Text", "value")
Markdown = _typed("Markdown", "value")
Icon = _typed("Icon", "icon")
Image = _typed("Image", "src")
Button = _typed("Button", "content")
FilledButton = _typed("FilledButton", "content")
FilledTonalButton = _typed("FilledTonalButton", "content")
OutlinedButton = _typed("OutlinedButton", "content")
TextButton = _typed("TextButton", "content")
IconButton = _typed("IconButton", "icon")
FloatingActionButton = _typed("FloatingActionButton", "content")
TextField = _typed("TextField", "value")
Checkbox = _typed("Checkbox", "label")
Switch = _typed("Switch", "label")
Radio = _typed("Radio", "label")
Slider = _typed("Slider", "value")
ProgressBar = _typed("ProgressBar", "value")
ProgressRing = _typed("ProgressRing", "value")
Divider = _typed("Divider")
VerticalDivider = _typed("VerticalDivider")
AppBar = _typed("AppBar", "title", ("actions",))
ListTile = _typed("ListTile", "title")
Dropdown = _typed("Dropdown", "value", ("options",))
Window = _typed("Window")


class Page(Control):
    """The root of a session's tree (id 1); its "window" child is id 2.

    A page starts with one view at route "/"; ``page.controls`` are that view's controls.
    """

    type_name = "Page"

    def __init__(self, **props):
        window = props.pop("window", None) or Window()
        views = props.pop("views", None) or [View(route="/")]
        super().__init__(**props)
        self._props["window"] = window
        self._props["views"] = list(views)

    @property
    def window(self) -> Control:
        return self._props["window"]

    @property
    def views(self) -> list:
        return self._props["views"]

    @views.setter
    def views(self, value) -> None:
        self._props["views"] = list(value)

    @property
    def controls(self) -> list:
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
            self._props["_services"] = registry
        return registry["_services"]

    def add(self, *controls: Control) -> None:
        """Appends controls to the first view and sends the change."""
        self.controls.extend(controls)
        if self.session is not None:
            self.update()

    async def take_screenshot(self, pixel_ratio: Optional[float] = None, timeout: float = 30) -> Optional[bytes]:
        """A PNG of the whole window, or None when "enable_screenshots" is not set."""
        args = {} if pixel_ratio is None else {"pixel_ratio": float(pixel_ratio)}
        return await self.invoke("take_screenshot", args, timeout=timeout)
