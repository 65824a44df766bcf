"""Buttons and toggles in the real client: they draw, a method call reaches the view and its event
comes back, and values set from Python show."""

import asyncio

from support import async_test, decode_png, launch

import vorn


def rgb(color):
    return tuple(int(color[i:i + 2], 16) for i in (1, 3, 5))


async def pixel(page, x, y):
    width, height, rows = decode_png(await page.take_screenshot(pixel_ratio=1.0))
    return rows[y][x]


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


@async_test
async def test_buttons_and_toggles_round_trip(tmp_path):
    focused = asyncio.Event()
    seen = []

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.add(
            vorn.FilledIconButton("add", key="b", on_focus=lambda e: (seen.append(e.name), focused.set())),
            vorn.Checkbox("Agree", value=False),
            vorn.Switch(value=True),
            vorn.SegmentedButton([vorn.Segment("a", label="A"), vorn.Segment("b", label="B")], selected=["a"]),
        )

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        button, box, switch, segmented = page.controls
        # The filled icon button at the view's corner (padding 10) is a 40-pixel primary disc.
        await asyncio.sleep(0.3)
        primary = await pixel(page, 16, 30)
        assert not near(primary, (255, 255, 255)), (primary, running.log())

        await button.focus()
        await asyncio.wait_for(focused.wait(), 10)
        assert seen == ["focus"]
        try:
            await button.invoke("blink", timeout=10)
            raise AssertionError("an unknown method succeeded")
        except vorn.InvokeError as e:
            assert str(e) == "Unknown IconButton method: blink"

        # A value set from Python shows: the check box fills with the primary color.
        box.value = True
        page.update()
        filled = None
        for _ in range(20):
            await asyncio.sleep(0.15)
            filled = await pixel(page, 10 + 13, 60 + 13)
            if near(filled, primary):
                break
        assert near(filled, primary), (filled, primary, running.log())
        assert box.value is True and switch.value is True and segmented.selected == ["a"]
    finally:
        await running.stop()
