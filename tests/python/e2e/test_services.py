"""The desktop services against the real client: the clipboard, preferences across restarts and
kills, storage folders, the file picker with uploads, battery and wake lock over D-Bus (fake
daemons on a private bus), and every service's answer to a method it does not know."""

import asyncio
import contextlib
import http.server
import json
import os
import shutil
import signal
import subprocess
import threading
import time
from pathlib import Path

import pytest

import vorn
from vorn.testing import start_app

FAKE_DESKTOP = os.environ.get("VORN_FAKE_DESKTOP", "")


def service(app, cls, **props):
    """Adds a service of that class to the page (on the app's loop) and gives it."""
    def add():
        s = cls(**props)
        app.page.services.append(s)
        app.page.update()
        return s
    return app.call(add)


def wait_for(condition, timeout=20, what="the condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


@contextlib.contextmanager
def running(main, folder, env=None):
    app = start_app(main, folder, env=env)
    try:
        yield app
    finally:
        app.close()


@contextlib.contextmanager
def private_desktop(tmp_path, *args):
    """A private bus (as both session and system bus) with the fake desktop daemons on it."""
    if not FAKE_DESKTOP:
        pytest.skip("no fake desktop given (set VORN_FAKE_DESKTOP)")
    if shutil.which("dbus-daemon") is None:
        pytest.fail("dbus-daemon is missing (make deps)")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    env = {"DBUS_SESSION_BUS_ADDRESS": address, "DBUS_SYSTEM_BUS_ADDRESS": address}
    log = tmp_path / "desktop.log"
    fake = subprocess.Popen([FAKE_DESKTOP, "--log", str(log), *args], env={**os.environ, **env},
                            stdout=subprocess.PIPE, text=True)
    try:
        assert fake.stdout.readline().strip() == "ready"
        yield env, log
    finally:
        for process in (fake, bus):
            process.terminate()
            process.wait(10)


def test_clipboard_round_trip(tmp_path, vorn_display):
    with running(lambda page: None, tmp_path, env=vorn_display) as app:
        clipboard = app.call(lambda: app.page.clipboard)
        for text in ("plain", "héllo ✓ 你好\nsecond line"):
            app.run(clipboard.set(text))
            assert app.run(clipboard.get()) == text


def preferences_file(folder: Path) -> Path:
    found = list((folder / "config").rglob("shared_preferences.json"))
    assert len(found) == 1, found
    return found[0]


def test_preferences_survive_a_restart(tmp_path):
    with running(lambda page: None, tmp_path) as app:
        prefs = service(app, vorn.SharedPreferences)
        for key, value in {"user.name": "Ada", "user.theme": "dark", "window.width": "800"}.items():
            assert app.run(prefs.set(key, value)) is True
        with pytest.raises(vorn.InvokeError, match="texts"):
            app.run(prefs.invoke("set", {"key": "n", "value": 5}))
        with pytest.raises(vorn.InvokeError, match="key_prefix"):
            app.run(prefs.invoke("get_keys", {}))
    assert json.loads(preferences_file(tmp_path).read_text())["user.name"] == "Ada"

    with running(lambda page: None, tmp_path) as app:
        prefs = service(app, vorn.SharedPreferences)
        assert app.run(prefs.get("user.name")) == "Ada"
        assert app.run(prefs.get("missing")) is None
        assert sorted(app.run(prefs.get_keys("user."))) == ["user.name", "user.theme"]
        assert sorted(app.run(prefs.get_keys(""))) == ["user.name", "user.theme", "window.width"]
        assert app.run(prefs.contains_key("window.width")) is True
        assert app.run(prefs.remove("window.width")) is True
        assert app.run(prefs.contains_key("window.width")) is False
        assert app.run(prefs.clear()) is True
        assert app.run(prefs.get_keys("")) == []


def writing_into(pid: int, folder: Path, final: Path) -> bool:
    """Whether the process holds a file in the folder other than the final one open (the
    temporary file of an atomic write, named or unnamed)."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith(f"{folder}/") and target != str(final):
            return True
    return False


def test_a_write_killed_midway_leaves_the_old_value_readable(tmp_path):
    """The client is killed while it writes a large value; the old value must survive intact."""
    big = "x" * 20_000_000
    killed_midway = False
    for attempt in range(3):
        with running(lambda page: None, tmp_path) as app:
            prefs = service(app, vorn.SharedPreferences)
            assert app.run(prefs.set("k", "old")) is True
            folder = preferences_file(tmp_path).parent
            pending = asyncio.run_coroutine_threadsafe(prefs._call("set", {"key": "k", "value": big}, timeout=120),
                                                       app._loop)
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and not pending.done():
                if writing_into(app._process.pid, folder, preferences_file(tmp_path)):
                    os.kill(app._process.pid, signal.SIGKILL)
                    app._process.wait(10)
                    killed_midway = True
                    break
        with running(lambda page: None, tmp_path) as app:
            prefs = service(app, vorn.SharedPreferences)
            value = app.run(prefs.get("k"))
            assert value in ("old", big)
            json.loads(preferences_file(tmp_path).read_text())
            if killed_midway:
                assert value == "old"
                break
    assert killed_midway, "the write always finished before the kill"


def test_storage_paths_under_a_private_home(tmp_path):
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    (home / ".config" / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
    (home / "Fetched").mkdir()
    temp = tmp_path / "temp"
    temp.mkdir()
    env = {"HOME": str(home), "TMPDIR": str(temp), "XDG_CACHE_HOME": "", "XDG_DATA_HOME": "",
           "XDG_CONFIG_HOME": ""}
    with running(lambda page: None, tmp_path / "app", env=env) as app:
        paths = service(app, vorn.StoragePaths)
        cache = app.run(paths.get_application_cache_directory())
        assert cache == str(home / ".cache" / "vorn")
        assert app.run(paths.get_application_support_directory()) == str(home / ".local" / "share" / "vorn")
        assert app.run(paths.get_application_documents_directory()) == str(home / "Documents")
        assert app.run(paths.get_downloads_directory()) == str(home / "Fetched")
        assert app.run(paths.get_temporary_directory()) == str(temp)
        assert app.run(paths.get_console_log_filename()) == cache + "/console.log"
        for method in ("get_external_cache_directories", "get_external_storage_directories",
                       "get_external_storage_directory", "get_library_directory"):
            assert app.run(paths.invoke(method)) is None


class UploadHandler(http.server.BaseHTTPRequestHandler):
    received = {}

    def do_PUT(self):
        length = int(self.headers["Content-Length"])
        body = bytearray()
        while len(body) < length:
            body += self.rfile.read(min(65536, length - len(body)))
        if self.path.startswith("/missing"):
            self.send_response(404)
            self.end_headers()
            self.wfile.write(b"no such bucket")
            return
        type(self).received[self.path] = bytes(body)
        self.send_response(201)
        self.end_headers()

    def log_message(self, *args):
        pass


def test_a_picked_file_uploads_with_progress(tmp_path):
    picked = tmp_path / "data.bin"
    content = os.urandom(3_000_000)
    picked.write_bytes(content)
    saved = tmp_path / "saved.txt"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), UploadHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    events = []
    with private_desktop(tmp_path, "--pick", str(picked), "--save", str(saved)) as (env, log), \
            running(lambda page: None, tmp_path / "app", env=env) as app:
        picker = service(app, vorn.FilePicker, on_upload=lambda e: events.append(e.data))
        files = app.run(picker.pick_files(allow_multiple=True, file_type="image", allowed_extensions=["bin"],
                                          dialog_title="Pick data"))
        assert files == [vorn.FilePickerFile(id=0, name="data.bin", path=str(picked), size=len(content))]
        request = [line for line in log.read_text().splitlines() if line.startswith("OpenFile")][-1]
        assert "Pick data" in request and "multiple=true" in request
        assert "filters=[(bin,[(0,*.bin),(0,*.BIN)])]" in request, request

        # A server error is reported with its code and body; the file stays for another try.
        app.run(picker.upload([vorn.FilePickerUploadFile(f"{base}/missing", "PUT", id=0)]))
        wait_for(lambda: any(e["error"] for e in events), what="the failed upload's event")
        assert events[-1] == {"file_name": "data.bin", "progress": None,
                              "error": "Upload endpoint returned code 404: no such bucket"}

        events.clear()
        app.run(picker.upload([vorn.FilePickerUploadFile(f"{base}/files/data.bin", "PUT", name="data.bin")]))
        wait_for(lambda: events and events[-1]["progress"] == 1.0, what="the completed upload")
        assert UploadHandler.received["/files/data.bin"] == content
        progress = [e["progress"] for e in events]
        assert progress[0] == 0.0 and all(e["error"] is None for e in events)
        assert progress == sorted(progress) and 1.0 not in progress[:-1]
        assert len(progress) >= 4, progress  # about every tenth of the file while it is written

        path = app.run(picker.save_file(file_name="saved.txt", src_bytes=b"hello"))
        assert path == str(saved) and saved.read_bytes() == b"hello"
        assert "current_name=saved.txt" in log.read_text()
    server.shutdown()


def test_battery_and_wakelock_over_dbus(tmp_path):
    states = []
    with private_desktop(tmp_path, "--battery", "73", "--state", "2") as (env, log), \
            running(lambda page: None, tmp_path / "app", env=env) as app:
        battery = service(app, vorn.Battery, on_state_change=lambda e: states.append(e.data["state"]))
        assert app.run(battery.get_battery_level()) == 73
        assert app.run(battery.get_battery_state()) == "discharging"
        assert app.run(battery.is_in_battery_save_mode()) is False
        wait_for(lambda: states == ["discharging"], what="the first state")
        subprocess.run(["dbus-send", "--session", "--dest=org.vorn.FakeDesktop", "--type=method_call",
                        "--print-reply", "/org/vorn/FakeDesktop", "org.vorn.FakeDesktop.SetBatteryState",
                        "uint32:1"], env={**os.environ, **env}, check=True, capture_output=True)
        wait_for(lambda: states == ["discharging", "charging"], what="the state change")

        wakelock = service(app, vorn.Wakelock)
        assert app.run(wakelock.is_enabled()) is False
        app.run(wakelock.enable())
        app.run(wakelock.enable())  # a second enable keeps the one inhibition
        assert app.run(wakelock.is_enabled()) is True
        app.run(wakelock.disable())
        assert app.run(wakelock.is_enabled()) is False
        wait_for(lambda: "UnInhibit 1" in log.read_text(), what="the released inhibition")
        calls = [line.split()[0] for line in log.read_text().splitlines()]
        assert calls.count("Inhibit") == 1 and calls.count("UnInhibit") == 1


def test_url_launcher_and_share_hand_over_to_the_desktop(tmp_path, vorn_display):
    """Addresses go to the desktop's opener (a stand-in xdg-open records them; the desktop
    platform is needed, offscreen has no opener); shares go to the portal's mail composer with the
    files as attachments."""
    tools = tmp_path / "bin"
    tools.mkdir()
    opened = tmp_path / "opened.txt"
    (tools / "xdg-open").write_text(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
    (tools / "xdg-mime").write_text('#!/bin/sh\n[ "$3" = "x-scheme-handler/zoommtg" ] && echo zoom.desktop\nexit 0\n')
    for tool in tools.iterdir():
        tool.chmod(0o755)
    shared = tmp_path / "report.csv"
    shared.write_text("a,b\n")
    with private_desktop(tmp_path) as (env, log), \
            running(lambda page: None, tmp_path / "app",
                    env={**vorn_display, **env, "PATH": f"{tools}:{os.environ['PATH']}",
                         "VORN_ALLOWED_URL_SCHEMES": "zoommtg"}) as app:
        launcher = service(app, vorn.UrlLauncher)
        app.run(launcher.launch_url({"url": "https://example.org/a?b=1", "target": "_blank"}))
        app.run(launcher.launch_url("https://example.org/web", mode="inAppWebView"))
        app.run(launcher.launch_url("mailto:someone@example.org", mode="EXTERNALAPPLICATION"))
        wait_for(lambda: opened.exists() and len(opened.read_text().splitlines()) == 3, what="three opened addresses")
        assert sorted(opened.read_text().splitlines()) == [
            "https://example.org/a?b=1", "https://example.org/web", "mailto:someone@example.org"]
        with pytest.raises(vorn.InvokeError, match="url"):
            app.run(launcher.invoke("launch_url", {"mode": "platformDefault"}))
        assert app.run(launcher.can_launch_url("zoommtg:join?id=1")) is True
        assert app.run(launcher.can_launch_url("nosuchscheme:x")) is False

        share = service(app, vorn.Share)
        result = app.run(share.share_text("Look at this", subject="News"))
        assert result.status == "success"
        result = app.run(share.share_files([vorn.ShareFile(path=str(shared)),
                                            vorn.ShareFile(data=b"in memory", mime_type="text/plain", name="n.txt")]))
        assert result.status == "success"
        text = log.read_text()
        assert "subject=News" in text and "body=Look at this" in text
        assert "attachment a,b" in text and "attachment in memory" in text


SERVICE_TYPES = ["Clipboard", "SharedPreferences", "StoragePaths", "UrlLauncher", "FilePicker", "HapticFeedback",
                 "BrowserContextMenu", "SemanticsService", "Battery", "Connectivity", "Accelerometer",
                 "UserAccelerometer", "Gyroscope", "Magnetometer", "Barometer", "ShakeDetector", "ScreenBrightness",
                 "Wakelock", "Share", "Tester"]


def test_every_service_names_a_method_it_does_not_know(tmp_path):
    env = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={tmp_path}/no-bus", "VORN_SYSFS_ROOT": str(tmp_path / "nosys")}
    with running(lambda page: None, tmp_path, env=env) as app:
        services = app.call(lambda: [app.page.service(getattr(vorn, t)) for t in SERVICE_TYPES])
        for type_name, s in zip(SERVICE_TYPES, services):
            with pytest.raises(vorn.InvokeError) as error:
                app.run(s.invoke("no_such_method", {}))
            assert str(error.value) == f"Unknown {type_name} method: no_such_method"
        by_type = dict(zip(SERVICE_TYPES, services))
        # The desktop's clear answers where a facility is missing.
        with pytest.raises(vorn.InvokeError, match="Cannot keep the screen on"):
            app.run(by_type["Wakelock"].enable())
        with pytest.raises(vorn.InvokeError, match="no backlight"):
            app.run(by_type["ScreenBrightness"].get_system_screen_brightness())
        with pytest.raises(vorn.InvokeError, match="Must not be null"):
            app.run(by_type["ScreenBrightness"].invoke("set_system_screen_brightness", {}))
        assert app.run(by_type["ScreenBrightness"].can_change_system_screen_brightness()) is False
        assert app.run(by_type["HapticFeedback"].vibrate()) is None
        features = app.run(by_type["SemanticsService"].get_accessibility_features())
        assert list(features) == ["accessible_navigation", "bold_text", "disable_animations", "high_contrast",
                                  "invert_colors", "reduce_motion", "on_off_switch_labels", "supports_announcements"]
        with pytest.raises(vorn.InvokeError, match="rtl"):
            app.run(by_type["SemanticsService"].invoke("announce_message", {"message": "hi"}))
        with pytest.raises(vorn.InvokeError, match="data must be Uint8List or List<int>"):
            app.run(by_type["Share"].invoke("share_files", {"files": [{"data": "text", "name": "a.txt"}]}))
        with pytest.raises(vorn.InvokeError, match="path"):
            app.run(by_type["Share"].invoke("share_files", {"files": [{"name": "a.txt"}]}))
        assert app.run(by_type["UrlLauncher"].supports_launch_mode("externalApplication")) is True
        assert app.run(by_type["UrlLauncher"].supports_launch_mode("inAppWebView")) is False
        assert app.run(by_type["UrlLauncher"].can_launch_url("https://example.org")) is True
        kinds = app.run(by_type["Connectivity"].get_connectivity())
        assert kinds and set(kinds) <= {"bluetooth", "wifi", "ethernet", "mobile", "none", "vpn", "other"}
