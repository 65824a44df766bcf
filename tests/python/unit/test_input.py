"""The typed classes of text input: values read back as text, typed values put their wire forms
in, and the focus token changes with every request."""

import pytest

import vorn
from vorn.controls.base import wire_problem


@pytest.mark.parametrize("control", [
    vorn.TextField(), vorn.CupertinoTextField(), vorn.AdaptiveTextField(), vorn.AutoComplete(), vorn.SearchBar(),
])
def test_values_are_text(control):
    assert control.value == ""
    control.value = 12
    assert control.value == "12" and control.props["value"] == "12"
    control.value = None
    assert control.value == ""


def test_typed_values_go_to_the_wire():
    field = vorn.TextField(input_filter=vorn.InputFilter("^[0-9]*$", case_sensitive=False),
                           selection=vorn.TextSelection(1, 3))
    assert wire_problem(field.props) is None
    assert field.props["input_filter"].to_wire()["regex_string"] == "^[0-9]*$"
    assert field.props["selection"].to_wire() == {"base_offset": 1, "extent_offset": 3,
                                                  "affinity": "downstream", "directional": False}
    # A suggestion given one half gets the other.
    assert vorn.AutoCompleteSuggestion(value="Pear").to_wire() == {"key": "Pear", "value": "Pear"}
    assert vorn.AutoCompleteSuggestion(key="p").to_wire() == {"key": "p", "value": "p"}


def test_focus_requests_use_new_tokens():
    field = vorn.TextField()
    field.request_focus()
    first = field.props["focus"]
    field.request_focus()
    assert field.props["focus"] != first
