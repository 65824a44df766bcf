import asyncio
import functools
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "python"))

from vorn import codec  # noqa: E402


def async_test(fn):
    """Runs a coroutine test on its own event loop, with an overall time limit."""

    @functools.wraps(fn)
    def wrapper(*args, **kwargs):
        async def limited():
            return await asyncio.wait_for(fn(*args, **kwargs), 20)
        return asyncio.run(limited())

    return wrapper


class FakeClient:
    """Plays the client's side of the protocol over a TCP or Unix stream, or a web socket."""

    def __init__(self, reader, writer, web=False):
        self.reader, self.writer, self.web = reader, writer, web
        self.decoder = codec.StreamDecoder()
        self.inbox = []

    @classmethod
    async def connect(cls, port=None, path=None, web=False):
        if path is not None:
            reader, writer = await asyncio.open_unix_connection(path)
        else:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
        if web:
            writer.write(b"GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
            head = await reader.readuntil(b"\r\n\r\n")
            assert head.startswith(b"HTTP/1.1 101"), head
            assert b"s3pPLMBiTxaQ9kYGzzhZRbK+xOo=" in head
        return cls(reader, writer, web)

    def send(self, action, body):
        data = codec.packb([action, body])
        if self.web:
            mask = b"\x01\x02\x03\x04"
            masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            n = len(data)
            size = bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack("!H", n)
            data = bytes([0x82]) + size + mask + masked
        self.writer.write(data)

    async def _read_ws(self):
        head = await self.reader.readexactly(2)
        n = head[1] & 0x7F
        if n == 126:
            n = struct.unpack("!H", await self.reader.readexactly(2))[0]
        elif n == 127:
            n = struct.unpack("!Q", await self.reader.readexactly(8))[0]
        payload = await self.reader.readexactly(n)
        return head[0] & 0x0F, payload

    async def recv(self, timeout=5):
        async def next_message():
            while not self.inbox:
                if self.web:
                    opcode, payload = await self._read_ws()
                    if opcode == 0x2:
                        self.inbox.append(codec.unpackb(payload))
                    elif opcode == 0x8:
                        raise ConnectionError("closed")
                else:
                    data = await self.reader.read(65536)
                    if not data:
                        raise ConnectionError("closed")
                    self.inbox.extend(self.decoder.feed(data))
            return self.inbox.pop(0)
        return await asyncio.wait_for(next_message(), timeout)

    async def expect_nothing(self, wait=0.2):
        try:
            message = await self.recv(wait)
        except asyncio.TimeoutError:
            return
        raise AssertionError(f"unexpected message {message}")

    async def register(self, **page):
        props = {"route": "/", "width": 800.0, "height": 600.0, "platform": "linux",
                 "window": {"maximized": False, "width": 800.0}}
        props.update(page)
        self.send(1, {"session_id": None, "page_name": "", "page": props})
        action, body = await self.recv()
        assert action == 1, (action, body)
        return body

    def close(self):
        self.writer.close()


def find(node, **match):
    """The first control map in a wire tree whose properties include ``match``."""
    if isinstance(node, dict):
        if "_c" in node and all(node.get(k) == v for k, v in match.items()):
            return node
        values = node.values()
    elif isinstance(node, list):
        values = node
    else:
        return None
    for value in values:
        found = find(value, **match)
        if found is not None:
            return found
    return None
