"""One app under test: a backend on its own event loop thread, the real client connected to it,
and the client's Tester service driven through a blocking API."""

from __future__ import annotations

import asyncio
import inspect
import os
import shutil
import subprocess
import threading
import time
from pathlib import Path
from typing import Any, Callable, Optional, Union

from ..server import Server
from ..controls.services import Finder, Tester
from ..session import Session

Target = Union[Finder, str]


def client_path() -> str:
    path = os.environ.get("VORN_CLIENT") or shutil.which("vorn")
    if not path:
        raise RuntimeError("no Vorn client: set VORN_CLIENT to the client's executable or put `vorn` on PATH")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"VORN_CLIENT names no executable: {path}")
    return path


class App:
    """The app's page in the real client. Finds take a text, actions a :class:`Finder` or a text
    (found with ``find_by_text``); each action returns once the page has settled."""

    def __init__(self, loop: asyncio.AbstractEventLoop, server: Server, process: subprocess.Popen,
                 log_path: Path, session: Session, tester: Tester):
        self._loop, self._server, self._process, self.log_path = loop, server, process, log_path
        self.session, self.tester = session, tester

    @property
    def page(self):
        return self.session.page

    def log(self) -> str:
        """The tail of the client's output."""
        try:
            return self.log_path.read_text(errors="replace")[-4000:]
        except OSError:
            return ""

    def run(self, coroutine, timeout: float = 60) -> Any:
        """Runs a coroutine on the app's event loop (where the page and its services live)."""
        return asyncio.run_coroutine_threadsafe(coroutine, self._loop).result(timeout)

    def call(self, function: Callable, *args) -> Any:
        """Runs a plain function on the app's event loop, e.g. to change the page and update it."""
        async def run():
            return function(*args)
        return self.run(run())

    # --- finding ----------------------------------------------------------------------------

    def find_by_text(self, text: str) -> Finder:
        return self.run(self.tester.find_by_text(text))

    def find_by_text_containing(self, pattern: str) -> Finder:
        return self.run(self.tester.find_by_text_containing(pattern))

    def find_by_key(self, key: Any) -> Finder:
        return self.run(self.tester.find_by_key(key))

    def find_by_tooltip(self, value: str) -> Finder:
        return self.run(self.tester.find_by_tooltip(value))

    def find_by_icon(self, icon: int) -> Finder:
        return self.run(self.tester.find_by_icon(icon))

    # --- acting -----------------------------------------------------------------------------

    def _finder(self, target: Target) -> Finder:
        return self.find_by_text(target) if isinstance(target, str) else target

    def tap(self, target: Target) -> None:
        self.run(self.tester.tap(self._finder(target)))
        self.settle()

    def long_press(self, target: Target) -> None:
        self.run(self.tester.long_press(self._finder(target)))
        self.settle()

    def enter_text(self, target: Target, text: str) -> None:
        self.run(self.tester.enter_text(self._finder(target), text))
        self.settle()

    def hover(self, target: Target) -> None:
        self.run(self.tester.mouse_hover(self._finder(target)))
        self.settle()

    def tap_at(self, x: float, y: float) -> None:
        self.run(self.tester.tap_at(x, y))
        self.settle()

    def settle(self, timeout: float = 30) -> None:
        """Waits until the app's event handlers are done and the page stopped drawing."""
        async def idle():
            deadline = time.monotonic() + timeout
            while True:
                busy = [t for t in self.session._tasks if t is not self.session.main_task and not t.done()]
                if not busy:
                    break
                if time.monotonic() > deadline:
                    raise TimeoutError(f"the app's handlers are still running after {timeout} s")
                await asyncio.wait(busy, timeout=0.1)
            await self.tester.pump_and_settle()
        self.run(idle(), timeout + 30)

    def screenshot(self, name: str = "screenshot", path: Optional[Union[str, Path]] = None) -> bytes:
        """A PNG of the window; also written to ``path`` when given."""
        png = self.run(self.tester.take_screenshot(name))
        if path is not None:
            Path(path).write_bytes(png)
        return png

    # --- life -------------------------------------------------------------------------------

    def close(self) -> None:
        """Ends the test: the client leaves, the backend stops."""
        if self._process.poll() is None:
            try:
                self.run(self.tester.teardown(), timeout=10)
            except Exception:
                pass
            try:
                self._process.wait(5)
            except subprocess.TimeoutExpired:
                self._process.terminate()
                try:
                    self._process.wait(10)
                except subprocess.TimeoutExpired:
                    self._process.kill()
        try:
            self.run(self._server.close(), timeout=10)
        finally:
            self._loop.call_soon_threadsafe(self._loop.stop)


def start_app(main: Callable, folder: Path, env: Optional[dict] = None, timeout: float = 30,
              args: tuple = ()) -> App:
    """Starts the backend for ``main`` and the client connected to it; ``folder`` keeps the
    client's log and its private config, data and cache folders."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    loop = asyncio.new_event_loop()
    threading.Thread(target=loop.run_forever, name="vorn-app", daemon=True).start()
    testers: dict = {}

    async def wrapped(page):
        tester = Tester()
        page.services.append(tester)
        testers[page] = tester
        result = main(page)
        if inspect.isawaitable(result):
            await result

    async def serve():
        return await Server(wrapped).start(port=0)

    server = asyncio.run_coroutine_threadsafe(serve(), loop).result(timeout)
    client_env = dict(os.environ)
    client_env.update({"VORN_TEST_HOST": "1", "XDG_CONFIG_HOME": str(folder / "config"),
                       "XDG_DATA_HOME": str(folder / "data"), "XDG_CACHE_HOME": str(folder / "cache")})
    client_env.pop("VORN_SERVER_PORT", None)
    client_env.update(env or {})
    log_path = folder / "client.log"
    with open(log_path, "wb") as log:
        process = subprocess.Popen([client_path(), f"tcp://127.0.0.1:{server.port}", *args], stdout=log,
                                   stderr=subprocess.STDOUT, env=client_env)

    async def registered() -> Session:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for session in server.sessions:
                if session.registered and session.page in testers and session.main_task.done():
                    return session
            if process.poll() is not None:
                raise RuntimeError(f"the client exited with {process.returncode}:\n"
                                   + log_path.read_text(errors="replace")[-4000:])
            await asyncio.sleep(0.05)
        raise TimeoutError(f"the client did not connect within {timeout} s:\n"
                           + log_path.read_text(errors="replace")[-4000:])

    try:
        session = asyncio.run_coroutine_threadsafe(registered(), loop).result(timeout + 10)
    except BaseException:
        process.kill()
        asyncio.run_coroutine_threadsafe(server.close(), loop).result(10)
        loop.call_soon_threadsafe(loop.stop)
        raise
    app = App(loop, server, process, log_path, session, testers[session.page])
    app.settle()
    return app
