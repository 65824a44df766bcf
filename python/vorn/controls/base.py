"""The control model: a control is a type name plus a property map.

Properties are read and written as attributes (``text.value = "Hi"``) or items
(``text["value"]``); a property set to None is removed. Child controls live in properties such as
"controls" and "content". ``on_<event>`` attributes take handlers: a plain function or a
coroutine function called with an :class:`~vorn.events.Event`; setting one sends
"on_<event>": true so that the client reports the event.

Typed classes describe their type in class attributes, which are also the source of the
generated reference (python/docs/reference.md):

    class Chip(Control):
        '''A compact element with a label.'''
        type_name = "Chip"
        positional = "label"            # what Chip("New") sets
        lists = ()                      # list properties that start empty
        properties = {"label": "text or control: the label", ...}
        events = {"click": "the chip was tapped"}

Every subclass with its own ``type_name`` is registered (``Control.registry``).
"""

from __future__ import annotations

import datetime as _dt
import enum
import weakref
from typing import Any, Callable, ClassVar, Optional

from ..values import WireValue

__all__ = ["Control", "ControlList", "InvokeError", "WireError"]

_INT_MIN, _INT_MAX = -(1 << 63), (1 << 64) - 1
_MAX_DEPTH = 500
_PLAIN = (bool, float, str, bytes, bytearray, memoryview, _dt.datetime, _dt.time, _dt.timedelta)


class WireError(TypeError):
    """A value that the wire cannot carry, named with its control and property."""


class InvokeError(Exception):
    """A method call that the client answered with an error."""


def wire_problem(value, depth: int = 0) -> Optional[str]:
    """None when the value can be sent to the client, else what part of it cannot."""
    if value is None or isinstance(value, (Control,) + _PLAIN):
        return None
    if depth > _MAX_DEPTH:
        return "a value nested too deeply (or containing itself)"
    if isinstance(value, int):
        return None if _INT_MIN <= value <= _INT_MAX else f"the integer {value}, outside the 64-bit range"
    if isinstance(value, WireValue):
        return wire_problem(value.to_wire(), depth + 1)
    if isinstance(value, enum.Enum):
        return wire_problem(value.value, depth + 1)
    if isinstance(value, (list, tuple)):
        for item in value:
            problem = wire_problem(item, depth + 1)
            if problem:
                return problem
        return None
    if isinstance(value, dict):
        for key, item in value.items():
            if not isinstance(key, (str, int, enum.Enum)) or isinstance(key, bool):
                return f"a map key of type {type(key).__name__}"
            problem = wire_problem(item, depth + 1)
            if problem:
                return problem
        return None
    return f"a value of type {type(value).__name__}"


class ControlList(list):
    """A list held by a control's property. A list given to a property is copied into one; its
    changes are checked like assignments and count as a change of the control for update()."""

    __slots__ = ("_owner", "_key")

    def __init__(self, owner: "Control", key: str, items=()):
        super().__init__(items)
        self._owner, self._key = owner, key
        for item in self:
            owner._check(key, item)

    def __reduce__(self):
        return list, (list(self),)

    def _add(self, items):
        for item in items:
            self._owner._check(self._key, item)
        self._owner._changed()
        return items

    def append(self, item):
        super().append(*self._add((item,)))

    def extend(self, items):
        super().extend(self._add(list(items)))

    def insert(self, index, item):
        super().insert(index, *self._add((item,)))

    def __setitem__(self, index, value):
        items = list(value) if isinstance(index, slice) else [value]
        self._add(items)
        super().__setitem__(index, items if isinstance(index, slice) else value)

    def __iadd__(self, items):
        self.extend(items)
        return self

    def __imul__(self, times):
        self._owner._changed()
        return super().__imul__(times)

    def _mutator(name):
        def method(self, *args, **kwargs):
            self._owner._changed()
            return getattr(list, name)(self, *args, **kwargs)
        method.__name__ = name
        return method

    remove, pop, clear = _mutator("remove"), _mutator("pop"), _mutator("clear")
    sort, reverse, __delitem__ = _mutator("sort"), _mutator("reverse"), _mutator("__delitem__")
    del _mutator


# Properties that take an icon code; a text there is an icon name ("add").
_ICON_PROPERTIES = frozenset({"icon", "selected_icon", "select_icon", "thumb_icon"})


class Control:
    """A node of the page: a type name and its properties.

    ``Control("Chip", label="New")`` makes a control of any type the client knows.
    ``control.data`` holds anything the app likes; it, and attributes whose names begin with an
    underscore, stay on the Python side.
    """

    type_name: ClassVar[str] = ""
    positional: ClassVar[Optional[str]] = None
    lists: ClassVar[tuple] = ()
    icon_properties: ClassVar[frozenset] = _ICON_PROPERTIES
    # The properties every control understands (the common decorations of its view).
    properties: ClassVar[dict] = {
        "visible": "bool: false leaves the control out of the layout",
        "disabled": "bool: disables the control and everything inside it",
        "tooltip": "text: shown when the pointer rests on the control",
        "width": "number: fixed width",
        "height": "number: fixed height",
        "expand": "bool or int: in a row or column, take a share of the free room",
        "opacity": "number from 0.0 to 1.0",
        "margin": "Padding or number: room around the control",
        "key": "text or number: identifies the control for scroll_to",
        "tooltip_align": "Alignment",
        "rotate": "number (radians) or map: rotation",
        "scale": "number or map: scale",
        "offset": "Offset: shift by a fraction of the control's size",
        "animate_opacity": "Animation, true or milliseconds",
        "left": "number: position inside a Stack",
        "top": "number: position inside a Stack",
        "right": "number: position inside a Stack",
        "bottom": "number: position inside a Stack",
    }
    events: ClassVar[dict] = {}
    registry: ClassVar[dict] = {}

    data: Any = None

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        if "type_name" in cls.__dict__ and cls.type_name:
            Control.registry[cls.type_name] = cls

    def __init__(self, *args, **props):
        cls = type(self)
        if cls is Control or (args and isinstance(args[0], str) and not cls.type_name):
            if not args:
                raise TypeError("a control needs a type name: Control(\"Chip\", label=...)")
            object.__setattr__(self, "type_name", args[0])
            args = args[1:]
        if not self.type_name:
            raise TypeError("a control needs a type name")
        if args:
            if cls.positional is None or len(args) > 1:
                raise TypeError(f"{self.type_name}() takes at most one positional argument"
                                + (f" ({cls.positional})" if cls.positional else ""))
            props[cls.positional] = args[0]
        object.__setattr__(self, "_props", {})
        object.__setattr__(self, "_handlers", {})
        object.__setattr__(self, "_session_ref", None)
        for name in cls.lists:
            value = props.get(name)
            props[name] = [] if value is None else list(value)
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
        if name.startswith("_") or name == "data" or isinstance(getattr(type(self), name, None), property):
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
            self._changed()
            return
        self[name] = value

    def __delattr__(self, name: str) -> None:
        setattr(self, name, None)

    def __getitem__(self, name: str):
        return self._props.get(name)

    def __setitem__(self, name: str, value) -> None:
        if value is None:
            if self._props.pop(name, None) is not None:
                self._changed()
            return
        if name in self.icon_properties:
            value = self._icon(name, value)
        if isinstance(value, list):
            if not (isinstance(value, ControlList) and value._owner is self and value._key == name):
                value = ControlList(self, name, value)
        else:
            self._check(name, value)
        self._props[name] = value
        self._changed()

    def _check(self, name: str, value) -> None:
        problem = wire_problem(value)
        if problem:
            raise WireError(f"{self._label()}.{name}: {problem} cannot be sent to the client; "
                            "the property keeps its value")

    def _changed(self) -> None:
        # Tells the tree that gave this control its id to compare it at the next update().
        entry = self.__dict__.get("_tree_id")
        tree = entry[0]() if entry is not None else None
        if tree is not None:
            tree.dirty.add(self)

    def _icon(self, name: str, value):
        from ..icons import icon_code
        if isinstance(value, str):
            code = icon_code(value)
            if code is None:
                raise ValueError(f"{self._label()}.{name}: no icon is named {value!r}")
            return code
        if isinstance(value, dict):  # per-state icons
            return {state: self._icon(name, item) for state, item in value.items()}
        return value

    def _label(self) -> str:
        cid = self.control_id
        return f"{self.type_name}(id {cid})" if cid is not None else self.type_name

    def handler(self, event: str) -> Optional[Callable]:
        """The function given as ``on_<event>``, or None."""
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
    def page(self):
        """The page that shows this control (None until it has been sent)."""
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

    # A copy is a new control: no id, no page, its own lists.

    def _clone(self, copy_value) -> "Control":
        clone = object.__new__(type(self))
        for key, value in self.__dict__.items():
            if key not in ("_tree_id", "_session_ref", "_props"):
                object.__setattr__(clone, key, copy_value(value))
        object.__setattr__(clone, "_session_ref", None)
        props = {}
        object.__setattr__(clone, "_props", props)
        for key, value in self._props.items():
            value = copy_value(value)
            props[key] = ControlList(clone, key, value) if isinstance(value, list) else value
        return clone

    def __copy__(self) -> "Control":
        return self._clone(lambda value: list(value) if isinstance(value, list) else
                           dict(value) if isinstance(value, dict) else value)

    def __deepcopy__(self, memo) -> "Control":
        import copy
        return self._clone(lambda value: copy.deepcopy(value, memo))

    def __repr__(self) -> str:
        shown = ", ".join(f"{k}={v!r}" for k, v in list(self._props.items())[:4])
        return f"{self.type_name}({shown})"
