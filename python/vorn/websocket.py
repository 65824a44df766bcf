"""A small web socket server side (RFC 6455) over asyncio streams.

Only what the client's web socket channel needs: the opening handshake, binary messages (one
MessagePack value each), fragmentation, ping/pong and the closing handshake. Client frames must
be masked; oversized messages and bad frames close the connection with the matching code.
"""

from __future__ import annotations

import asyncio
import base64
import hashlib
import ipaddress
import struct
from typing import Optional
from urllib.parse import urlsplit

_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
MAX_MESSAGE = 64 * 1024 * 1024
MAX_HEADER = 16 * 1024

OP_CONT, OP_TEXT, OP_BINARY, OP_CLOSE, OP_PING, OP_PONG = 0x0, 0x1, 0x2, 0x8, 0x9, 0xA


class ProtocolError(Exception):
    def __init__(self, text: str, code: int = 1002):
        super().__init__(text)
        self.code = code


def accept_key(key: str) -> str:
    digest = hashlib.sha1((key + _GUID).encode()).digest()
    return base64.b64encode(digest).decode()


def encode_frame(opcode: int, payload: bytes = b"", fin: bool = True) -> bytes:
    """A server frame: never masked."""
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 1 << 16:
        head += bytes([126]) + struct.pack("!H", n)
    else:
        head += bytes([127]) + struct.pack("!Q", n)
    return head + payload


def _unmask(payload: bytes, mask: bytes) -> bytes:
    n = len(payload)
    if not n:
        return payload
    key = int.from_bytes((mask * (n // 4 + 1))[:n], "big")
    return (int.from_bytes(payload, "big") ^ key).to_bytes(n, "big")


async def read_request(reader: asyncio.StreamReader, head: bytes = b"") -> Optional[tuple[str, dict]]:
    """Reads an HTTP request head (``head`` holds bytes already read); gives (path, headers)."""
    data = head
    while b"\r\n\r\n" not in data:
        if len(data) > MAX_HEADER:
            return None
        chunk = await reader.read(4096)
        if not chunk:
            return None
        data += chunk
    text = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    lines = text.split("\r\n")
    parts = lines[0].split(" ")
    if len(parts) != 3 or parts[0] != "GET":
        return None
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return parts[1], headers


def is_loopback_origin(origin: str) -> bool:
    """True for an Origin of this machine: http(s) on localhost or a loopback address."""
    parts = urlsplit(origin)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        return False
    if parts.hostname == "localhost":
        return True
    try:
        return ipaddress.ip_address(parts.hostname).is_loopback
    except ValueError:
        return False


async def handshake(reader, writer, head: bytes = b"") -> Optional[str]:
    """Answers the opening handshake; gives the request path, or None after refusing it.

    A request with an Origin header other than a loopback one comes from a web page elsewhere
    and is refused (403); the client sends none."""
    request = await read_request(reader, head)
    if request is None:
        writer.write(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        return None
    path, headers = request
    origin = headers.get("origin")
    if origin is not None and not is_loopback_origin(origin):
        # A web page elsewhere must not drive the app through the visitor's browser.
        body = b"Cross-origin web socket requests are refused.\n"
        writer.write(b"HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n"
                     b"Connection: close\r\n\r\n" % len(body) + body)
        return None
    key = headers.get("sec-websocket-key")
    upgrade = headers.get("upgrade", "").lower()
    if upgrade != "websocket" or not key or headers.get("sec-websocket-version") != "13":
        body = b"This endpoint speaks web sockets only.\n"
        writer.write(b"HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\n"
                     b"Content-Type: text/plain\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                     % len(body) + body)
        return None
    writer.write(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  f"Sec-WebSocket-Accept: {accept_key(key)}\r\n\r\n").encode())
    return path


class WebSocket:
    """An open server-side web socket."""

    def __init__(self, reader: asyncio.StreamReader, writer: asyncio.StreamWriter):
        self.reader = reader
        self.writer = writer
        self.closed = False

    def send_binary(self, data: bytes) -> None:
        if not self.closed:
            self.writer.write(encode_frame(OP_BINARY, data))

    def close(self, code: int = 1000, reason: str = "") -> None:
        if not self.closed:
            self.closed = True
            self.writer.write(encode_frame(OP_CLOSE, struct.pack("!H", code) + reason.encode()[:120]))

    async def _frame(self):
        head = await self.reader.readexactly(2)
        fin = bool(head[0] & 0x80)
        if head[0] & 0x70:
            raise ProtocolError("reserved bits set")
        opcode = head[0] & 0x0F
        if not head[1] & 0x80:
            raise ProtocolError("client frames must be masked")
        n = head[1] & 0x7F
        if n == 126:
            n = struct.unpack("!H", await self.reader.readexactly(2))[0]
        elif n == 127:
            n = struct.unpack("!Q", await self.reader.readexactly(8))[0]
        if opcode >= 0x8 and (n > 125 or not fin):
            raise ProtocolError("bad control frame")
        if n > MAX_MESSAGE:
            raise ProtocolError("message too big", 1009)
        mask = await self.reader.readexactly(4)
        payload = _unmask(await self.reader.readexactly(n), mask)
        return fin, opcode, payload

    async def receive(self) -> Optional[bytes]:
        """The next binary message, or None when the connection ended."""
        parts: list[bytes] = []
        size = 0
        kind = None
        try:
            while True:
                fin, opcode, payload = await self._frame()
                if opcode == OP_PING:
                    self.writer.write(encode_frame(OP_PONG, payload))
                    continue
                if opcode == OP_PONG:
                    continue
                if opcode == OP_CLOSE:
                    code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 1000
                    self.close(code if code in (1000, 1001) else 1000)
                    return None
                if opcode == OP_CONT:
                    if kind is None:
                        raise ProtocolError("continuation without a message")
                elif opcode in (OP_TEXT, OP_BINARY):
                    if kind is not None:
                        raise ProtocolError("new message inside a fragmented one")
                    kind = opcode
                else:
                    raise ProtocolError(f"unknown opcode {opcode}")
                size += len(payload)
                if size > MAX_MESSAGE:
                    raise ProtocolError("message too big", 1009)
                parts.append(payload)
                if fin:
                    if kind == OP_TEXT:
                        raise ProtocolError("only binary messages are understood", 1003)
                    return b"".join(parts)
        except ProtocolError as error:
            self.close(error.code, str(error))
            raise
        except (asyncio.IncompleteReadError, ConnectionError):
            self.closed = True
            return None
