"""The counter example driven through the pytest plugin (vorn.testing), as its users would."""

import sys

import pytest
from support import ROOT

import vorn

sys.path.insert(0, str(ROOT / "examples" / "counter"))
from main import main  # noqa: E402


def test_counter_counts_taps(vorn_app, tmp_path):
    app = vorn_app(main)
    assert app.find_by_text("0").count == 1
    assert app.find_by_text("1").count == 0
    app.tap("Add one")
    app.tap("Add one")
    assert app.find_by_text("2").count == 1, app.log()
    assert app.page.controls[0].value == "2"
    png = app.screenshot("counter", tmp_path / "counter.png")
    assert png[:8] == b"\x89PNG\r\n\x1a\n"


def test_tester_finds_by_key_tooltip_and_icon_and_drives_the_pointer(vorn_app):
    events = []

    def main(page):
        page.add(
            vorn.Container(vorn.Text("Hold me"), key="holder", width=160, height=60, bgcolor="amber",
                           on_long_press=lambda e: events.append("long_press"),
                           on_hover=lambda e: events.append(("hover", e.data))),
            vorn.IconButton(vorn.Icons.ADD, tooltip="Add", on_click=lambda e: events.append("add")),
        )

    app = vorn_app(main)
    holder = app.find_by_key("holder")
    assert holder.count == 1 and app.find_by_key("nobody").count == 0
    assert app.find_by_text_containing("^Hold").count == 1
    app.long_press(holder)
    assert "long_press" in events
    app.hover(holder)
    assert ("hover", True) in events
    app.tap(app.find_by_tooltip("Add"))
    assert "add" in events
    assert app.find_by_icon(int(vorn.Icons.ADD)).count == 1
    with pytest.raises(vorn.InvokeError, match="Icon not found"):
        app.find_by_icon(0x01FFFF)
    with pytest.raises(vorn.InvokeError, match="does not take text"):
        app.enter_text(holder, "typed")
