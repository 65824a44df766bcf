"""Expansion tiles, data tables and Markdown against the real client: the typed classes reach it
and draw, and a tile opened from the app shows its children."""

import asyncio

from support import async_test, launch
from test_client import is_color, pixel_becomes

import vorn

AMBER = (255, 193, 7)
TEAL = (0, 150, 136)
PINK = (233, 30, 99)


@async_test
async def test_expansion_table_and_markdown_draw(tmp_path):
    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.views[0].padding = 0
        page.views[0].spacing = 0
        page.add(
            vorn.ExpansionTile("More", controls=[vorn.Container(bgcolor="amber", height=40)]),
            vorn.DataTable(columns=[vorn.DataColumn("Fruit"), vorn.DataColumn("Qty", numeric=True)],
                           rows=[vorn.DataRow([vorn.DataCell("pears"), vorn.DataCell("7")])],
                           heading_row_color="teal", width=400),
            vorn.Markdown("> quoted\n\n| a | b |\n|---|---|\n| 1 | 2 |", extension_set="gitHubFlavored",
                          md_style_sheet={"blockquote_decoration": {"bgcolor": "pink"}}),
        )

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        tile = page.controls[0]
        # The closed tile (48 high in the desktop density) over the table's 56-high heading.
        assert is_color(await pixel_becomes(page, 10, 48 + 10, TEAL), TEAL), running.log()
        # The quote's decoration below the table's one row.
        assert is_color(await pixel_becomes(page, 10, 48 + 56 + 48 + 10, PINK), PINK), running.log()
        tile.expanded = True
        page.update()
        # Opened from the app: the children show under the title, the table moves down.
        assert is_color(await pixel_becomes(page, 10, 48 + 10, AMBER), AMBER), running.log()
        assert is_color(await pixel_becomes(page, 10, 48 + 40 + 10, TEAL), TEAL), running.log()
    finally:
        await running.stop()
