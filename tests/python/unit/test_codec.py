import datetime as dt

import msgpack
import pytest

from vorn import codec

UTC = dt.timezone.utc
PLUS_TWO = dt.timezone(dt.timedelta(hours=2))


@pytest.mark.parametrize("value, code, payload", [
    (dt.datetime(2024, 3, 1, 10, 0, tzinfo=PLUS_TWO), 1, b"2024-03-01T08:00:00.000+00:00"),
    (dt.datetime(2024, 3, 1, 10, 0, 5, 123000, tzinfo=UTC), 1, b"2024-03-01T10:00:05.123+00:00"),
    (dt.datetime(2024, 3, 1, 10, 0, 5, 123456, tzinfo=UTC), 1, b"2024-03-01T10:00:05.123456+00:00"),
    (dt.time(9, 5), 2, b"9:5"),
    (dt.time(0, 0), 2, b"0:0"),
    (dt.timedelta(seconds=1.5), 3, b"1500000"),
    (dt.timedelta(days=-1, microseconds=1), 3, b"-86399999999"),
])
def test_extension_payloads(value, code, payload):
    raw = msgpack.unpackb(codec.packb(value), ext_hook=lambda c, d: (c, d))
    assert raw == (code, payload)


def test_naive_datetime_is_local_time():
    naive = dt.datetime(2024, 3, 1, 10, 0)
    expected = naive.astimezone(UTC).strftime("%Y-%m-%dT%H:%M:%S.000+00:00").encode()
    assert msgpack.unpackb(codec.packb(naive), ext_hook=lambda c, d: d) == expected


@pytest.mark.parametrize("value", [
    dt.datetime(2024, 3, 1, 8, 0, 0, 250000, tzinfo=UTC),
    dt.time(23, 59),
    dt.timedelta(microseconds=-7),
    {"nested": [dt.time(9, 5), {"d": dt.timedelta(hours=2)}]},
])
def test_round_trip(value):
    assert codec.unpackb(codec.packb(value)) == value


def test_reads_other_iso_forms():
    text = b"2024-03-01T10:00:00Z"
    value = codec.unpackb(msgpack.packb(msgpack.ExtType(1, text)))
    assert value == dt.datetime(2024, 3, 1, 10, tzinfo=UTC)


def test_floats_are_float64_and_whole_ints_stay_ints():
    assert codec.packb(2.0) == b"\xcb" + b"\x40\x00" + b"\x00" * 6
    assert codec.packb(2) == b"\x02"
    assert codec.packb([0.5])[1] == 0xCB


def test_unknown_extension_reads_as_nil_and_keeps_the_rest():
    data = msgpack.packb([3, {"a": msgpack.ExtType(7, b"x"), "b": 1}])
    assert codec.unpackb(data) == [3, {"a": None, "b": 1}]


def test_maps_keep_order_and_any_key_type():
    value = {"z": 1, "a": 2, 3: "int key"}
    decoded = codec.unpackb(codec.packb(value))
    assert list(decoded) == ["z", "a", 3]


def test_unsendable_value_is_a_clear_error():
    with pytest.raises(TypeError, match="cannot send a value of type object"):
        codec.packb({"x": object()})


@pytest.mark.parametrize("bad", [b"99:x", b"nine"])
def test_bad_time_payload_raises(bad):
    with pytest.raises(ValueError):
        codec.unpackb(msgpack.packb(msgpack.ExtType(2, bad)))


def test_stream_decoder_cuts_values_at_any_chunk_boundary():
    messages = [[2, {"id": 5, "patch": [[0], [0, 0, "value", "x" * 300]]}], [1, {"session_id": None}]]
    data = b"".join(codec.packb(m) for m in messages)
    for step in (1, 7, len(data) - 1, len(data)):
        decoder = codec.StreamDecoder()
        got = []
        for i in range(0, len(data), step):
            got.extend(decoder.feed(data[i:i + step]))
        assert got == messages, f"chunk size {step}"
