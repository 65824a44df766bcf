"""What an app writes: typed values, icons by name, typed events, safe updates, the page's methods."""

import datetime
import re
from pathlib import Path

import pytest
from fake_client import FakeClient, async_test

import vorn
from vorn import codec
from vorn.events import make_event
from vorn.reference import generate
from vorn.tree import Tree

ROOT = Path(__file__).resolve().parents[3]


def sent(value):
    """The value as the client receives it, sent as a property."""
    tree = Tree(vorn.Page())
    tree.root.controls.append(vorn.Control("Probe", v=value))
    return codec.unpackb(codec.packb(tree.initial()))["views"][0]["controls"][0]["v"]


# --- typed values ---------------------------------------------------------------------------

@pytest.mark.parametrize("value, wire", [
    (vorn.Alignment.CENTER_RIGHT, {"x": 1.0, "y": 0.0}),
    (vorn.Alignment.TOP_LEFT, {"x": -1.0, "y": -1.0}),
    (vorn.Padding.all(8), {"left": 8, "top": 8, "right": 8, "bottom": 8}),
    (vorn.Padding.symmetric(horizontal=16, vertical=4), {"left": 16, "top": 4, "right": 16, "bottom": 4}),
    (vorn.Margin.only(left=2.5), {"left": 2.5, "top": 0, "right": 0, "bottom": 0}),
    (vorn.BorderRadius.all(10), {"top_left": 10, "top_right": 10, "bottom_left": 10, "bottom_right": 10}),
    (vorn.BorderRadius.vertical(top=4), {"top_left": 4, "top_right": 4, "bottom_left": 0, "bottom_right": 0}),
    (vorn.BorderSide(2, "red", stroke_align=0.0, style=vorn.BorderStyle.SOLID),
     {"width": 2, "color": "red", "stroke_align": 0.0, "style": "solid"}),
    (vorn.Border(bottom=vorn.BorderSide(1)), {"bottom": {"width": 1}}),
    (vorn.Border.all(2, "blue"), {side: {"width": 2, "color": "blue"} for side in ("top", "right", "bottom", "left")}),
    (vorn.BoxShadow("black12", (2, 4), blur_radius=8, blur_style=vorn.BlurStyle.OUTER),
     {"color": "black12", "offset": {"x": 2, "y": 4}, "blur_radius": 8, "blur_style": "outer"}),
    (vorn.LinearGradient(["red", "blue"], begin=vorn.Alignment.TOP_CENTER, end=vorn.Alignment.BOTTOM_CENTER,
                         stops=[0.0, 1.0], tile_mode=vorn.TileMode.MIRROR),
     {"_type": "linear", "colors": ["red", "blue"], "begin": {"x": 0.0, "y": -1.0}, "end": {"x": 0.0, "y": 1.0},
      "stops": [0.0, 1.0], "tile_mode": "mirror"}),
    (vorn.RadialGradient(["red", "blue"], radius=0.8, focal=vorn.Alignment.CENTER),
     {"_type": "radial", "colors": ["red", "blue"], "radius": 0.8, "focal": {"x": 0.0, "y": 0.0}}),
    (vorn.SweepGradient(["red", "blue"], start_angle=0.0, end_angle=3.14, rotation=1.0),
     {"_type": "sweep", "colors": ["red", "blue"], "start_angle": 0.0, "end_angle": 3.14, "rotation": 1.0}),
    (vorn.TextStyle(size=20, weight=vorn.FontWeight.W600, italic=True, color="primary",
                    decoration=vorn.TextDecoration.UNDERLINE | vorn.TextDecoration.LINE_THROUGH,
                    decoration_style=vorn.TextDecorationStyle.WAVY, shadow=vorn.BoxShadow(blur_radius=2)),
     {"size": 20, "weight": "w600", "italic": True, "color": "primary", "decoration": 5,
      "decoration_style": "wavy", "shadow": {"blur_radius": 2}}),
    (vorn.Duration(seconds=1, milliseconds=500), {"seconds": 1, "milliseconds": 500}),
    (vorn.Animation(300, vorn.AnimationCurve.EASE_IN_OUT), {"duration": 300, "curve": "easeInOut"}),
    (vorn.Animation(datetime.timedelta(seconds=2), vorn.AnimationCurve.FAST_OUT_SLOW_IN),
     {"duration": {"microseconds": 2_000_000}, "curve": "fastOutSlowIn"}),
    (vorn.AnimationStyle(duration=200, reverse_curve=vorn.AnimationCurve.BOUNCE_OUT),
     {"duration": 200, "reverse_curve": "bounceOut"}),
    (vorn.ButtonStyle(bgcolor={vorn.ControlState.HOVERED: "red", vorn.ControlState.DEFAULT: "blue"},
                      padding=vorn.Padding.all(4), shape=vorn.RoundedRectangleBorder(radius=8),
                      side={vorn.ControlState.FOCUSED: vorn.BorderSide(2)}, animation_duration=150,
                      mouse_cursor=vorn.MouseCursor.CLICK),
     {"bgcolor": {"hovered": "red", "default": "blue"}, "padding": {"left": 4, "top": 4, "right": 4, "bottom": 4},
      "side": {"focused": {"width": 2}}, "shape": {"_type": "roundedRectangle", "radius": 8},
      "mouse_cursor": "click", "animation_duration": 150}),
    (vorn.CircleBorder(eccentricity=0.5), {"_type": "circle", "eccentricity": 0.5}),
    (vorn.MainAxisAlignment.SPACE_BETWEEN, "spaceBetween"),
    # the plain forms keep working, typed values also inside them
    ({"x": 1, "y": 0}, {"x": 1, "y": 0}),
    ({"border": vorn.Border.all(1), "n": [vorn.Padding.all(1)]},
     {"border": {s: {"width": 1} for s in ("top", "right", "bottom", "left")},
      "n": [{"left": 1, "top": 1, "right": 1, "bottom": 1}]}),
])
def test_typed_values_travel_in_their_wire_form(value, wire):
    assert sent(value) == wire
    # map order is part of the wire form
    if isinstance(wire, dict):
        assert list(sent(value)) == list(wire)


def test_a_typed_value_change_is_a_patch_of_its_wire_form():
    box = vorn.Container(padding=vorn.Padding.all(1), alignment=vorn.Alignment.CENTER)
    page = vorn.Page()
    page.controls.append(box)
    tree = Tree(page)
    tree.initial()
    box.alignment = vorn.Alignment.CENTER  # an equal value sends nothing
    assert tree.diff() == []
    box.padding = vorn.Padding.only(left=1, top=1, right=1, bottom=2)
    assert tree.diff() == [(tree.known_id(box), [[0, {"padding": [1]}], [0, 1, "bottom", 2]])]


# --- icons ----------------------------------------------------------------------------------

def client_table(name):
    """Names of one of the client's icon tables, in table order (the index is in the code)."""
    paths = sorted(ROOT.glob(f"src/**/icons_{name}_table.cpp"))
    assert len(paths) == 1, paths
    return re.findall(r'^\s*\{"([a-z0-9_]+)", 0x', paths[0].read_text(), re.M)


@pytest.mark.parametrize("table, icons, icon_set", [("material", vorn.Icons, 1), ("cupertino", vorn.CupertinoIcons, 2)])
def test_icon_names_resolve_to_the_clients_codes(table, icons, icon_set):
    names = client_table(table)
    assert len(names) > 1000
    codes = {name: code for name, code in vars(icons).items() if name.isupper()}
    assert codes == {name.upper(): icon_set << 16 | index for index, name in enumerate(names)}


def test_icons_by_name_and_code():
    assert vorn.Icons.ABC == 65536 and vorn.CupertinoIcons.ZZZ == 131072 + 1321
    assert vorn.Icon("add").icon == vorn.Icons.ADD == vorn.Icon(vorn.Icons.ADD).icon
    assert vorn.Icon("ADD_OUTLINED").icon == vorn.Icons.ADD_OUTLINED
    assert vorn.Icon(vorn.CupertinoIcons.ADD).icon == vorn.CupertinoIcons.ADD != vorn.Icons.ADD
    assert vorn.Switch(thumb_icon={"selected": "check", "default": "close"}).thumb_icon == \
        {"selected": vorn.Icons.CHECK, "default": vorn.Icons.CLOSE}
    assert vorn.Window(icon="assets/app.png").icon == "assets/app.png"  # a file there, not an icon
    with pytest.raises(ValueError, match=r"Icon\.icon: no icon is named 'no_such_icon'"):
        vorn.Icon("no_such_icon")


# --- events ---------------------------------------------------------------------------------

@pytest.mark.parametrize("name, data, attributes", [
    ("tap_down", {"k": "mouse", "l": {"x": 1.5, "y": 2.0}, "g": {"x": 11.5, "y": 22.0}},
     {"kind": "mouse", "local_position": vorn.Offset(1.5, 2.0), "global_position": vorn.Offset(11.5, 22.0)}),
    ("pan_update", {"l": {"x": 1, "y": 1}, "g": {"x": 2, "y": 2}, "ld": {"x": 3, "y": 4}, "gd": {"x": 3, "y": 4},
                    "pd": None, "ts": datetime.timedelta(microseconds=5)},
     {"local_delta": vorn.Offset(3, 4), "primary_delta": None, "timestamp": datetime.timedelta(microseconds=5)}),
    ("keyboard_event", {"key": "A", "shift": True, "ctrl": False, "alt": False, "meta": False},
     {"key": "A", "shift": True, "ctrl": False}),
    ("scroll", {"pixels": 120.0, "min_scroll_extent": 0.0, "max_scroll_extent": 900.0, "viewport_dimension": 300.0,
                "event_type": "update", "scroll_delta": 4.0}, {"pixels": 120.0, "event_type": "update",
                                                               "scroll_delta": 4.0, "direction": None}),
    ("scroll", {"l": {"x": 0, "y": 0}, "g": {"x": 0, "y": 0}, "sd": {"x": 0, "y": 40}},
     {"scroll_delta": vorn.Offset(0, 40)}),
    ("route_change", {"route": "/b"}, {"route": "/b"}),
    ("resize", {"width": 800.0, "height": 600.0}, {"width": 800.0, "height": 600.0}),
    ("scale_update", {"s": 2.0, "rot": 0.1, "pc": 2}, {"scale": 2.0, "rotation": 0.1, "pointer_count": 2}),
    ("long_press_end", {"l": {"x": 1, "y": 1}, "g": {"x": 1, "y": 1}, "v": {"x": 9, "y": 0}},
     {"velocity": vorn.Offset(9, 0)}),
    ("tap", None, {"local_position": None, "kind": None}),  # attributes a payload lacks are None
])
def test_events_are_typed_and_keep_their_raw_data(name, data, attributes):
    control = vorn.GestureDetector()
    event = make_event(control, name, data, None)
    assert event.data is data and event.control is control and event.name == name
    assert {key: getattr(event, key) for key in attributes} == attributes


def test_event_classes():
    assert type(make_event(vorn.Text(), "click", None, None)) is vorn.Event
    assert isinstance(make_event(vorn.Page(), "keyboard_event", {}, None), vorn.KeyboardEvent)
    assert isinstance(make_event(vorn.Window(), "event", {"type": "moved"}, None), vorn.WindowEvent)
    page = vorn.Page()
    page.views.append(vorn.View(route="/b"))
    assert make_event(page, "view_pop", {"route": "/b"}, page).view is page.views[1]


# --- safe updates ---------------------------------------------------------------------------

def test_a_bad_assignment_is_refused_and_the_next_update_works():
    text = vorn.Text("a")
    page = vorn.Page()
    page.controls.append(text)
    tree = Tree(page)
    tree.initial()
    for bad, kind in [(object(), "object"), ({"deep": [1, {2, 3}]}, "set"), ({1.5: "x"}, "map key of type float"),
                      (2 ** 64, "outside the 64-bit range")]:
        with pytest.raises(vorn.WireError, match=rf"^Text\.value: .*{kind}.* cannot be sent"):
            text.value = bad
        assert text.value == "a"
    assert tree.diff() == []
    text.value = "b"
    assert tree.diff() == [(tree.known_id(text), [[0], [0, 0, "value", "b"]])]


@async_test
async def test_a_bad_value_put_in_place_fails_one_update_only():
    box = {}

    def main(page):
        box["list"] = vorn.Column([vorn.Text("a")])
        box["style"] = {"size": 1}
        box["text"] = vorn.Text("t", style=box["style"])
        page.add(box["list"], box["text"])

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    await client.register()
    session = next(iter(server.sessions))
    column, text = box["list"], box["text"]
    with pytest.raises(vorn.WireError, match=r"Column\(id \d+\)\.controls: a value of type object"):
        column.controls.append(object())  # list properties check what goes in
    box["style"]["color"] = {1, 2}  # a map changed in place: only update() can see it
    with pytest.raises(vorn.WireError, match=r"Text\(id \d+\)\.style: a value of type set"):
        session.update()
    await client.expect_nothing()
    # the properties are back to what the client has, and updates go on
    assert [c.value for c in column.controls] == ["a"] and text.style == {"size": 1}
    column.controls.append(vorn.Text("b"))
    session.update()
    message = await client.recv()
    assert message[0] == 2 and message[1]["patch"][1][3]["value"] == "b"
    client.close()
    await server.close()


def test_data_and_underscore_attributes_stay_in_python():
    row = vorn.Row(data={"done": False})
    row._cache = [object()]
    row.data["done"] = True
    row["_internals"] = {"uid": "x"}  # client internals are reached as items
    assert row.data == {"done": True} and "data" not in row.props and "_cache" not in row.props
    assert sent(row) == {"_c": "Row", "_i": sent(row)["_i"], "controls": [], "_internals": {"uid": "x"}}


# --- page methods ---------------------------------------------------------------------------

@async_test
async def test_page_go_open_close_and_keyboard_events():
    seen = []
    dialog = vorn.Control("AlertDialog", title="Sure?")

    def main(page):
        page.on_keyboard_event = lambda e: seen.append((e.key, e.ctrl))
        page.on_route_change = lambda e: seen.append(e.route)
        page.add(vorn.Text("x"))

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    patch = (await client.register())["page_patch"]
    assert patch["on_keyboard_event"] is True
    page = next(iter(server.sessions)).page

    page.go("/settings")
    action, body = await client.recv()
    assert action == 5 and body["control_id"] == 1 and body["name"] == "push_route"
    assert body["args"] == {"route": "/settings"}
    client.send(5, {"control_id": 1, "call_id": body["call_id"], "result": None, "error": None})
    client.send(4, {"id": 1, "props": {"route": "/settings"}})
    client.send(3, {"target": 1, "name": "route_change", "data": {"route": "/settings"}})
    client.send(3, {"target": 1, "name": "keyboard_event",
                    "data": {"key": "S", "shift": False, "ctrl": True, "alt": False, "meta": False}})

    page.open(dialog)
    action, body = await client.recv()
    # The page's holders went out with the first page; opening adds the dialog to "_dialogs".
    assert action == 2 and body["id"] == patch["_dialogs"]["_i"] and patch["_overlay"]["_c"] == "Overlay"
    shown = body["patch"][1][3]
    assert shown["_c"] == "AlertDialog" and shown["open"] is True
    page.close(dialog)
    assert (await client.recv())[1] == {"id": shown["_i"], "patch": [[0], [0, 0, "open", False]]}
    assert seen == ["/settings", ("S", True)] and page.route == "/settings"
    client.close()
    await server.close()


def test_reference_is_generated_from_the_classes():
    committed = (ROOT / "python" / "docs" / "reference.md").read_text()
    assert committed == generate(), "python/docs/reference.md is stale: run `vorn reference -o python/docs/reference.md`"
    for name in ("### Page", "`async go(route)`", "`on_keyboard_event`", "### KeyboardEvent", "### Alignment",
                 "`Alignment.CENTER_RIGHT`"):
        assert name in committed or name.replace("async ", "") in committed, name
