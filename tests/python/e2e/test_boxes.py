"""Decorated boxes from Python in the real client: a gradient, a border and rounded corners drawn
by the box painter, and a new decoration from Python redrawn."""

import asyncio

from support import async_test, decode_png, launch

import vorn


def near(a, b, tolerance=24):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def px(rows, x, y):
    """A pixel of the box: it sits inside the view's default padding of 10."""
    return rows[10 + y][10 + x]


@async_test
async def test_decorated_container_draws_and_redraws(tmp_path):
    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.add(vorn.Container(
            width=200, height=100, border_radius=30,
            gradient=vorn.LinearGradient(colors=["#ff0000", "#0000ff"]),
            border=vorn.Border.all(4, "#00ff00")))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        box = page.controls[0]
        rows = None
        for _ in range(20):
            await asyncio.sleep(0.15)
            _, _, rows = decode_png(await page.take_screenshot(pixel_ratio=1.0))
            if near(px(rows, 100, 50), (128, 0, 128), 60):
                break
        left, middle, right = px(rows, 12, 50), px(rows, 100, 50), px(rows, 188, 50)
        assert left[0] > 200 and left[2] < 60, (left, running.log())     # red end of the gradient
        assert right[2] > 200 and right[0] < 60, right                    # blue end
        assert near(px(rows, 1, 50), (0, 255, 0)), px(rows, 1, 50)       # the left border
        assert near(px(rows, 100, 2), (0, 255, 0)), px(rows, 100, 2)     # the top border
        background = rows[400][400]
        assert near(px(rows, 1, 1), background), (px(rows, 1, 1), background)  # outside the rounded corner
        assert middle != left and middle != right

        # A new gradient from Python reaches the painter: the left end turns yellow.
        box.gradient = vorn.LinearGradient(colors=["#ffff00", "#0000ff"])
        page.update()
        for _ in range(20):
            await asyncio.sleep(0.15)
            _, _, rows = decode_png(await page.take_screenshot(pixel_ratio=1.0))
            if near(px(rows, 12, 50), (255, 255, 0), 60):
                break
        assert near(px(rows, 12, 50), (255, 255, 0), 60), px(rows, 12, 50)
    finally:
        await running.stop()
