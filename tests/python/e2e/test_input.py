"""Text input in the real client run with --debug: methods reach the fields and their events come
back, the search view's close writes the capitalized text back to Python, and a password set from
Python never appears in the client's log."""

import asyncio

from support import async_test, launch

import vorn


@async_test
async def test_text_input_round_trip(tmp_path):
    focused = asyncio.Event()

    def main(page):
        page.add(
            vorn.TextField(label="User", on_focus=lambda e: focused.set()),
            vorn.TextField(label="Password", password=True, value="first-secret-9f2"),
            vorn.SearchBar(bar_hint_text="Search", capitalization="sentences",
                           controls=[vorn.Text("suggestion")]),
            vorn.AutoComplete(suggestions=[vorn.AutoCompleteSuggestion("pear", "Pear")]),
        )

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        page = session.page
        user, password, bar, complete = page.controls

        await user.focus()
        await asyncio.wait_for(focused.wait(), 10)
        try:
            await user.invoke("explode", timeout=10)
            raise AssertionError("an unknown method succeeded")
        except vorn.InvokeError as e:
            assert str(e) == "Unknown TextField method: explode"

        # A new password from Python goes to the client, which logs the patch masked.
        password.value = "second-secret-7c1"
        complete.value = "Pe"
        page.update()

        await bar.open_view()
        await bar.close_view("hello there. bye")
        for _ in range(50):
            if bar.value == "Hello there. Bye":
                break
            await asyncio.sleep(0.1)
        assert bar.value == "Hello there. Bye", running.log()

        await asyncio.sleep(0.3)
        log = running.log()
        assert "Received message" in log and "_send: updateControl" in log, log[-2000:]
        assert "********" in log
        for secret in ("first-secret-9f2", "second-secret-7c1"):
            assert secret not in log
    finally:
        await running.stop()
