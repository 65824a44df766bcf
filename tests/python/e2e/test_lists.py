"""Lists against the real client: a long virtual list scrolled by scroll_to, with its scroll events
and the pixels that show the end of the list."""

import asyncio

from support import async_test, launch
from test_client import is_color, pixel_becomes

import vorn

RED = (244, 67, 54)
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
