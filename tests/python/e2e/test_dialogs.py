"""Dialogs against the real client: an alert opened from Python dims the window with its
barrier and closes when Python closes it; a snack bar closes by itself; both report dismiss with
open written back; ask() gives None when the dialog goes away without a choice."""

import asyncio

from support import async_test, launch
from test_client import is_color, pixel_becomes

import vorn

BLUE_BARRIER = (0, 0, 255)


@async_test
async def test_dialogs_open_close_and_report(tmp_path):
    dismissed = []
    alert = vorn.AlertDialog(title="Hello", content=vorn.Text("From Python"), barrier_color="#ff0000ff",
                             actions=[vorn.TextButton("OK")], on_dismiss=lambda e: dismissed.append("alert"))
    snack = vorn.SnackBar("Saved", duration=300, on_dismiss=lambda e: dismissed.append("snack"))

    def main(page):
        page.enable_screenshots = True
        page.theme_mode = "light"
        page.add(vorn.Text("Page"))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        page.open(alert)
        # An opaque blue barrier covers the corner of the window.
        assert is_color(await pixel_becomes(page, 5, 200, BLUE_BARRIER), BLUE_BARRIER), running.log()
        page.close(alert)
        page.open(snack)
        for _ in range(50):
            if len(dismissed) == 2:
                break
            await asyncio.sleep(0.1)
        assert sorted(dismissed) == ["alert", "snack"], running.log()
        assert alert.open is False and snack.open is False
        assert snack["_dismissed"] is True
        # Opened again, the snack bar shows again (open clears the dismissal).
        snack.open = True
        assert snack["_dismissed"] is False

        # ask(): closed by Python without a choice, it gives None.
        asked = asyncio.ensure_future(vorn.ask(page, "Really?", actions=["No", "Yes"]))
        for _ in range(50):
            if any(isinstance(d, vorn.AlertDialog) and d.open and d is not alert for d in page.dialogs):
                break
            await asyncio.sleep(0.1)
        question = next(d for d in page.dialogs if isinstance(d, vorn.AlertDialog) and d is not alert)
        page.close(question)
        assert await asyncio.wait_for(asked, 10) is None
        assert question not in page.dialogs
    finally:
        await running.stop()
