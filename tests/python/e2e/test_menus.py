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


BLUE = (33, 150, 243)


@async_test
async def test_tabs_move_and_report(tmp_path):
    changed = asyncio.Queue()

    def main(page):
        page.enable_screenshots = True
        page.add(vorn.Tabs(
            vorn.Column([
                vorn.TabBar([vorn.Tab("Red"), vorn.Tab("Green"), vorn.Tab("Blue")], scrollable=False),
                vorn.TabBarView([vorn.Container(bgcolor=c) for c in ("red", "green", "blue")], height=200),
            ], spacing=0),
            length=3, on_change=lambda e: changed.put_nowait(e.data)))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        tabs = page.controls[0]
        await tabs.move_to(-1)
        assert await asyncio.wait_for(changed.get(), 10) == 2
        assert tabs.selected_index == 2
        # The blue page fills the view below the 48-high bar.
        assert is_color(await pixel_becomes(page, 100, 10 + 48 + 100, BLUE), BLUE), running.log()
        try:
            await tabs.invoke("spin", timeout=10)
            raise AssertionError("an unknown method succeeded")
        except vorn.InvokeError as e:
            assert str(e) == "Unknown Tabs method: spin"
    finally:
        await running.stop()


@async_test
async def test_context_menu_without_items_dismisses(tmp_path):
    dismissed = asyncio.Queue()

    def main(page):
        page.enable_screenshots = True
        page.add(vorn.ContextMenu(vorn.Container(width=200, height=100, bgcolor="amber"),
                                  on_dismiss=lambda e: dismissed.put_nowait(e.data)))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        menu = session.page.controls[0]
        # Once the content shows, the menu can be placed ("open" before the first layout fails).
        assert is_color(await pixel_becomes(session.page, 20, 20, AMBER), AMBER), running.log()
        await menu.open()
        data = await asyncio.wait_for(dismissed.get(), 10)
        assert data["ic"] == 0 and data["id"] is None and data["b"] is None, data
        assert data["l"] == {"x": 100.0, "y": 50.0}, data
    finally:
        await running.stop()
