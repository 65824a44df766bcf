"""A list of 100,000 rows built from Python: the list shows only the rows in view, so it opens and
scrolls like a short one. Prints how long building and sending the rows took; the title shows it
too. The buttons move with scroll_to; on_scroll reports the offset at most every 100 ms."""

import time

import vorn

ROWS = 100_000


def main(page: vorn.Page):
    page.title = "100,000 rows"
    offset = vorn.Text("offset 0")

    def scrolled(e: vorn.ScrollEvent):
        if e.event_type == "end":
            offset.value = f"offset {e.pixels:.0f} of {e.max_scroll_extent:.0f}"
            offset.update()

    started = time.perf_counter()
    rows = [vorn.Text(f"Row {i:,}") for i in range(ROWS)]
    built = time.perf_counter()
    listing = vorn.ListView(rows, expand=True, spacing=4, divider_thickness=1, scroll="auto",
                            on_scroll=scrolled, scroll_interval=100)

    async def jump(e: vorn.Event):
        await listing.scroll_to(offset=e.control.data, duration=400)

    async def page_down(e: vorn.Event):
        await listing.scroll_to(delta=10_000)

    page.add(
        vorn.Row([
            vorn.FilledButton("Top", on_click=jump, data=0),
            vorn.FilledButton("Bottom", on_click=jump, data=-1),
            vorn.OutlinedButton("Down 10,000 pixels", on_click=page_down),
            offset,
        ]),
        listing,
    )
    sent = time.perf_counter()
    report = (f"{ROWS:,} rows: built in {1000 * (built - started):.0f} ms, "
              f"sent in {1000 * (sent - built):.0f} ms")
    print(report, flush=True)
    page.title = report


if __name__ == "__main__":
    vorn.app(main)
