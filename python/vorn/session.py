"""One connected client: its page, its events, its method calls."""

from __future__ import annotations

import asyncio
import inspect
import itertools
import logging
import math
import os
import traceback
from typing import Any, Callable, Optional

from . import codec, timeline
from .controls.base import Control, InvokeError
from .controls.page import Page
from .events import make_event
from .protocol import Action
from .tree import Tree

log = logging.getLogger("vorn")

MASK = "********"


def _secret(control: Control) -> Optional[str]:
    """What a password field holds, or None."""
    secret = control["value"]
    return secret if control["password"] and isinstance(secret, str) and secret else None


def _secrets(value, found: set, depth: int = 0) -> None:
    """Collects the texts that password fields under value hold."""
    if depth > 200:
        return
    if isinstance(value, Control):
        found.add(_secret(value))
        for item in value.props.values():
            _secrets(item, found, depth + 1)
    elif isinstance(value, (list, tuple)):
        for item in value:
            _secrets(item, found, depth + 1)
    elif isinstance(value, dict):
        for item in value.values():
            _secrets(item, found, depth + 1)


class Session:
    """The page of one client connection.

    ``send`` takes one encoded message (bytes); ``main`` is the app's entry, called with the page
    once the client has registered.
    """

    def __init__(self, main: Callable, send: Callable[[bytes], None], on_ready: Optional[Callable] = None):
        self.id = os.urandom(16).hex()
        self._main = main
        self._send = send
        self._on_ready = on_ready
        self.page = Page()
        self.tree = Tree(self.page, on_attach=lambda control: control._attach(self))
        self.page._attach(self)
        self.page_name: Optional[str] = None
        self.registered = False  # the registration answer has gone out
        self.closed = False
        self._calls: dict[str, asyncio.Future] = {}
        self._call_ids = itertools.count(1)
        self._tasks: set[asyncio.Task] = set()
        self.main_task: Optional[asyncio.Task] = None
        self.server = None  # set by the server that accepted the connection

    # --- receiving ------------------------------------------------------------------------

    def handle(self, message: Any) -> None:
        """Dispatches one received message; bad messages are logged and dropped."""
        if (not isinstance(message, (list, tuple)) or len(message) != 2
                or not isinstance(message[1], dict) or not isinstance(message[0], int)):
            log.warning("Dropped a message that is not [action, body]: %r", message)
            return
        action, body = message
        if action == Action.REGISTER_CLIENT:
            self._register(body)
        elif action == Action.CONTROL_EVENT:
            self._start(self._event(body))
        elif action == Action.UPDATE_CONTROL:
            cid, props = body.get("id"), body.get("props")
            if isinstance(cid, int) and isinstance(props, dict):
                self.tree.absorb(cid, props)
        elif action == Action.INVOKE_METHOD:
            self._answered(body)
        else:
            log.warning("Dropped a message with action %r", action)

    def _register(self, body: dict) -> None:
        if self.main_task is not None:
            log.warning("The client registered twice on one connection; ignored")
            return
        timeline.mark("registered")
        self.page_name = body.get("page_name")
        page = body.get("page")
        if isinstance(page, dict):
            self.tree._merge(self.page, self.page.props, None, page)
        self.main_task = self._start(self._run_main())

    async def _run_main(self) -> None:
        try:
            result = self._main(self.page)
            if inspect.isawaitable(result):
                await result
            self.update()
        except asyncio.CancelledError:
            raise
        except Exception:
            text = self.scrub(traceback.format_exc())
            log.error("The app's main function failed:\n%s", text)
            if not self.registered:
                # The client shows the error instead of waiting for a page forever.
                self.registered = True
                self._post(Action.REGISTER_CLIENT, {"session_id": self.id, "page_patch": {}, "error": text})
            else:
                self._post(Action.SESSION_CRASHED, {"message": text})
            return
        if self._on_ready is not None:
            self._start(self._ready())

    async def _ready(self) -> None:
        try:
            result = self._on_ready(self)
            if inspect.isawaitable(result):
                await result
        except Exception:
            log.error("The ready hook failed\n%s", self.scrub(traceback.format_exc()))

    async def _event(self, body: dict) -> None:
        cid, name = body.get("target"), body.get("name")
        control = self.tree.controls.get(cid) if isinstance(cid, int) else None
        if control is None or not isinstance(name, str):
            log.debug("Event %r for control %r that is not on the page", name, cid)
            return
        handler = control.handler(name)
        if handler is None:
            return
        try:
            result = handler(make_event(control, name, body.get("data"), self.page))
            if inspect.isawaitable(result):
                await result
            self.update()
        except asyncio.CancelledError:
            raise
        except Exception:
            data = body.get("data")
            log.error("Error in the %r handler of %s (id %s)\n%s", name, control.type_name, cid,
                      self.scrub(traceback.format_exc(), data if control["password"] else None))

    def _answered(self, body: dict) -> None:
        call_id = body.get("call_id")
        future = self._calls.pop(call_id, None) if isinstance(call_id, str) else None
        if future is None or future.done():
            return
        error = body.get("error")
        if error is not None:
            future.set_exception(InvokeError(str(error)))
        else:
            future.set_result(body.get("result"))

    def scrub(self, text: str, *more: Any) -> str:
        """The text with what any password field on the page holds (and the texts in more)
        masked: crash texts and tracebacks may quote it, and they go to logs and error views."""
        found: set = set()
        _secrets(self.page, found)
        found.update(_secret(control) for control in self.tree.controls.values())
        found.update(m for m in more if isinstance(m, str))
        for secret in sorted(filter(None, found), key=len, reverse=True):
            text = text.replace(secret, MASK)
        return text

    # --- sending --------------------------------------------------------------------------

    def _post(self, action: Action, body: dict) -> None:
        if not self.closed:
            self._send(codec.packb([int(action), body]))

    def update(self) -> None:
        """Sends the page's changes; the first call answers the registration with the whole page.

        A value that cannot be sent raises WireError, and nothing of this round is sent or
        counted as sent: the next update() starts from what the client really has.
        """
        if self.closed:
            return
        if not self.registered:
            patch, commit = self.tree.prepare(first=True)
            encoded = [codec.packb([int(Action.REGISTER_CLIENT),
                                    {"session_id": self.id, "page_patch": patch, "error": None}])]
        else:
            patches, commit = self.tree.prepare()
            encoded = [codec.packb([int(Action.PATCH_CONTROL), {"id": cid, "patch": patch}]) for cid, patch in patches]
        commit()
        first = not self.registered
        self.registered = True
        for data in encoded:
            self._send(data)
        if first:
            timeline.mark("page_sent")

    async def invoke(self, control: Control, name: str, args: Any = None, timeout: Optional[float] = 10):
        if self.closed:
            raise ConnectionError("the client has gone away")
        cid = self.tree.known_id(control)
        if cid is None or cid not in self.tree.controls:
            self.update()  # the client must know the control before it can call it
            cid = self.tree.known_id(control)
        if cid is None or cid not in self.tree.controls:
            raise RuntimeError(f"{control.type_name} is not on the page")
        call_id = str(next(self._call_ids))
        future = asyncio.get_running_loop().create_future()
        self._calls[call_id] = future
        body = {"control_id": cid, "call_id": call_id, "name": name, "args": args}
        if timeout is not None:
            body["timeout"] = max(1, math.ceil(timeout))
        try:
            self._post(Action.INVOKE_METHOD, body)
            try:
                return await asyncio.wait_for(future, timeout)
            except asyncio.TimeoutError:
                raise TimeoutError(f"{control.type_name}.{name}() got no answer in {timeout} s") from None
        finally:
            self._calls.pop(call_id, None)

    # --- life -----------------------------------------------------------------------------

    def _start(self, coroutine) -> asyncio.Task:
        task = asyncio.get_running_loop().create_task(coroutine)
        self._tasks.add(task)
        task.add_done_callback(self._tasks.discard)
        return task

    def close(self) -> None:
        """The connection ended: stop the app's work for this page and fail waiting calls."""
        if self.closed:
            return
        self.closed = True
        for future in self._calls.values():
            if not future.done():
                future.set_exception(ConnectionError("the client has gone away"))
        self._calls.clear()
        for task in list(self._tasks):
            if task is not asyncio.current_task():
                task.cancel()
