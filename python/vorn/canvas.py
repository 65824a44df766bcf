"""Shapes for :class:`vorn.Canvas`: each is a small control whose properties are one drawing
command, painted in the order of ``Canvas(shapes=[...])``. Coordinates are logical pixels of the
canvas, angles radians (clockwise from the x axis)::

    from vorn import canvas as cv
    vorn.Canvas(shapes=[
        cv.Circle(100, 100, 40, paint=cv.Paint(color="primary")),
        cv.Line(0, 0, 200, 200, paint=cv.Paint(stroke_width=3, stroke_dash_pattern=[6, 4])),
        cv.Path([cv.Path.MoveTo(10, 10), cv.Path.LineTo(90, 10), cv.Path.Close()],
                paint=cv.Paint(style=cv.PaintingStyle.STROKE)),
    ], expand=True)

Changing a shape's property and calling ``update()`` repaints the canvas (no view is rebuilt).
"""

from __future__ import annotations

import dataclasses
import enum
from typing import Any, ClassVar, Optional, Sequence

from .controls.base import Control
from .values import WireValue, _value

__all__ = [
    "PaintingStyle", "StrokeCap", "StrokeJoin", "PointMode", "Paint", "Shape", "Line", "Circle", "Arc",
    "Oval", "Rect", "Path", "Points", "Shadow", "Text", "Image", "Color", "Fill",
]


class PaintingStyle(str, enum.Enum):
    FILL = "fill"
    STROKE = "stroke"


class StrokeCap(str, enum.Enum):
    BUTT = "butt"
    ROUND = "round"
    SQUARE = "square"


class StrokeJoin(str, enum.Enum):
    MITER = "miter"
    ROUND = "round"
    BEVEL = "bevel"


class PointMode(str, enum.Enum):
    POINTS = "points"
    LINES = "lines"
    POLYGON = "polygon"


@_value
class Paint(WireValue):
    """How a shape is painted: ``color`` or a ``gradient``, ``style`` fill or stroke,
    ``stroke_width`` (0 is a hairline), caps, joins, a ``stroke_dash_pattern`` of lengths (dash,
    gap, dash...), a ``blend_mode`` and anti-aliasing."""

    color: Optional[str] = None
    style: Optional[PaintingStyle] = None
    stroke_width: Optional[float] = None
    stroke_cap: Optional[StrokeCap] = None
    stroke_join: Optional[StrokeJoin] = None
    stroke_miter_limit: Optional[float] = None
    stroke_dash_pattern: Optional[Sequence[float]] = None
    gradient: Any = None
    blend_mode: Optional[str] = None
    anti_alias: Optional[bool] = None
    blur_image: Any = None


class Shape(Control):
    """Base of the canvas shapes. Shapes are not registered as page controls: their type names
    ("Text", "Image"...) mean drawing commands only inside a canvas."""

    coordinates: ClassVar[tuple] = ()

    def __init__(self, *args, **props):
        if len(args) > len(self.coordinates):
            raise TypeError(f"{type(self).__name__}() takes at most {len(self.coordinates)} positional arguments"
                            f" ({', '.join(self.coordinates)})")
        for name, value in zip(self.coordinates, args):
            props[name] = value
        super().__init__(**props)


def _shape(type_name: str):
    # Set after the class body so that the control registry (page controls by type name) keeps
    # the page's own "Text" and "Image".
    def apply(cls):
        cls.type_name = type_name
        return cls
    return apply


@_shape("Line")
class Line(Shape):
    """A line from (x1, y1) to (x2, y2), always stroked."""

    coordinates = ("x1", "y1", "x2", "y2")
    properties = {"x1": "number", "y1": "number", "x2": "number", "y2": "number", "paint": "Paint"}


@_shape("Circle")
class Circle(Shape):
    """A circle around (x, y)."""

    coordinates = ("x", "y", "radius")
    properties = {"x": "number", "y": "number", "radius": "number", "paint": "Paint"}


@_shape("Arc")
class Arc(Shape):
    """The arc of the ellipse inscribed in the box; with ``use_center`` a closed wedge."""

    coordinates = ("x", "y", "width", "height", "start_angle", "sweep_angle")
    properties = {"x": "number", "y": "number", "width": "number", "height": "number",
                  "start_angle": "radians", "sweep_angle": "radians", "use_center": "bool", "paint": "Paint"}


@_shape("Oval")
class Oval(Shape):
    """The ellipse inscribed in the box."""

    coordinates = ("x", "y", "width", "height")
    properties = {"x": "number", "y": "number", "width": "number", "height": "number", "paint": "Paint"}


@_shape("Rect")
class Rect(Shape):
    """A rectangle, with rounded corners when ``border_radius`` is given."""

    coordinates = ("x", "y", "width", "height")
    properties = {"x": "number", "y": "number", "width": "number", "height": "number",
                  "border_radius": "BorderRadius or number", "paint": "Paint"}


class _Element(WireValue):
    kind: ClassVar[str] = ""

    def to_wire(self):
        return {"_type": self.kind, **WireValue.to_wire(self)}


@_shape("Path")
class Path(Shape):
    """A path built from elements: ``Path([Path.MoveTo(0, 0), Path.LineTo(10, 10), Path.Close()])``."""

    coordinates = ("elements",)
    properties = {"elements": "list of Path.MoveTo, LineTo, QuadraticTo, CubicTo, Arc, ArcTo, Oval, Rect,"
                              " SubPath, Close", "paint": "Paint"}

    @_value
    class MoveTo(_Element):
        kind: ClassVar[str] = "MoveTo"
        x: float = 0
        y: float = 0

    @_value
    class LineTo(_Element):
        kind: ClassVar[str] = "LineTo"
        x: float = 0
        y: float = 0

    @_value
    class QuadraticTo(_Element):
        """A curve through control point (cp1x, cp1y) to (x, y); weight ``w`` 1 is a plain
        quadratic curve."""
        kind: ClassVar[str] = "QuadraticTo"
        cp1x: float = 0
        cp1y: float = 0
        x: float = 0
        y: float = 0
        w: float = 1

    @_value
    class CubicTo(_Element):
        kind: ClassVar[str] = "CubicTo"
        cp1x: float = 0
        cp1y: float = 0
        cp2x: float = 0
        cp2y: float = 0
        x: float = 0
        y: float = 0

    @_value
    class Arc(_Element):
        kind: ClassVar[str] = "Arc"
        x: float = 0
        y: float = 0
        width: float = 0
        height: float = 0
        start_angle: float = 0
        sweep_angle: float = 0

    @_value
    class ArcTo(_Element):
        """An elliptical arc from the current point to (x, y)."""
        kind: ClassVar[str] = "ArcTo"
        x: float = 0
        y: float = 0
        radius: float = 0
        rotation: float = 0
        large_arc: bool = False
        clockwise: bool = True

    @_value
    class Oval(_Element):
        kind: ClassVar[str] = "Oval"
        x: float = 0
        y: float = 0
        width: float = 0
        height: float = 0

    @_value
    class Rect(_Element):
        kind: ClassVar[str] = "Rect"
        x: float = 0
        y: float = 0
        width: float = 0
        height: float = 0
        border_radius: Any = None

    @_value
    class SubPath(_Element):
        kind: ClassVar[str] = "SubPath"
        elements: Sequence[Any] = ()
        x: float = 0
        y: float = 0

    @_value
    class Close(_Element):
        kind: ClassVar[str] = "Close"


@_shape("Points")
class Points(Shape):
    """Points as dots, as segments of consecutive pairs (``PointMode.LINES``) or as one polyline
    (``PointMode.POLYGON``)."""

    coordinates = ("points",)
    properties = {"points": "list of Offset or (x, y) maps", "point_mode": "PointMode", "paint": "Paint"}

    def __init__(self, *args, **props):
        super().__init__(*args, **props)
        points = self._props.get("points")
        if points is not None:
            self.points = [p if not isinstance(p, (tuple, list)) else {"x": p[0], "y": p[1]} for p in points]


@_shape("Shadow")
class Shadow(Shape):
    """The shadow of a path (list of ``Path`` elements) at an elevation."""

    coordinates = ("path",)
    properties = {"path": "list of Path elements", "color": "color", "elevation": "number",
                  "transparent_occluder": "bool"}


@_shape("Text")
class Text(Shape):
    """Text anchored at (x, y): ``alignment`` names the point of the text box at the anchor
    (top left by default); ``rotate`` turns it about the anchor."""

    coordinates = ("x", "y", "value")
    properties = {"x": "number", "y": "number", "value": "text", "spans": "list of TextSpan",
                  "style": "TextStyle", "alignment": "Alignment", "text_align": "TextAlign",
                  "max_lines": "int", "max_width": "number", "ellipsis": "text", "rotate": "radians"}


@_shape("Image")
class Image(Shape):
    """An image at (x, y), at its own size or into ``width`` x ``height``."""

    coordinates = ("src", "x", "y")
    properties = {"src": "address, file or bytes", "x": "number", "y": "number", "width": "number",
                  "height": "number", "paint": "Paint"}


@_shape("Color")
class Color(Shape):
    """The whole canvas filled with a color in a blend mode."""

    coordinates = ("color",)
    properties = {"color": "color", "blend_mode": "BlendMode"}


@_shape("Fill")
class Fill(Shape):
    """The whole canvas painted with a paint (a gradient, say)."""

    coordinates = ("paint",)
    properties = {"paint": "Paint"}
