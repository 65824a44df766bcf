"""The web socket endpoint's framing, driven with hand-made client frames."""

import struct

import pytest
from fake_client import FakeClient, async_test

import vorn
from vorn import codec

MASK = b"\x0a\x0b\x0c\x0d"


def frame(opcode, payload, fin=True, masked=True, length=None):
    n = len(payload) if length is None else length
    first = (0x80 if fin else 0) | opcode
    bit = 0x80 if masked else 0
    if n < 126:
        head = bytes([first, bit | n])
    elif n < 1 << 16:
        head = bytes([first, bit | 126]) + struct.pack("!H", n)
    else:
        head = bytes([first, bit | 127]) + struct.pack("!Q", n)
    if not masked:
        return head + payload
    return head + MASK + bytes(b ^ MASK[i % 4] for i, b in enumerate(payload))


REGISTER = codec.packb([1, {"session_id": None, "page_name": "", "page": {"route": "/"}}])


@async_test
async def test_fragments_with_a_ping_between_make_one_message():
    server = await vorn.serve(lambda page: page.add(vorn.Text("hi")), port=0)
    client = await FakeClient.connect(server.port, web=True)
    client.writer.write(frame(0x2, REGISTER[:10], fin=False) + frame(0x9, b"are you there")
                        + frame(0x0, REGISTER[10:]))
    assert await client._read_ws() == (0xA, b"are you there")
    opcode, payload = await client._read_ws()
    assert opcode == 0x2 and codec.unpackb(payload)[0] == 1
    client.writer.write(frame(0x8, struct.pack("!H", 1000)))
    opcode, payload = await client._read_ws()
    assert opcode == 0x8 and payload[:2] == struct.pack("!H", 1000)
    client.close()
    await server.close()


@pytest.mark.parametrize("data, code", [
    (frame(0x2, REGISTER, masked=False), 1002),        # client frames must be masked
    (frame(0x1, b"text"), 1003),                       # only binary messages
    (frame(0x2, b"", length=1 << 40)[:10], 1009),      # announced size over the limit
    (frame(0x0, b"orphan"), 1002),                     # continuation without a start
])
@async_test
async def test_bad_frames_close_with_the_matching_code(data, code):
    server = await vorn.serve(lambda page: None, port=0)
    client = await FakeClient.connect(server.port, web=True)
    client.writer.write(data)
    opcode, payload = await client._read_ws()
    assert opcode == 0x8 and struct.unpack("!H", payload[:2])[0] == code
    client.close()
    await server.close()
