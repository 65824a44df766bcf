"""The real client in developer mode against a backend of this library."""

import asyncio
import os
import subprocess
import sys
import time

import pytest
from support import ROOT, async_test, client_env, client_path, decode_png, launch

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "unit"))
from fake_client import FakeClient  # noqa: E402

import vorn


def is_color(pixel, rgb, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb))


async def pixel_becomes(page, x, y, rgb, tries=10):
    """Takes screenshots until the pixel at (x, y) has the color; gives the last pixel seen."""
    pixel = None
    for _ in range(tries):
        png = await page.take_screenshot(pixel_ratio=1.0)
        assert png, "take_screenshot gave nothing although screenshots are enabled"
        width, height, rows = decode_png(png)
        assert width > x and height > y, (width, height)
        pixel = rows[y][x]
        if is_color(pixel, rgb):
            return pixel
        await asyncio.sleep(0.2)
    return pixel


def box_page(color):
    def main(page):
        page.enable_screenshots = True
        page.add(vorn.Container(width=200, height=200, bgcolor=color, key="box"))
    return main


@pytest.mark.parametrize("channel", ["tcp", "web", "unix"])
@async_test
async def test_registration_carries_the_page_state(tmp_path, channel):
    running = await launch(box_page("red"), tmp_path, channel=channel)
    try:
        session = await running.session()
        page = session.page
        assert page.route == "/"
        assert page.platform == "linux"
        assert isinstance(page.width, float) and page.width > 0 and page.height > 0
        assert isinstance(page.window.props, dict) and "width" in page.window.props
        assert isinstance(page.media, dict) and "device_pixel_ratio" in page.media
    finally:
        await running.stop()


@async_test
async def test_first_page_and_a_patch_show_in_screenshots(tmp_path):
    running = await launch(box_page("red"), tmp_path)
    try:
        session = await running.session()
        page = session.page
        # the view's padding is 10, so the box covers (10, 10) to (210, 210)
        assert is_color(await pixel_becomes(page, 110, 110, (244, 67, 54)), (244, 67, 54)), running.log()
        box = page.controls[0]
        box.bgcolor = "blue"
        page.update()
        assert is_color(await pixel_becomes(page, 110, 110, (33, 150, 243)), (33, 150, 243)), running.log()
    finally:
        await running.stop()


@async_test
async def test_method_errors_come_back_as_exceptions(tmp_path):
    running = await launch(box_page("red"), tmp_path)
    try:
        session = await running.session()
        with pytest.raises(vorn.InvokeError, match="no_such_method"):
            await session.page.invoke("no_such_method", {}, timeout=10)
        # a call for an id the client does not have is answered with an error, not left hanging
        ghost = vorn.Text("never sent")
        session.tree._name(ghost, 9999)
        session.tree.controls[9999] = ghost
        with pytest.raises(vorn.InvokeError, match="inexistent control"):
            await session.invoke(ghost, "focus", None, timeout=10)
    finally:
        await running.stop()


@async_test
async def test_client_reconnects_to_a_restarted_backend(tmp_path):
    running = await launch(box_page("red"), tmp_path)
    try:
        first = await running.session()
        assert is_color(await pixel_becomes(first.page, 110, 110, (244, 67, 54)), (244, 67, 54))
        port = running.server.port
        await running.server.close()
        await asyncio.sleep(0.5)  # the client is retrying against a closed port now
        from support import RecordingServer
        running.server = await RecordingServer(box_page("green")).start(port=port)
        second = await running.session()
        assert second is not first
        assert is_color(await pixel_becomes(second.page, 110, 110, (76, 175, 80)), (76, 175, 80)), running.log()
    finally:
        await running.stop()


PACKAGED_APP = """
import os, sys
import vorn

with open(os.environ["E2E_OUT"], "w") as out:
    out.write(f"port {os.environ.get('VORN_SERVER_PORT')}\\n")


def main(page):
    with open(os.environ["E2E_OUT"], "a") as out:
        out.write(f"main {page.route}\\n")
    sys.exit(3)


"""


# Our library listens on the socket path the client hands over; a program written against the
# plain port ("VORN_SERVER_PORT") keeps working.
@pytest.mark.parametrize("serve", ["vorn.app(main)",
                                   "vorn.app(main, port=int(os.environ['VORN_SERVER_PORT']))"])
@async_test
async def test_packaged_app_runs_inside_the_client(tmp_path, serve):
    client = client_path()
    app = tmp_path / "hello"
    app.mkdir()
    (app / "main.py").write_text(PACKAGED_APP + serve + "\n")
    dist = tmp_path / "dist"
    env = dict(os.environ, PYTHONPATH=str(ROOT / "python"))
    packed = subprocess.run([sys.executable, "-m", "vorn", "pack", str(app), "-o", str(dist), "--client", client],
                            env=env, capture_output=True, text=True, timeout=60)
    assert packed.returncode == 0, packed.stderr
    out = tmp_path / "out.txt"
    home = tmp_path / "home"
    run_env = client_env(E2E_OUT=str(out), HOME=str(home), XDG_DATA_HOME=str(home / "data"),
                         XDG_CACHE_HOME=str(home / "cache"), XDG_CONFIG_HOME=str(home / "config"))
    run_env.pop("PYTHONPATH", None)  # the library must come from the archive
    log_path = tmp_path / "packaged.log"
    with open(log_path, "wb") as log:
        process = subprocess.Popen([str(dist / "hello"), "--debug"], env=run_env, stdout=log, stderr=subprocess.STDOUT)
    try:
        # The program says where it listens; register there too, in case the client's own page
        # session is slower (the first registration runs main, which ends the program).
        for _ in range(300):
            if out.exists() and out.read_text().startswith("port ") and out.read_text().endswith("\n"):
                break
            assert process.poll() is None, log_path.read_text(errors="replace")[-3000:]
            await asyncio.sleep(0.1)
        port = int(out.read_text().split()[1])
        try:
            fake = await FakeClient.connect(port)
            fake.send(1, {"session_id": None, "page_name": "", "page": {"route": "/"}})
        except OSError:
            pass  # the client's own session got there first
        code = await asyncio.wait_for(asyncio.to_thread(process.wait), 30)
    finally:
        if process.poll() is None:
            process.kill()
    assert code == 3, log_path.read_text(errors="replace")[-3000:]
    assert "main /" in out.read_text()
    # unpacked below the user's data folder, in a folder of this app's own
    assert (home / "data" / "hello" / "apps" / "hello" / ".hash").is_file()


BIG_PAGE_APP = """
import vorn


def main(page):
    page.add(vorn.Column([vorn.Text(f"line {i}") for i in range(3000)], scroll="auto"))


vorn.app(main)
"""


def test_packaged_start_marks_its_timeline(tmp_path):
    # A page too big for one step: its first screenful is drawn before the rest is built, and
    # "page_built" marks a later frame, the first with nothing left to build.
    app = tmp_path / "big"
    app.mkdir()
    (app / "main.py").write_text(BIG_PAGE_APP)
    dist = tmp_path / "dist"
    packed = subprocess.run([sys.executable, "-m", "vorn", "pack", str(app), "-o", str(dist), "--client",
                             client_path()], env=dict(os.environ, PYTHONPATH=str(ROOT / "python")),
                            capture_output=True, text=True, timeout=60)
    assert packed.returncode == 0, packed.stderr
    timeline = tmp_path / "timeline"
    home = tmp_path / "home"
    run_env = client_env(VORN_TIMELINE=str(timeline), HOME=str(home), XDG_DATA_HOME=str(home / "data"),
                         XDG_CACHE_HOME=str(home / "cache"), XDG_CONFIG_HOME=str(home / "config"))
    run_env.pop("PYTHONPATH", None)
    # The first start unpacks the archive; the second starts the program before the window.
    for _ in range(2):
        timeline.unlink(missing_ok=True)
        process = subprocess.Popen([str(dist / "big")], env=run_env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            marks = {}
            for _ in range(600):
                if timeline.exists():
                    marks = {name: float(at) for name, at in (line.split() for line in timeline.read_text().splitlines())}
                if "page_built" in marks or process.poll() is not None:
                    break
                time.sleep(0.05)
        finally:
            process.kill()
            process.wait()
        assert "page_built" in marks, marks
        # the client's moments and the program's, on one clock
        assert marks["main"] <= marks["python_initialized"] <= marks["program_started"] <= marks["registered"]
        assert marks["registered"] <= marks["page_sent"] <= marks["page_received"] <= marks["page_shown"]
        assert marks["main"] <= marks["first_frame"] <= marks["page_shown"] < marks["page_built"]


@async_test
async def test_window_resize_comes_back_as_values_and_an_event(tmp_path):
    resized = asyncio.Event()
    seen = []

    def main(page):
        def on_resize(e):
            seen.append(e.data)
            if abs(e.data.get("width", 0) - 520) < 1:
                resized.set()
        page.on_resize = on_resize
        page.add(vorn.Text("resize me"))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        await asyncio.sleep(0.3)  # the page binds its window service on its first build
        if "Unknown service: Window" in running.log():
            pytest.skip("this client has no window service yet")
        page = session.page
        page.window.width = 520.0
        page.window.height = 400.0
        page.update()
        await asyncio.wait_for(resized.wait(), 15)
        assert abs(page.width - 520) < 1  # written back by the client, not echoed
        assert session.tree.diff() == []
    except asyncio.TimeoutError:
        raise AssertionError(f"no resize event; events seen: {seen}\n{running.log()}")
    finally:
        await running.stop()


@async_test
async def test_a_route_change_reaches_its_handler_without_an_echo(tmp_path):
    changed = asyncio.Event()
    seen = []

    def main(page):
        def on_route_change(e):
            seen.append((e.name, e.data, page.route))
            changed.set()
        page.on_route_change = on_route_change
        page.add(vorn.Text("routes"))

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        await session.page.invoke("push_route", {"route": "/second"}, timeout=10)
        try:
            await asyncio.wait_for(changed.wait(), 15)
        except asyncio.TimeoutError:
            raise AssertionError(f"no route_change event\n{running.log()}")
        # the value arrives before the event, and is not sent back
        assert seen[0] == ("route_change", {"route": "/second"}, "/second")
        assert session.tree.diff() == []
    finally:
        await running.stop()


RELOADED_APP = """
import os
import vorn


def main(page):
    with open(os.environ["E2E_OUT"], "a") as out:
        out.write({text!r} + "\\n")
    page.add(vorn.Text({text!r}))


vorn.app(main)
"""


@async_test
async def test_reload_shows_the_edited_app_in_the_same_client(tmp_path):
    client = client_path()
    app = tmp_path / "app"
    app.mkdir()
    main = app / "main.py"
    main.write_text(RELOADED_APP.format(text="first"))
    out = tmp_path / "out.txt"
    env = client_env(E2E_OUT=str(out), PYTHONPATH=str(ROOT / "python"))
    log_path = tmp_path / "reload.log"
    with open(log_path, "wb") as log:
        process = subprocess.Popen([sys.executable, "-m", "vorn", "run", "--reload", str(main), "--client", client],
                                   env=env, stdout=log, stderr=subprocess.STDOUT)

    async def seen(lines):
        for _ in range(600):
            if out.exists() and out.read_text().split() == lines:
                return
            assert process.poll() is None, log_path.read_text(errors="replace")[-3000:]
            await asyncio.sleep(0.05)
        raise AssertionError(f"{out.read_text() if out.exists() else 'nothing'}\n"
                             f"{log_path.read_text(errors='replace')[-3000:]}")

    try:
        await seen(["first"])  # the client registered with the first program
        main.write_text(RELOADED_APP.format(text="second"))
        await seen(["first", "second"])  # ... and, still running, with the edited one
        assert process.poll() is None
    finally:
        process.terminate()
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            process.kill()
    assert "restarting the app" in log_path.read_text(errors="replace")
