"""The server that the client connects to: TCP on the loopback address (plain streams and web
sockets on the same port), and optionally a Unix socket path. Every connection is one session
with its own page."""

from __future__ import annotations

import asyncio
import logging
import os
import socket
import stat
import sys
from typing import Callable, Optional

from . import codec, timeline
from .session import Session

log = logging.getLogger("vorn")

READ_SIZE = 256 * 1024


class Server:
    """A running backend. ``address`` is the page address to give the client."""

    def __init__(self, main: Callable, on_ready: Optional[Callable] = None):
        self.main = main
        self.on_ready = on_ready
        self.sessions: set[Session] = set()
        self.port: Optional[int] = None
        self.uds_path: Optional[str] = None
        self._servers: list[asyncio.base_events.Server] = []
        self._connections: set[asyncio.Task] = set()
        self._stopped: Optional[asyncio.Future] = None

    def stop(self, code: int = 0) -> None:
        """Ends ``app()`` with this exit code."""
        if self._stopped is not None and not self._stopped.done():
            self._stopped.set_result(code)

    async def wait_stopped(self) -> int:
        if self._stopped is None:
            self._stopped = asyncio.get_running_loop().create_future()
        return await self._stopped

    @property
    def address(self) -> str:
        return f"tcp://127.0.0.1:{self.port}" if self.port is not None else self.uds_path

    async def start(self, host: str = "127.0.0.1", port: Optional[int] = None,
                    uds_path: Optional[str] = None) -> "Server":
        self._stopped = asyncio.get_running_loop().create_future()
        inherited = os.environ.pop("VORN_SERVER_FD", "") if port is None and uds_path is None else ""
        if inherited.strip():
            # `vorn run --reload` keeps the listening socket across restarts of the app.
            server = await asyncio.start_server(self._connection, sock=socket.socket(fileno=int(inherited)))
            self._servers.append(server)
            self.port = server.sockets[0].getsockname()[1]
            _tell_ready()
            return self
        if port is None and uds_path is None and os.environ.get("VORN_SERVER_SOCKET_PATH"):
            # The packaged client hands a socket path in a folder only this user can open: unlike
            # a loopback port, nobody else can take it first or connect to it. No port then.
            uds_path = os.environ["VORN_SERVER_SOCKET_PATH"]
        elif port is None:
            env = os.environ.get("VORN_SERVER_PORT", "")
            port = int(env) if env.strip() else 0
        if uds_path is not None:
            _remove_stale_socket(uds_path)
            self._servers.append(await asyncio.start_unix_server(self._connection, uds_path))
            self.uds_path = uds_path
        if port is not None and (uds_path is None or port):
            server = await asyncio.start_server(self._connection, host, port)
            self._servers.append(server)
            self.port = server.sockets[0].getsockname()[1]
            if host == "127.0.0.1" and socket.has_ipv6:
                # "localhost" may resolve to ::1 first; answer there too when it is free.
                try:
                    self._servers.append(await asyncio.start_server(self._connection, "::1", self.port))
                except OSError:
                    pass
        return self

    async def close(self) -> None:
        for server in self._servers:
            server.close()
        for session in list(self.sessions):
            session.close()
        for task in list(self._connections):
            task.cancel()
        for server in self._servers:
            await server.wait_closed()
        if self.uds_path:
            _remove_stale_socket(self.uds_path)

    async def _connection(self, reader: asyncio.StreamReader, writer: asyncio.StreamWriter) -> None:
        task = asyncio.current_task()
        self._connections.add(task)
        try:
            first = await reader.read(READ_SIZE)
            if first.startswith(b"GET "):
                await self._web_socket(reader, writer, first)
            elif first:
                await self._stream(reader, writer, first)
        except (ConnectionError, asyncio.CancelledError):
            pass
        except Exception:
            log.exception("Connection failed")
        finally:
            self._connections.discard(task)
            writer.close()

    def _session(self, send) -> Session:
        session = Session(self.main, send, self.on_ready)
        session.server = self
        self.sessions.add(session)
        return session

    def _end(self, session: Session) -> None:
        session.close()
        self.sessions.discard(session)

    async def _stream(self, reader, writer, data: bytes) -> None:
        # Values arrive back to back, cut apart by decoding.
        decoder = codec.StreamDecoder()
        session = self._session(writer.write)
        try:
            while data:
                try:
                    messages = decoder.feed(data)
                except Exception as error:
                    log.error("Malformed data from the client, closing the connection: %s", error)
                    break
                for message in messages:
                    session.handle(message)
                data = await reader.read(READ_SIZE)
        finally:
            self._end(session)

    async def _web_socket(self, reader, writer, head: bytes) -> None:
        from . import websocket  # only web socket clients need it (and its imports)
        if await websocket.handshake(reader, writer, head) is None:
            return
        ws = websocket.WebSocket(reader, writer)
        session = self._session(ws.send_binary)
        try:
            while True:
                try:
                    data = await ws.receive()
                except websocket.ProtocolError as error:
                    log.error("Web socket error: %s", error)
                    break
                if data is None:
                    break
                try:
                    message = codec.unpackb(data)
                except Exception as error:
                    log.error("Dropped a frame that is not one MessagePack value: %s", error)
                    continue
                session.handle(message)
        finally:
            ws.close()
            self._end(session)


def _remove_stale_socket(path: str) -> None:
    # A socket left by an earlier run is in the way; any other file at the path is not ours.
    try:
        if stat.S_ISSOCK(os.lstat(path).st_mode):
            os.unlink(path)
    except FileNotFoundError:
        pass


def _tell_ready() -> None:
    """Tells `vorn run`, which started the client beside this program, that the program now
    takes connections (the client's one waits in the listening socket's queue until then)."""
    ready = os.environ.pop("VORN_READY_FD", "")
    if ready.strip():
        try:
            os.write(int(ready), b"1")
            os.close(int(ready))
        except (OSError, ValueError):
            pass


async def serve(main: Callable, *, host: str = "127.0.0.1", port: Optional[int] = None,
                uds_path: Optional[str] = None, on_ready: Optional[Callable] = None) -> Server:
    """Starts a backend and gives the running :class:`Server` (for tests and embedding)."""
    return await Server(main, on_ready).start(host, port, uds_path)


def app(main: Callable, *, host: str = "127.0.0.1", port: Optional[int] = None,
        uds_path: Optional[str] = None) -> None:
    """Runs the app until the process is stopped: ``main(page)`` builds each client's page.

    The address is ``uds_path`` and/or ``port``; else the socket path "VORN_SERVER_SOCKET_PATH"
    (given by the packaged client), else the port "VORN_SERVER_PORT", else a free port.
    """
    timeline.mark("program_started")
    if not logging.getLogger().handlers:
        level = logging.DEBUG if os.environ.get("VORN_DEBUG") else logging.INFO
        logging.basicConfig(level=level, format="%(levelname)s %(name)s: %(message)s")
    on_ready = None
    shot = os.environ.get("VORN_SCREENSHOT")
    if shot:
        from .cli import screenshot_hook
        on_ready = screenshot_hook(shot)
    try:
        code = asyncio.run(_run(main, host, port, uds_path, on_ready))
    except KeyboardInterrupt:
        return
    if code:
        sys.exit(code)


async def _run(main, host, port, uds_path, on_ready) -> int:
    server = await serve(main, host=host, port=port, uds_path=uds_path, on_ready=on_ready)
    print(f"Vorn backend listening on {server.address}", file=sys.stderr, flush=True)
    try:
        return await server.wait_stopped()
    finally:
        await server.close()
