"""Decorated containers and responsive rows: the typed decoration values send the box grammar."""

import pytest

import vorn
from vorn import codec
from vorn.tree import Tree


def sent(control):
    tree = Tree(vorn.Page())
    tree.root.controls.append(control)
    return codec.unpackb(codec.packb(tree.initial()))["views"][0]["controls"][0]


@pytest.mark.parametrize("value, wire", [
    (vorn.Blur(3), {"sigma_x": 3, "sigma_y": 3}),
    (vorn.Blur(2, 5, vorn.TileMode.MIRROR), {"sigma_x": 2, "sigma_y": 5, "tile_mode": "mirror"}),
    (vorn.ColorFilter("red", vorn.BlendMode.MULTIPLY), {"color": "red", "blend_mode": "multiply"}),
    (vorn.DecorationImage(b"\x89PNG", fit=vorn.ImageFit.COVER, repeat=vorn.ImageRepeat.REPEAT_Y,
                          alignment=vorn.Alignment(0, 1)),
     {"src": b"\x89PNG", "fit": "cover", "alignment": {"x": 0, "y": 1}, "repeat": "repeatY"}),
    (vorn.BoxDecoration(bgcolor="red", border_radius=vorn.BorderRadius(1, 2, 3, 4),
                        shadows=[vorn.BoxShadow("black", (1, 2), blur_radius=3)], blend_mode=vorn.BlendMode.SCREEN),
     {"bgcolor": "red", "border_radius": {"top_left": 1, "top_right": 2, "bottom_left": 3, "bottom_right": 4},
      "shadows": [{"color": "black", "offset": {"x": 1, "y": 2}, "blur_radius": 3}], "blend_mode": "screen"}),
])
def test_decoration_values(value, wire):
    assert sent(vorn.Container(foreground_decoration=value))["foreground_decoration"] == wire


def test_container_and_responsive_row():
    box = sent(vorn.Container(gradient=vorn.SweepGradient(["red", "blue"], end_angle=3.14),
                              border=vorn.Border(top=vorn.BorderSide(4, "red", stroke_align=1)),
                              image=vorn.DecorationImage("a.png", opacity=0.5), ink=True))
    assert box["gradient"] == {"_type": "sweep", "colors": ["red", "blue"], "end_angle": 3.14}
    assert box["border"] == {"top": {"width": 4, "color": "red", "stroke_align": 1}}
    assert box["image"] == {"src": "a.png", "opacity": 0.5}
    row = sent(vorn.ResponsiveRow([vorn.Text("a", col={"sm": 6})], columns={"md": 6}, spacing=4))
    assert row["columns"] == {"md": 6} and row["spacing"] == 4
    assert row["controls"][0]["col"] == {"sm": 6}
