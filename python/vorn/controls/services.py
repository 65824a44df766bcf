"""Typed classes for the client's non-visual services: the clipboard, preferences, storage
folders, opening addresses, file dialogs and uploads, haptics, announcements, battery,
connectivity, motion sensors, screen brightness, the wake lock, sharing and the UI test driver.

A service lives in ``page.services``; its methods are coroutines that call the client::

    async def main(page):
        await page.clipboard.set("copied")
        prefs = page.service(vorn.SharedPreferences)
        await prefs.set("theme", "dark")

Properties and ``on_*`` handlers work as on any control (``battery.on_state_change = f``).
A method the client fails raises :class:`vorn.InvokeError` with the client's text.
"""

from __future__ import annotations

import dataclasses
from typing import Any, Optional, TypeVar, Union

from .base import Control
from .page import Page

__all__ = [
    "Service",
    "Clipboard",
    "SharedPreferences",
    "StoragePaths",
    "UrlLauncher",
    "FilePicker",
    "FilePickerFile",
    "FilePickerUploadFile",
    "HapticFeedback",
    "BrowserContextMenu",
    "SemanticsService",
    "Battery",
    "Connectivity",
    "Accelerometer",
    "UserAccelerometer",
    "Gyroscope",
    "Magnetometer",
    "Barometer",
    "ShakeDetector",
    "ScreenBrightness",
    "Wakelock",
    "Share",
    "ShareFile",
    "ShareResult",
    "Tester",
    "Finder",
]


class Service(Control):
    """A non-visual control: add it to ``page.services`` (``page.service(cls)`` does so once)."""

    def __init__(self, **props):
        super().__init__(**props)

    async def _call(self, method: str, args: Optional[dict] = None, timeout: float = 10):
        return await self.invoke(method, {k: v for k, v in (args or {}).items() if v is not None}, timeout)


S = TypeVar("S", bound=Service)


def _service(page: Page, cls: type[S]) -> S:
    """The page's service of that class, added to ``page.services`` on first use."""
    for existing in page.services:
        if type(existing) is cls:
            return existing
    service = cls()
    page.services.append(service)
    if page.session is not None:
        page.update()
    return service


# page.service(cls) and shortcuts for the common ones, e.g. ``await page.clipboard.get()``.
Page.service = _service  # type: ignore[attr-defined]
for _name, _cls_name in (("clipboard", "Clipboard"), ("shared_preferences", "SharedPreferences"),
                         ("storage_paths", "StoragePaths"), ("url_launcher", "UrlLauncher"),
                         ("haptic_feedback", "HapticFeedback"), ("semantics", "SemanticsService")):
    setattr(Page, _name, property(lambda page, _n=_cls_name: _service(page, globals()[_n]),
                                  doc=f"The page's {_cls_name} service."))


class Clipboard(Service):
    """The system clipboard's text."""

    type_name = "Clipboard"

    async def set(self, data: str) -> None:
        """Puts the text on the clipboard."""
        await self._call("set", {"data": data})

    async def get(self) -> Optional[str]:
        """The clipboard's text, or None."""
        return await self._call("get")


class SharedPreferences(Service):
    """Text values kept per user and app across runs (written atomically)."""

    type_name = "SharedPreferences"

    async def set(self, key: str, value: str) -> bool:
        """Stores a text; True when stored."""
        if not isinstance(value, str):
            raise TypeError(f"preference values are texts, not {type(value).__name__}")
        return await self._call("set", {"key": key, "value": value})

    async def get(self, key: str) -> Optional[str]:
        """The stored text, or None."""
        return await self._call("get", {"key": key})

    async def contains_key(self, key: str) -> bool:
        """Whether the key is stored."""
        return await self._call("contains_key", {"key": key})

    async def get_keys(self, key_prefix: str) -> list[str]:
        """All stored keys that begin with the prefix."""
        return await self._call("get_keys", {"key_prefix": key_prefix})

    async def remove(self, key: str) -> bool:
        """Removes the key; True when removed."""
        return await self._call("remove", {"key": key})

    async def clear(self) -> bool:
        """Removes every key; True when cleared."""
        return await self._call("clear")


class StoragePaths(Service):
    """The platform's folders for this app (None where the desktop has none)."""

    type_name = "StoragePaths"

    async def get_application_cache_directory(self) -> str:
        """The app's cache folder."""
        return await self._call("get_application_cache_directory")

    async def get_application_documents_directory(self) -> str:
        """The user's documents folder."""
        return await self._call("get_application_documents_directory")

    async def get_application_support_directory(self) -> str:
        """The app's data folder."""
        return await self._call("get_application_support_directory")

    async def get_downloads_directory(self) -> Optional[str]:
        """The downloads folder, or None."""
        return await self._call("get_downloads_directory")

    async def get_temporary_directory(self) -> str:
        """The temporary folder."""
        return await self._call("get_temporary_directory")

    async def get_console_log_filename(self) -> str:
        """The Python program's console log (in the cache folder)."""
        return await self._call("get_console_log_filename")

    async def get_external_cache_directories(self) -> Optional[list]:
        """None on the desktop."""
        return await self._call("get_external_cache_directories")

    async def get_external_storage_directories(self) -> Optional[list]:
        """None on the desktop."""
        return await self._call("get_external_storage_directories")

    async def get_external_storage_directory(self) -> Optional[str]:
        """None on the desktop."""
        return await self._call("get_external_storage_directory")

    async def get_library_directory(self) -> Optional[str]:
        """None on the desktop."""
        return await self._call("get_library_directory")


UrlValue = Union[str, dict]


class UrlLauncher(Service):
    """Opens addresses with the desktop's handler (modes: platformDefault, externalApplication, ...)."""

    type_name = "UrlLauncher"

    async def launch_url(self, url: UrlValue, mode: Optional[str] = None,
                         web_view_configuration: Optional[dict] = None,
                         browser_configuration: Optional[dict] = None,
                         web_only_window_name: Optional[str] = None) -> None:
        """Opens the address (a text, or a map with url and target)."""
        await self._call("launch_url", {"url": url, "mode": mode, "web_view_configuration": web_view_configuration,
                                        "browser_configuration": browser_configuration,
                                        "web_only_window_name": web_only_window_name})

    async def can_launch_url(self, url: UrlValue) -> bool:
        """Whether an application can open the address."""
        return await self._call("can_launch_url", {"url": url})

    async def close_in_app_web_view(self) -> None:
        """Closes an in-app web view (none on the desktop)."""
        await self._call("close_in_app_web_view")

    async def open_window(self, url: UrlValue, title: Optional[str] = None, width: float = 1200,
                          height: float = 800) -> None:
        """Opens a browser window (only when the client runs in a browser)."""
        await self._call("open_window", {"url": url, "title": title, "width": width, "height": height})

    async def supports_launch_mode(self, mode: str) -> bool:
        """Whether the platform has that launch mode."""
        return await self._call("supports_launch_mode", {"mode": mode})

    async def supports_close_for_launch_mode(self, mode: str) -> bool:
        """Whether a view opened in that mode can be closed."""
        return await self._call("supports_close_for_launch_mode", {"mode": mode})


@dataclasses.dataclass
class FilePickerFile:
    """A picked file."""

    id: int
    name: str
    path: Optional[str]
    size: int


@dataclasses.dataclass
class FilePickerUploadFile:
    """Where to upload one picked file (by ``id`` or ``name``)."""

    upload_url: str
    method: str = "PUT"
    id: Optional[int] = None
    name: Optional[str] = None


class FilePicker(Service):
    """Native open, save and folder dialogs, and streamed uploads of picked files.

    ``on_upload`` gets events whose data is ``{"file_name", "progress", "error"}``.
    """

    type_name = "FilePicker"
    events = {"upload": 'map {"file_name", "progress" (0 to 1 or None), "error" (text or None)}: upload progress'}

    @staticmethod
    def _common(dialog_title, initial_directory, file_type, allowed_extensions) -> dict:
        return {"dialog_title": dialog_title, "initial_directory": initial_directory, "file_type": file_type,
                "allowed_extensions": list(allowed_extensions) if allowed_extensions else None}

    async def pick_files(self, allow_multiple: bool = False, dialog_title: Optional[str] = None,
                         initial_directory: Optional[str] = None, file_type: Optional[str] = None,
                         allowed_extensions: Optional[list[str]] = None) -> list[FilePickerFile]:
        """Shows the open dialog; the chosen files ([] when cancelled)."""
        args = self._common(dialog_title, initial_directory, file_type, allowed_extensions)
        args["allow_multiple"] = bool(allow_multiple)
        files = await self._call("pick_files", args, timeout=3600)
        return [FilePickerFile(**f) for f in files or []]

    async def save_file(self, file_name: Optional[str] = None, src_bytes: Optional[bytes] = None,
                        dialog_title: Optional[str] = None, initial_directory: Optional[str] = None,
                        file_type: Optional[str] = None,
                        allowed_extensions: Optional[list[str]] = None) -> Optional[str]:
        """Shows the save dialog, writes src_bytes there when given; the path or None."""
        args = self._common(dialog_title, initial_directory, file_type, allowed_extensions)
        args.update(file_name=file_name, src_bytes=src_bytes)
        return await self._call("save_file", args, timeout=3600)

    async def get_directory_path(self, dialog_title: Optional[str] = None,
                                 initial_directory: Optional[str] = None) -> Optional[str]:
        """Shows the folder dialog; the folder or None."""
        return await self._call("get_directory_path", {"dialog_title": dialog_title,
                                                       "initial_directory": initial_directory}, timeout=3600)

    async def upload(self, files: list[FilePickerUploadFile]) -> None:
        """Uploads picked files; progress comes as on_upload events."""
        await self._call("upload", {"files": [
            {"id": f.id, "name": f.name, "upload_url": f.upload_url, "method": f.method} for f in files]})


class HapticFeedback(Service):
    """Vibration patterns (ignored by devices without haptics, such as desktops)."""

    type_name = "HapticFeedback"

    async def heavy_impact(self) -> None:
        """A heavy impact."""
        await self._call("heavy_impact")

    async def light_impact(self) -> None:
        """A light impact."""
        await self._call("light_impact")

    async def medium_impact(self) -> None:
        """A medium impact."""
        await self._call("medium_impact")

    async def vibrate(self) -> None:
        """A vibration."""
        await self._call("vibrate")

    async def selection_click(self) -> None:
        """A selection click."""
        await self._call("selection_click")


class BrowserContextMenu(Service):
    """The web browser's own context menu (no effect outside a browser)."""

    type_name = "BrowserContextMenu"

    async def disable_menu(self) -> None:
        """Switches the browser's menu off."""
        await self._call("disable_menu")

    async def enable_menu(self) -> None:
        """Switches it on."""
        await self._call("enable_menu")


class SemanticsService(Service):
    """Screen reader announcements and the user's accessibility settings."""

    type_name = "SemanticsService"

    async def announce_message(self, message: Any, rtl: bool = False, assertiveness: str = "polite") -> None:
        """Has the screen reader announce the message."""
        await self._call("announce_message", {"message": message, "rtl": rtl, "assertiveness": assertiveness})

    async def announce_tooltip(self, message: Any) -> None:
        """Announces the message as a tooltip."""
        await self._call("announce_tooltip", {"message": message})

    async def get_accessibility_features(self) -> dict:
        """The user's accessibility settings (booleans)."""
        return await self._call("get_accessibility_features")


class Battery(Service):
    """The battery's level and state; ``on_state_change`` reports ``{"state": ...}``."""

    type_name = "Battery"
    events = {"state_change": 'map {"state"}: "full", "charging", "connectedNotCharging", "discharging" or "unknown"'}

    async def get_battery_level(self) -> int:
        """The charge in percent."""
        return await self._call("get_battery_level")

    async def get_battery_state(self) -> str:
        """full, charging, connectedNotCharging, discharging or unknown."""
        return await self._call("get_battery_state")

    async def is_in_battery_save_mode(self) -> bool:
        """Whether the power saver is on."""
        return await self._call("is_in_battery_save_mode")


class Connectivity(Service):
    """Active connection kinds ("wifi", "ethernet", "none", ...); ``on_change`` reports changes."""

    type_name = "Connectivity"
    events = {"change": 'map {"connectivity": list of kinds}: the active connections changed'}

    async def get_connectivity(self) -> list[str]:
        """The active connection kinds."""
        return await self._call("get_connectivity")


def _sensor(type_name: str, doc: str):
    def __init__(self, enabled: bool = True, interval: Optional[int] = None, cancel_on_error: bool = True, **props):
        Service.__init__(self, enabled=enabled, interval=interval, cancel_on_error=cancel_on_error, **props)

    keys = '"pressure", "timestamp"' if type_name == "Barometer" else '"x", "y", "z", "timestamp"'
    return type(type_name, (Service,), {
        "type_name": type_name, "__init__": __init__, "__doc__": doc,
        "properties": {"enabled": "bool (default True)", "interval": "milliseconds between readings (default 200)",
                       "cancel_on_error": "bool: stop at the first error (default True)"},
        "events": {"reading": f"map {{{keys}}}: one reading",
                   "error": 'map {"message"}: the sensor failed or the device has none'}})


Accelerometer = _sensor("Accelerometer", "Acceleration with gravity (m/s²): ``on_reading`` gets x, y, z, timestamp.")
UserAccelerometer = _sensor("UserAccelerometer", "Acceleration without gravity (m/s²): x, y, z, timestamp.")
Gyroscope = _sensor("Gyroscope", "Rotation rate (rad/s): x, y, z, timestamp.")
Magnetometer = _sensor("Magnetometer", "Magnetic field (µT): x, y, z, timestamp.")
Barometer = _sensor("Barometer", "Air pressure (hPa): pressure, timestamp.")


class ShakeDetector(Service):
    """Reports ``on_shake`` when the device is shaken hard enough."""

    type_name = "ShakeDetector"
    properties = {"minimum_shake_count": "int (default 1)", "shake_slop_time_ms": "int (default 500)",
                  "shake_count_reset_time_ms": "int (default 3000)", "shake_threshold_gravity": "float (default 2.7)"}
    events = {"shake": "the device was shaken"}

    def __init__(self, minimum_shake_count: int = 1, shake_slop_time_ms: int = 500,
                 shake_count_reset_time_ms: int = 3000, shake_threshold_gravity: float = 2.7, **props):
        super().__init__(minimum_shake_count=minimum_shake_count, shake_slop_time_ms=shake_slop_time_ms,
                         shake_count_reset_time_ms=shake_count_reset_time_ms,
                         shake_threshold_gravity=shake_threshold_gravity, **props)


class ScreenBrightness(Service):
    """The system's and this app's screen brightness, from 0 to 1."""

    type_name = "ScreenBrightness"
    events = {"system_screen_brightness_change": 'map {"brightness"}',
              "application_screen_brightness_change": 'map {"brightness"}'}

    async def get_system_screen_brightness(self) -> float:
        """The backlight's brightness (0 to 1)."""
        return await self._call("get_system_screen_brightness")

    async def can_change_system_screen_brightness(self) -> bool:
        """Whether this user may set the backlight."""
        return await self._call("can_change_system_screen_brightness")

    async def set_system_screen_brightness(self, value: float) -> None:
        """Sets the backlight."""
        await self._call("set_system_screen_brightness", {"value": float(value)})

    async def get_application_screen_brightness(self) -> float:
        """This window's brightness."""
        return await self._call("get_application_screen_brightness")

    async def set_application_screen_brightness(self, value: float) -> None:
        """Dims this window to the brightness."""
        await self._call("set_application_screen_brightness", {"value": float(value)})

    async def reset_application_screen_brightness(self) -> None:
        """Follows the system again."""
        await self._call("reset_application_screen_brightness")

    async def is_animate(self) -> bool:
        """Whether changes are animated."""
        return await self._call("is_animate")

    async def set_animate(self, value: bool) -> None:
        """Animates changes or not."""
        await self._call("set_animate", {"value": bool(value)})

    async def is_auto_reset(self) -> bool:
        """Whether leaving the foreground resets the app's brightness."""
        return await self._call("is_auto_reset")

    async def set_auto_reset(self, value: bool) -> None:
        """Resets on leaving the foreground or not."""
        await self._call("set_auto_reset", {"value": bool(value)})


class Wakelock(Service):
    """Keeps the screen on while enabled."""

    type_name = "Wakelock"

    async def enable(self) -> None:
        """Keeps the screen on."""
        await self._call("enable")

    async def disable(self) -> None:
        """Lets the screen turn off again."""
        await self._call("disable")

    async def is_enabled(self) -> bool:
        """Whether the screen is kept on."""
        return await self._call("is_enabled")


@dataclasses.dataclass
class ShareFile:
    """A file to share: a ``path``, or ``data`` bytes with a ``mime_type`` and ``name``."""

    path: Optional[str] = None
    data: Optional[bytes] = None
    mime_type: Optional[str] = None
    name: Optional[str] = None


@dataclasses.dataclass
class ShareResult:
    """How a share ended: ``status`` (success, dismissed, unavailable) and the platform's ``raw`` text."""

    status: str
    raw: str


class Share(Service):
    """The desktop's way of sharing text, links and files."""

    type_name = "Share"

    async def share_text(self, text: str, title: Optional[str] = None, subject: Optional[str] = None) -> ShareResult:
        """Shares a text."""
        return ShareResult(**await self._call("share_text", {"text": text, "title": title, "subject": subject},
                                              timeout=3600))

    async def share_uri(self, uri: str) -> ShareResult:
        """Shares an address."""
        return ShareResult(**await self._call("share_uri", {"uri": uri}, timeout=3600))

    async def share_files(self, files: list[ShareFile], title: Optional[str] = None, text: Optional[str] = None,
                          subject: Optional[str] = None) -> ShareResult:
        """Shares files."""
        items = [{k: v for k, v in dataclasses.asdict(f).items() if v is not None} for f in files]
        return ShareResult(**await self._call("share_files", {"files": items, "title": title, "text": text,
                                                              "subject": subject}, timeout=3600))


@dataclasses.dataclass
class Finder:
    """The result of a find: its ``id`` for later actions and how many views matched."""

    id: int
    count: int


class Tester(Service):
    """Drives the client's UI in tests (the client must run under a test host: see vorn.testing)."""

    type_name = "Tester"

    async def _find(self, method: str, args: dict) -> Finder:
        return Finder(**await self._call(method, args))

    async def find_by_text(self, text: str) -> Finder:
        """Views showing exactly the text."""
        return await self._find("find_by_text", {"text": text})

    async def find_by_text_containing(self, pattern: str) -> Finder:
        """Views whose text matches the pattern."""
        return await self._find("find_by_text_containing", {"pattern": pattern})

    async def find_by_key(self, key: Any) -> Finder:
        """Views with the key."""
        return await self._find("find_by_key", {"key": key})

    async def find_by_tooltip(self, value: str) -> Finder:
        """Views with the tooltip."""
        return await self._find("find_by_tooltip", {"value": value})

    async def find_by_icon(self, icon: int) -> Finder:
        """Views showing the icon (a code)."""
        return await self._find("find_by_icon", {"icon": icon})

    async def tap(self, finder: Finder) -> None:
        """Taps the first found view."""
        await self._call("tap", {"finder_id": finder.id})

    async def long_press(self, finder: Finder) -> None:
        """Presses and holds it."""
        await self._call("long_press", {"finder_id": finder.id})

    async def enter_text(self, finder: Finder, text: str) -> None:
        """Focuses it and replaces its text."""
        await self._call("enter_text", {"finder_id": finder.id, "text": text})

    async def mouse_hover(self, finder: Finder) -> None:
        """Moves the pointer over it."""
        await self._call("mouse_hover", {"finder_id": finder.id})

    async def tap_at(self, x: float, y: float) -> None:
        """Taps at window coordinates."""
        await self._call("tap_at", {"offset": {"x": float(x), "y": float(y)}})

    async def pump(self, duration_ms: int = 0) -> None:
        """Lets the window draw, then waits."""
        await self._call("pump", {"duration": int(duration_ms)})

    async def pump_and_settle(self, duration_ms: int = 100) -> None:
        """Waits until the window stops drawing new frames."""
        await self._call("pump_and_settle", {"duration": int(duration_ms)}, timeout=30)

    async def take_screenshot(self, name: str = "screenshot") -> bytes:
        """A PNG of the window."""
        return await self._call("take_screenshot", {"name": name}, timeout=30)

    async def teardown(self) -> None:
        """Ends the test (the client leaves under a test host)."""
        await self._call("teardown")
