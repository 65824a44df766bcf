"""Tiles, tabs and menus against the real client: they draw, and what the client sends back (a
focus, a tab change) reaches the handlers with the choice written into the control."""

import asyncio
import datetime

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


@async_test
async def test_pickers_dropdowns_and_menu_bar(tmp_path):
    events = asyncio.Queue()

    def report(name):
        return lambda e: events.put_nowait(name)

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.add(
            vorn.CupertinoTimerPicker(90, bgcolor="amber", height=120),
            vorn.MenuBar([vorn.SubmenuButton("File", controls=[vorn.MenuItemButton("Save", shortcut="Ctrl+S")]),
                          vorn.MenuItemButton("Help", on_click=lambda e: None, on_focus=report("item focus"))]),
            vorn.Dropdown([vorn.DropdownOption("a", text="Apple")], editable=True, on_focus=report("dropdown focus")),
            vorn.DropdownM2([vorn.DropdownOption("a")], value="a"),
            vorn.CupertinoSlidingSegmentedButton([vorn.Text("One"), vorn.Text("Two")]),
            vorn.CupertinoDatePicker(datetime.datetime(2026, 1, 31, 9, 30), date_picker_mode="date", height=120),
        )

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        timer, bar, dropdown, m2 = page.controls[:4]
        # The wheels draw over their background (an error view would not).
        assert is_color(await pixel_becomes(page, 20, 20, AMBER), AMBER), running.log()
        await dropdown.focus()
        assert await asyncio.wait_for(events.get(), 10) == "dropdown focus"
        # A new focus token moves the keyboard focus to the menu item.
        bar.controls[1].focus = "first"
        page.update()
        assert await asyncio.wait_for(events.get(), 10) == "item focus"
        try:
            await m2.invoke("spin", timeout=10)
            raise AssertionError("an unknown method succeeded")
        except vorn.InvokeError as e:
            assert str(e) == "Unknown DropdownM2 method: spin"
    finally:
        await running.stop()
