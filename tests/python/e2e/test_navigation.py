"""A view's frame against the real client: the app bar and navigation bar draw in their colors,
a drawer opens and closes from Python (its dismiss reaches the handler), and a drawer the view
lacks is an error."""

import asyncio

import pytest
from support import async_test, launch
from test_client import is_color, pixel_becomes

import vorn

AMBER = (255, 193, 7)
TEAL = (0, 150, 136)
PURPLE = (156, 39, 176)


@async_test
async def test_frame_bars_and_drawer(tmp_path):
    dismissed = asyncio.Event()

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        view = page.views[0]
        view.appbar = vorn.AppBar("Inbox", bgcolor="amber")
        view.navigation_bar = vorn.NavigationBar(
            [vorn.NavigationBarDestination(icon=vorn.Icons.HOME, label="Home"),
             vorn.NavigationBarDestination(icon=vorn.Icons.SEARCH, label="Search")],
            bgcolor="teal")
        view.drawer = vorn.NavigationDrawer(
            [vorn.NavigationDrawerDestination(icon=vorn.Icons.INBOX, label="Inbox")],
            bgcolor="purple", on_dismiss=lambda e: dismissed.set())
        page.add(vorn.Text("Body"))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        view = page.views[0]
        height = int(page.height)
        assert is_color(await pixel_becomes(page, 300, 20, AMBER), AMBER), running.log()
        assert is_color(await pixel_becomes(page, 300, height - 4, TEAL), TEAL), running.log()

        await view.show_drawer()
        assert is_color(await pixel_becomes(page, 100, 300, PURPLE), PURPLE), running.log()
        await view.close_drawer()
        await asyncio.wait_for(dismissed.wait(), 10)
        assert is_color(await pixel_becomes(page, 100, 20, AMBER), AMBER), running.log()

        with pytest.raises(vorn.InvokeError, match="View has no end_drawer"):
            await view.show_end_drawer()
    finally:
        await running.stop()
