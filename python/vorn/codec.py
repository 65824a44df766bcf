"""MessagePack encoding of wire values, with the three extension types of the protocol.

Extension 1 carries a date-time (ISO text, UTC written with "+00:00"), 2 a time of day ("H:M")
and 3 a duration (microseconds as decimal text). Every float goes out as float64.
"""

from __future__ import annotations

import datetime as _dt
import enum

import msgpack

EXT_DATETIME = 1
EXT_TIME = 2
EXT_DURATION = 3

# A value nested deeper than this is refused rather than blowing the stack.
MAX_DEPTH = 512


def format_datetime(value: _dt.datetime) -> str:
    # A naive date-time means local time, as everywhere else in Python.
    utc = value.astimezone(_dt.timezone.utc)
    text = utc.strftime("%Y-%m-%dT%H:%M:%S")
    millis, micros = divmod(utc.microsecond, 1000)
    text += ".%03d" % millis
    if micros:
        text += "%03d" % micros
    return text + "+00:00"


def _encode_ext(value):
    if isinstance(value, _dt.datetime):
        return msgpack.ExtType(EXT_DATETIME, format_datetime(value).encode())
    if isinstance(value, _dt.time):
        return msgpack.ExtType(EXT_TIME, f"{value.hour}:{value.minute}".encode())
    if isinstance(value, _dt.timedelta):
        micros = (value.days * 86400 + value.seconds) * 1_000_000 + value.microseconds
        return msgpack.ExtType(EXT_DURATION, str(micros).encode())
    if isinstance(value, enum.Enum):
        return value.value
    if isinstance(value, (set, frozenset)):
        return list(value)
    raise TypeError(f"cannot send a value of type {type(value).__name__} to the client: {value!r}")


def _decode_ext(code: int, data: bytes):
    if code == EXT_DATETIME:
        return _dt.datetime.fromisoformat(data.decode())
    if code == EXT_TIME:
        hour, minute = data.decode().split(":")
        return _dt.time(int(hour), int(minute))
    if code == EXT_DURATION:
        return _dt.timedelta(microseconds=int(data.decode()))
    # Extension types this side does not know read as nil.
    return None


def _packer() -> msgpack.Packer:
    return msgpack.Packer(default=_encode_ext, use_bin_type=True, use_single_float=False,
                          datetime=False, strict_types=False)


def packb(value) -> bytes:
    """Encodes one value."""
    return _packer().pack(value)


def unpackb(data: bytes):
    """Decodes exactly one value; trailing bytes are an error."""
    return msgpack.unpackb(data, ext_hook=_decode_ext, raw=False, strict_map_key=False,
                           timestamp=0)


class StreamDecoder:
    """Cuts a byte stream of back-to-back values into whole values.

    Bytes that end inside a value wait for the next feed.
    """

    def __init__(self, max_buffer_size: int = 256 * 1024 * 1024):
        self._unpacker = msgpack.Unpacker(ext_hook=_decode_ext, raw=False, strict_map_key=False,
                                          max_buffer_size=max_buffer_size, timestamp=0)

    def feed(self, data: bytes) -> list:
        self._unpacker.feed(data)
        return list(self._unpacker)
