"""Canvas shapes: the typed shapes and path elements send the drawing grammar, and a shape's
type name does not take the page control of the same name."""

import vorn
from vorn import canvas as cv
from vorn import codec
from vorn.controls.base import Control
from vorn.tree import Tree


def sent(control):
    tree = Tree(vorn.Page())
    tree.root.controls.append(control)
    return codec.unpackb(codec.packb(tree.initial()))["views"][0]["controls"][0]


def test_shapes_on_the_wire():
    canvas = sent(vorn.Canvas(shapes=[
        cv.Line(1, 2, 3, 4, paint=cv.Paint(color="red", style=cv.PaintingStyle.STROKE, stroke_dash_pattern=[5, 5])),
        cv.Path([cv.Path.MoveTo(1, 2), cv.Path.QuadraticTo(3, 4, 5, 6, w=0.5), cv.Path.ArcTo(7, 8, radius=2),
                 cv.Path.Close()]),
        cv.Points([(1, 2), {"x": 3, "y": 4}], point_mode=cv.PointMode.POLYGON),
        cv.Text(10, 20, "hi", alignment=vorn.Alignment(0, 0)),
    ], on_resize=lambda e: None))
    line, path, points, text = canvas["shapes"]
    assert line["_c"] == "Line" and (line["x1"], line["y1"], line["x2"], line["y2"]) == (1, 2, 3, 4)
    assert line["paint"] == {"color": "red", "style": "stroke", "stroke_dash_pattern": [5, 5]}
    assert path["elements"] == [
        {"_type": "MoveTo", "x": 1, "y": 2},
        {"_type": "QuadraticTo", "cp1x": 3, "cp1y": 4, "x": 5, "y": 6, "w": 0.5},
        {"_type": "ArcTo", "x": 7, "y": 8, "radius": 2, "rotation": 0, "large_arc": False, "clockwise": True},
        {"_type": "Close"},
    ]
    assert points["points"] == [{"x": 1, "y": 2}, {"x": 3, "y": 4}] and points["point_mode"] == "polygon"
    assert text["_c"] == "Text" and text["value"] == "hi" and text["alignment"] == {"x": 0, "y": 0}
    assert canvas["on_resize"] is True
    assert Control.registry["Text"] is vorn.Text and Control.registry["Image"] is vorn.Image


def test_resize_event_reads_canvas_sizes():
    from vorn.events import make_event
    event = make_event(vorn.Canvas(), "resize", {"w": 300.0, "h": 200.0}, None)
    assert (event.width, event.height) == (300.0, 200.0)
