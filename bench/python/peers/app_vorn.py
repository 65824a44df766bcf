"""The comparison's app with Vorn's Python side (packaged, or run with `vorn run`)."""

import asyncio
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorn  # noqa: E402
from common import (BURST, BUTTON_H, BUTTON_W, BUTTON_X, BUTTON_Y, BUTTONS, FONT_PX, HEIGHT,  # noqa: E402
                    LABEL_X, LABEL_Y, SCENARIO, TICK_MS, TICKS, WIDTH, Stamps, first_text)


def main(page):
    stamps = Stamps()
    page.padding = 0
    page.spacing = 0
    page.window.width, page.window.height = WIDTH, HEIGHT
    page.window.left, page.window.top = 0, 0
    label = vorn.Text(first_text(), size=FONT_PX, font_family="DejaVu Sans")

    async def go(_):
        if SCENARIO == "ticks":
            for i in range(TICKS):
                stamps.stamp()
                label.value = f"tick {i}"
                page.update()
                await asyncio.sleep(TICK_MS / 1000)
        elif SCENARIO == "burst":
            stamps.stamp()
            for i in range(BURST - 1):
                label.value = f"n {i}"
                page.update()
            label.value = "done"
            page.update()
        else:
            stamps.clicks += 1
            stamps.stamp()
            label.value = f"clicked {stamps.clicks}"
            page.update()

    stack = [vorn.Container(label, left=LABEL_X, top=LABEL_Y),
             vorn.Container(vorn.Button("Go", on_click=go, width=BUTTON_W, height=BUTTON_H),
                            left=BUTTON_X, top=BUTTON_Y)]
    if SCENARIO == "spin":
        stack.append(vorn.Container(vorn.ProgressRing(width=40, height=40), left=300, top=10))
    if SCENARIO == "buttons":
        column = vorn.Column([vorn.Button(f"Button {i}") for i in range(BUTTONS)], scroll="auto", spacing=4)
        stack.append(vorn.Container(column, left=0, top=BUTTON_Y + BUTTON_H + 10, width=WIDTH,
                                    height=HEIGHT - BUTTON_Y - BUTTON_H - 10))
    page.add(vorn.Stack(stack, width=WIDTH, height=HEIGHT))


if __name__ == "__main__":
    vorn.app(main)
