"""The typed classes of the buttons and toggles: their values read back typed, and what they put
on the wire."""

import pytest

import vorn


@pytest.mark.parametrize("control, expected", [
    (vorn.Checkbox("Agree"), False),
    (vorn.Checkbox("Agree", tristate=True), None),
    (vorn.Checkbox("Agree", value=1), True),
    (vorn.CupertinoCheckbox(value=True), True),
    (vorn.Switch("Wi-Fi"), False),
    (vorn.Slider(), 0.0),
    (vorn.Slider(min=2), 2.0),
    (vorn.Slider(3), 3.0),
    (vorn.RadioGroup(vorn.Radio(value="a")), None),
    (vorn.RadioGroup(value=1), "1"),
])
def test_values_read_back_typed(control, expected):
    assert control.value == expected
    assert type(control.value) is type(expected)


def test_assignments_put_the_wire_form_in():
    box = vorn.Checkbox(tristate=True, value=True)
    box.value = None
    assert "value" not in box.props and box.value is None
    slider = vorn.Slider(1)
    assert slider.props["value"] == 1.0 and isinstance(slider.props["value"], float)
    seg = vorn.SegmentedButton([vorn.Segment("1", label="One")], selected=[1])
    assert seg.props["selected"] == ["1"] and seg.selected == ["1"]
    assert seg.segments[0].props == {"value": "1", "label": "One"}


def test_range_slider_takes_and_gives_a_tuple():
    r = vorn.RangeSlider((0.2, 0.8), divisions=10)
    assert r.values == (0.2, 0.8)
    assert r.props["start_value"] == 0.2 and r.props["end_value"] == 0.8
    r.values = (1, 2)
    assert r.values == (1.0, 2.0)


def test_every_type_of_the_family_has_a_class():
    names = ["Button", "AdaptiveButton", "FilledButton", "FilledTonalButton", "OutlinedButton", "TextButton",
             "IconButton", "FilledIconButton", "FilledTonalIconButton", "OutlinedIconButton",
             "FloatingActionButton", "CupertinoButton", "CupertinoFilledButton", "CupertinoTintedButton", "Chip",
             "SegmentedButton", "Checkbox", "AdaptiveCheckbox", "CupertinoCheckbox", "Radio", "AdaptiveRadio",
             "CupertinoRadio", "RadioGroup", "Switch", "AdaptiveSwitch", "CupertinoSwitch", "Slider",
             "AdaptiveSlider", "CupertinoSlider", "RangeSlider"]
    for name in names:
        cls = getattr(vorn, name)
        assert cls.type_name == name and vorn.Control.registry[name] is cls
        assert cls.__doc__.strip()


def test_handlers_subscribe_to_events():
    chip = vorn.Chip("Tea", on_select=lambda e: None)
    assert chip.props["on_select"] is True and chip.selected is False
