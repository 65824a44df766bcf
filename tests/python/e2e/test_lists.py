"""Lists against the real client: a long virtual list scrolled by scroll_to, with its scroll events
and the pixels that show the end of the list; a reorderable list moved by real keys."""

import asyncio
import os
import shutil
import subprocess

import pytest
from support import async_test, launch
from test_client import is_color, pixel_becomes

import vorn
from vorn.testing.display import virtual_display

RED = (244, 67, 54)
GREEN = (76, 175, 80)
BLUE = (33, 150, 243)


@async_test
async def test_a_long_list_scrolls_to_its_end_and_reports_it(tmp_path):
    ended = asyncio.Event()
    events = []

    def main(page):
        page.enable_screenshots = True

        def scrolled(e: vorn.ScrollEvent):
            events.append(e)
            if e.event_type == "end":
                ended.set()

        rows = [vorn.Container(bgcolor="red" if i < 9_990 else "blue") for i in range(10_000)]
        page.add(vorn.ListView(rows, item_extent=50, expand=True, on_scroll=scrolled, scroll_interval=0))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        listing = page.controls[0]
        assert is_color(await pixel_becomes(page, 110, 110, RED), RED), running.log()

        await listing.scroll_to(offset=-1)
        await asyncio.wait_for(ended.wait(), 15)
        assert isinstance(events[0], vorn.ScrollEvent)
        assert [e.event_type for e in events][0] == "start"
        end = events[-1]
        assert end.event_type == "end"
        assert end.pixels == end.max_scroll_extent == 10_000 * 50 - end.viewport_dimension
        assert any(e.event_type == "update" and e.scroll_delta > 0 for e in events)
        # The last ten rows are blue and fill the bottom of the view.
        assert is_color(await pixel_becomes(page, 110, int(page.height) - 30, BLUE), BLUE), running.log()
    finally:
        await running.stop()


@async_test
async def test_ctrl_arrows_reorder_and_the_python_list_follows(tmp_path):
    """Real keys (xdotool on an X display): Tab focuses the first item's handle, Ctrl+Down moves
    the item; the handler's move() keeps the Python list in the order the client shows."""
    if not shutil.which("xdotool"):
        pytest.skip("xdotool is not installed")
    reordered = asyncio.Queue()
    colors = ["red", "green", "blue"]

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"

        def moved(e: vorn.ReorderEvent):
            listing.move(e.old_index, e.new_index)
            page.update()
            reordered.put_nowait((e.old_index, e.new_index))

        listing = vorn.ReorderableListView(
            [vorn.Container(bgcolor=c, height=50, data=c) for c in colors], item_extent=60, expand=True,
            on_reorder=moved)
        page.add(listing)

    with virtual_display() as display:
        if display.get("QT_QPA_PLATFORM") == "offscreen":
            pytest.skip("no X server for real keys")
        env = {"QT_QPA_PLATFORM": "xcb", **display}
        running = await launch(main, tmp_path, env=env)
        keys = {**os.environ, **env}

        def xdotool(*args):
            return subprocess.run(["xdotool", *args], env=keys, check=True, capture_output=True, text=True).stdout

        try:
            session = await running.session()
            page = session.page
            listing = page.controls[0]
            assert is_color(await pixel_becomes(page, 110, 40, RED), RED), running.log()
            window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(running.process.pid)).split()[0]
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "--window", window, "Tab")
            xdotool("key", "--window", window, "ctrl+Down")
            assert await asyncio.wait_for(reordered.get(), 10) == (0, 1)
            assert [c.data for c in listing.controls] == ["green", "red", "blue"]
            # The client shows the order the Python side now holds: red in the second row.
            assert is_color(await pixel_becomes(page, 110, 40, GREEN), GREEN), running.log()
            assert is_color(await pixel_becomes(page, 110, 100, RED), RED), running.log()
        finally:
            await running.stop()
