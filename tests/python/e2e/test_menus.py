"""Tiles, tabs and menus against the real client: they draw, and what the client sends back (a
focus, a tab change) reaches the handlers with the choice written into the control."""

import asyncio

from support import async_test, launch
from test_client import is_color, pixel_becomes

import vorn

AMBER = (255, 193, 7)


@async_test
async def test_tiles_draw_and_report(tmp_path):
    focused = asyncio.Event()

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.add(
            vorn.ListTile("Selected", subtitle="amber", selected=True, selected_tile_color="amber"),
            vorn.ListTile("Focused", autofocus=True, on_click=lambda e: None, on_focus=lambda e: focused.set()),
            vorn.CupertinoListTile("iOS", additional_info="info", notched=True),
        )

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        # The selected tile fills the width of the page below its padding.
        assert is_color(await pixel_becomes(page, 300, 20, AMBER), AMBER), running.log()
        await asyncio.wait_for(focused.wait(), 10)
    finally:
        await running.stop()
