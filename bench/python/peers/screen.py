"""What reaches the X server's screen, watched from outside the app under test, the same way for
every toolkit: the damage extension reports each drawing on the root window (and the windows
inside it); at each report the pixels of a small probe rectangle are read back, so that a change
counts when it is on the screen, not when a toolkit says it has drawn. Clicks go through the
XTest extension, like a real pointer."""

from __future__ import annotations

import ctypes
import ctypes.util
import hashlib
import select
import threading
import time

_ZPIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(0xFFFFFFFFFFFFFFFF)
_REPORT_NON_EMPTY = 3


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def _library(name: str):
    path = ctypes.util.find_library(name)
    if path is None:
        raise OSError(f"lib{name} is not installed")
    return ctypes.CDLL(path)


class _X:
    def __init__(self):
        self.x11 = _library("X11")
        self.damage = _library("Xdamage")
        self.xtst = _library("Xtst")
        x11 = self.x11
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_Image)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_Image)]
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    def open(self):
        display = self.x11.XOpenDisplay(None)
        if not display:
            raise OSError("cannot open the X display")
        return display


class Screen:
    """Records (time, digest of the probe's pixels, whether the probe shows anything) at every
    drawing on the screen; time is time.monotonic(), the clock the apps under test stamp their
    changes with."""

    def __init__(self):
        self._x = _X()
        self._display = self._x.open()  # the watching thread's own connection
        self._pointer = self._x.open()  # clicks, from the caller's thread
        self._root = self._x.x11.XDefaultRootWindow(self._display)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self._x.damage.XDamageQueryExtension(self._display, ctypes.byref(base), ctypes.byref(error)):
            raise OSError("the X server has no damage extension")
        self._damage_event = base.value
        self._lock = threading.Lock()
        self._probe = None
        self._events: list[tuple[float, str, bool]] = []
        self._stop = False
        self._thread = None

    # --- watching -------------------------------------------------------------------------

    def watch(self, probe: tuple[int, int, int, int]) -> None:
        """Starts recording; ``probe`` is (x, y, width, height) on the screen."""
        with self._lock:
            self._probe = probe
            self._events = []
        if self._thread is None:
            self._handle = self._x.damage.XDamageCreate(self._display, self._root, _REPORT_NON_EMPTY)
            self._x.x11.XFlush(self._display)
            self._thread = threading.Thread(target=self._run, daemon=True)
            self._thread.start()

    def events(self) -> list[tuple[float, str, bool]]:
        with self._lock:
            return list(self._events)

    def _run(self) -> None:
        x11 = self._x.x11
        fd = x11.XConnectionNumber(self._display)
        event = ctypes.create_string_buffer(256)
        while not self._stop:
            if not x11.XPending(self._display):
                select.select([fd], [], [], 0.05)
                continue
            damaged = False
            while x11.XPending(self._display):
                x11.XNextEvent(self._display, event)
                if ctypes.c_int.from_buffer(event).value == self._damage_event:
                    damaged = True
            if not damaged:
                continue
            now = time.monotonic()
            # Subtracting everything re-arms the report for the next drawing.
            self._x.damage.XDamageSubtract(self._display, self._handle, 0, 0)
            pixels = self._read_probe()
            with self._lock:
                self._events.append((now, digest(pixels), has_ink(pixels)))

    def current(self) -> tuple[str, bool]:
        """The probe's digest now, and whether it shows anything (read on the caller's connection)."""
        pixels = self._read_probe(self._pointer)
        return digest(pixels), has_ink(pixels)

    def _read_probe(self, display=None) -> bytes:
        x, y, w, h = self._probe
        image = self._x.x11.XGetImage(display or self._display, self._root, x, y, w, h, _ALL_PLANES, _ZPIXMAP)
        if not image:
            return b""
        size = image.contents.bytes_per_line * image.contents.height
        data = ctypes.string_at(image.contents.data, size)
        self._x.x11.XDestroyImage(image)
        return data

    def close(self) -> None:
        self._stop = True
        if self._thread is not None:
            self._thread.join(2)

    # --- pointer --------------------------------------------------------------------------

    def click(self, x: int, y: int) -> float:
        """Presses and releases the left button at (x, y); gives the time of the press."""
        xtst, x11 = self._x.xtst, self._x.x11
        xtst.XTestFakeMotionEvent(self._pointer, -1, x, y, 0)
        x11.XSync(self._pointer, 0)
        now = time.monotonic()
        xtst.XTestFakeButtonEvent(self._pointer, 1, 1, 0)
        xtst.XTestFakeButtonEvent(self._pointer, 1, 0, 0)
        x11.XFlush(self._pointer)
        return now


def digest(pixels: bytes) -> str:
    return hashlib.blake2b(pixels, digest_size=8).hexdigest()


def has_ink(pixels: bytes) -> bool:
    """True when the probe shows more than one colour (text or a control, not a bare background)."""
    return len(pixels) >= 8 and pixels != pixels[:4] * (len(pixels) // 4)
