"""Gestures and drawing from Python in the real client: a canvas drawn from vorn.canvas shapes and
redrawn when a shape changes, its capture fetched as PNG and kept after the shapes are gone, a
Screenshot of a box, and the viewer's zoom limits reached through its methods."""

import asyncio

from support import async_test, decode_png, launch

import vorn
from vorn import canvas as cv


def px(rows, x, y):
    """A pixel of the canvas: it sits inside the view's default padding of 10."""
    return rows[10 + y][10 + x]


def near(a, b, tolerance=40):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


async def until(check, tries=30):
    for _ in range(tries):
        await asyncio.sleep(0.15)
        if await check():
            return True
    return False


@async_test
async def test_canvas_screenshot_and_viewer(tmp_path):
    sizes = []
    circle = cv.Circle(60, 60, 30, paint=cv.Paint(color="#ff0000"))
    board = vorn.Canvas(shapes=[cv.Rect(0, 0, 200, 120, paint=cv.Paint(color="#ffffff")), circle,
                                cv.Line(0, 110, 200, 110, paint=cv.Paint(color="#0000ff", stroke_width=6))],
                        width=200, height=120, on_resize=lambda e: sizes.append((e.width, e.height)))
    shot = vorn.Screenshot(vorn.Container(width=30, height=20, bgcolor="#00ff00"))
    viewer = vorn.InteractiveViewer(vorn.Container(width=100, height=100, bgcolor="#eeeeee"),
                                    width=100, height=100, max_scale=2.5)

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.add(board, shot, viewer)

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        rows = None

        async def circle_shows(color):
            nonlocal rows
            _, _, rows = decode_png(await page.take_screenshot(pixel_ratio=1.0))
            return near(px(rows, 60, 60), color)

        assert await until(lambda: circle_shows((255, 0, 0))), (rows and px(rows, 60, 60), running.log())
        assert near(px(rows, 150, 110), (0, 0, 255)), px(rows, 150, 110)
        assert sizes and sizes[0] == (200, 120)

        # A changed shape repaints.
        circle.paint = cv.Paint(color="#00ff00")
        page.update()
        assert await until(lambda: circle_shows((0, 255, 0))), px(rows, 60, 60)

        # The capture keeps the drawing once the shapes are gone.
        assert await board.get_capture() is None
        await board.capture(pixel_ratio=1.0)
        png = await board.get_capture()
        width, height, captured = decode_png(png)
        assert (width, height) == (200, 120) and near(captured[60][60], (0, 255, 0))
        board.shapes.clear()
        page.update()
        await asyncio.sleep(0.5)
        assert await circle_shows((0, 255, 0))
        await board.clear_capture()
        assert await until(lambda: circle_shows(px(rows, 300, 60)))  # the page's background again

        width, height, pixels = decode_png(await shot.capture(pixel_ratio=2))
        assert (width, height) == (60, 40) and near(pixels[20][30], (0, 255, 0))

        await viewer.zoom(10)
        await viewer.save_state()
        await viewer.reset()
        await viewer.restore_state()
        try:
            await viewer.invoke("spin")
        except vorn.InvokeError as e:
            assert "Unknown InteractiveViewer method: spin" in str(e)
        else:
            raise AssertionError("an unknown method must fail")
    finally:
        await running.stop()
