"""End-to-end helpers: a backend in the test's event loop and the real client in developer mode."""

import asyncio
import functools
import os
import struct
import subprocess
import sys
import time
import zlib
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "python"))

import vorn  # noqa: E402

CLIENT = os.environ.get("VORN_CLIENT", "")
START_TIMEOUT = 30


def client_path() -> str:
    if not CLIENT:
        pytest.skip("no client given (set VORN_CLIENT to the built client)")
    if not os.access(CLIENT, os.X_OK):
        pytest.fail(f"VORN_CLIENT names no executable: {CLIENT}")
    return CLIENT


def client_env(**extra) -> dict:
    env = dict(os.environ)
    if not env.get("DISPLAY"):
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.pop("VORN_SERVER_PORT", None)
    env.update(extra)
    return env


def async_test(fn):
    @functools.wraps(fn)
    def wrapper(*args, **kwargs):
        async def limited():
            return await asyncio.wait_for(fn(*args, **kwargs), 120)
        return asyncio.run(limited())
    return wrapper


class Running:
    """A backend server plus one client process connected to it."""

    def __init__(self, server, process, log_path):
        self.server, self.process, self.log_path = server, process, log_path

    def log(self) -> str:
        try:
            return Path(self.log_path).read_text(errors="replace")[-4000:]
        except OSError:
            return ""

    async def session(self, count: int = 1, timeout: float = START_TIMEOUT) -> vorn.Session:
        """The count-th registered session (1 = the first), waiting for it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready = sorted((s for s in self.server.all_sessions if s.registered), key=lambda s: s.order)
            if len(ready) >= count:
                return ready[count - 1]
            if self.process.poll() is not None:
                raise AssertionError(f"the client exited with {self.process.returncode}:\n{self.log()}")
            await asyncio.sleep(0.05)
        raise AssertionError(f"no registration within {timeout} s; client output:\n{self.log()}")

    async def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                await asyncio.wait_for(asyncio.to_thread(self.process.wait), 10)
            except asyncio.TimeoutError:
                self.process.kill()
        await self.server.close()


class RecordingServer(vorn.Server):
    """Remembers every session, in order, also after it ended."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.all_sessions = []

    def _session(self, send):
        session = super()._session(send)
        session.order = len(self.all_sessions)
        self.all_sessions.append(session)
        return session


async def launch(main, tmp_path, port=0, debug=True, channel="tcp", env=None) -> Running:
    """channel: "tcp" (tcp://), "web" (http://, the web socket channel) or "unix" (a socket path);
    env: variables set for the client on top of the test's."""
    uds_path = str(tmp_path / "backend.sock") if channel == "unix" else None
    server = await RecordingServer(main).start(port=port, uds_path=uds_path)
    address = {"tcp": f"tcp://127.0.0.1:{server.port}", "web": f"http://127.0.0.1:{server.port}",
               "unix": uds_path}[channel]
    log_path = tmp_path / f"client-{channel}-{server.port}.log"
    args = [client_path(), address] + (["--debug"] if debug else [])
    with open(log_path, "wb") as log:
        process = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, env=client_env(**(env or {})))
    return Running(server, process, log_path)


def decode_png(data: bytes):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack("!I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack("!IIBBBBB", chunk)
            assert depth == 8 and color in (2, 6) and interlace == 0, (depth, color, interlace)
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:(x + 1) * channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows
