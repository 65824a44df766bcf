"""The real client against a buggy or hostile backend: whatever arrives, the client stays up, the
tree stays intact, and what was valid still takes effect."""

import asyncio

import pytest
from support import async_test, launch
from test_client import box_page, is_color, pixel_becomes

import vorn
from vorn import codec

BLUE = (33, 150, 243)


def patch(control_id, *ops):
    """A raw patch message for one control: operations on the control itself."""
    return codec.packb([2, {"id": control_id, "patch": [[0], *ops]}])


def box_id(session):
    return session.tree.known_id(session.page.controls[0])


def blue_box(session):
    return patch(box_id(session), [0, 0, "bgcolor", "blue"])


async def box_turns_blue(running, session):
    pixel = await pixel_becomes(session.page, 110, 110, BLUE)
    assert is_color(pixel, BLUE), running.log()


async def page_still_answers(running, session):
    assert await session.page.take_screenshot(pixel_ratio=1.0), running.log()


async def connection_reset_and_said_why(running, session):
    await running.session(2)  # the client reconnected
    assert "at most 268435456 bytes" in running.log()
    await page_still_answers(running, await running.session(2))


# name: (raw bytes sent after the registration, built from the session; what must hold then)
CASES = {
    # A bad extension payload dropped every valid message of its chunk.
    "bad extension payload": (
        lambda s: codec.packb([2, {"id": 1, "patch": [[0], [0, 0, "x", None]]}])[:-1] + b"\xd6\x01zzzz" + blue_box(s),
        box_turns_blue),
    # A truncated message swallowed the next one.
    "truncated message": (lambda s: b"\x92\x02\x82\xa2id\x05" + blue_box(s) + blue_box(s), box_turns_blue),
    "malformed bytes": (lambda s: b"\xc1\xc1\x91" + blue_box(s), box_turns_blue),
    # A control under the page's id took it over: page patches and calls went to it.
    "control claiming id 1": (
        lambda s: patch(box_id(s), [0, 0, "content", {"_c": "Text", "_i": 1, "value": "mine"}]) + blue_box(s),
        lambda running, s: asyncio.gather(box_turns_blue(running, s), page_still_answers(running, s))),
    # A text claiming 4 GiB was buffered as it came; a map claiming 2^32 entries wedged.
    "text claiming 4 GiB": (lambda s: b"\x92\x02\x81\xa2id\xdb\xff\xff\xff\xff" + b"x" * 65536,
                            connection_reset_and_said_why),
    "map claiming 2^32 entries": (lambda s: b"\x92\x02\xdf\xff\xff\xff\xff", connection_reset_and_said_why),
    # Undefined behaviour: durations beyond what the toolkit's integers hold.
    "animation of 2^63-1 ms": (  # the box takes that long to change: only the client is checked
        lambda s: patch(box_id(s), [0, 0, "animate", 2 ** 63 - 1], [0, 0, "width", 150]) + blue_box(s),
        page_still_answers),
    "durations beyond 64 bits": (
        lambda s: patch(box_id(s), [0, 0, "tooltip", {"message": "hi", "show_duration": 1e300,
                                                      "wait_duration": {"days": 2 ** 62, "hours": 2 ** 62}}])
        + blue_box(s),
        box_turns_blue),
    # A burst of add patches was absorbed at under 200 a second while the window stopped answering.
    "10,000 add patches in a burst": (
        lambda s: patch(box_id(s), [0, 0, "content", {"_c": "Column", "_i": 900000, "controls": []}])
        + b"".join(codec.packb([2, {"id": 900000, "patch": [[0, {"controls": [1]}],
                                                            [1, 1, i, {"_c": "Text", "_i": 900001 + i, "value": "x"}]]}])
                   for i in range(10000))
        + blue_box(s),
        box_turns_blue),
    # A page of 100,000 shown controls froze the window for most of a minute.
    "100,000 controls shown at once": (
        lambda s: patch(box_id(s), [0, 0, "content", {"_c": "Column", "_i": 900000, "controls": [
            {"_c": "Text", "_i": 900001 + i, "value": "x"} for i in range(100000)]}]),
        page_still_answers),
}


@pytest.mark.parametrize("name", list(CASES))
@async_test
async def test_hostile_backend(tmp_path, name):
    make, holds = CASES[name]
    running = await launch(box_page("red"), tmp_path)
    try:
        session = await running.session()
        await page_still_answers(running, session)
        session._send(make(session))
        await holds(running, session)
        assert running.process.poll() is None, running.log()
    finally:
        await running.stop()


@async_test
async def test_screenshot_pixel_count_is_bounded(tmp_path):
    running = await launch(box_page("red"), tmp_path)
    try:
        session = await running.session()
        with pytest.raises(vorn.InvokeError, match="out of range"):
            await session.page.take_screenshot(pixel_ratio=40)
        with pytest.raises(vorn.InvokeError, match="out of range"):
            await session.page.take_screenshot(pixel_ratio=1e300)
        await page_still_answers(running, session)
    finally:
        await running.stop()
