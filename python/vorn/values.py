"""Typed values: the property grammars as small immutable dataclasses and enums.

Each value serialises to the map, number or text that the client decodes, so

    vorn.Container(alignment=vorn.Alignment.CENTER_RIGHT, padding=vorn.Padding.symmetric(horizontal=8))

sends {"x": 1.0, "y": 0.0} and {"left": 8, "top": 0, "right": 8, "bottom": 0}. The plain forms
(dicts, numbers, texts) keep working wherever a typed value is accepted. Fields left as None are
not sent: the client then applies its documented default.

Colors are texts everywhere: "#1E88E5", "#801E88E5" (with alpha), "red", "red100", "redaccent400",
a theme role such as "primary", any of them with an opacity after a comma ("red,0.5").
"""

from __future__ import annotations

import dataclasses
import datetime as _dt
import enum
from typing import Any, ClassVar, Optional, Sequence, Union

__all__ = [
    "WireValue", "Alignment", "Offset", "Size", "Padding", "Margin", "BorderRadius", "BorderStyle",
    "BorderSide", "Border", "BlurStyle", "BoxShadow", "TileMode", "LinearGradient", "RadialGradient",
    "SweepGradient", "FontWeight", "TextDecoration", "TextDecorationStyle", "TextOverflow",
    "TextBaseline", "TextStyle", "Duration", "AnimationCurve", "Animation", "AnimationStyle",
    "ControlState", "OutlinedBorder", "RoundedRectangleBorder", "StadiumBorder", "CircleBorder",
    "BeveledRectangleBorder", "ContinuousRectangleBorder", "MouseCursor", "VisualDensity",
    "ButtonStyle", "MainAxisAlignment", "CrossAxisAlignment", "TextAlign", "ImageFit", "ClipBehavior",
]


class WireValue:
    """Base of every typed value: ``to_wire()`` gives the form the client decodes. Typed values
    are immutable (lists given to them are kept as tuples), so the page need not compare them at
    every update()."""

    def __post_init__(self):
        for field in dataclasses.fields(self):
            value = getattr(self, field.name)
            if isinstance(value, list):
                object.__setattr__(self, field.name, tuple(value))

    def to_wire(self) -> Any:
        """The fields that are set, in declaration order, each in its own wire form."""
        out = {}
        for field in dataclasses.fields(self):
            value = getattr(self, field.name)
            if value is not None:
                out[field.metadata.get("wire", field.name)] = wire_form(value)
        return out


def wire_form(value):
    """A value with every typed part replaced by its wire form (controls stay as they are)."""
    if isinstance(value, WireValue):
        return value.to_wire()
    if isinstance(value, enum.Enum):
        return wire_form(value.value)
    if isinstance(value, dict):
        return {wire_form(k): wire_form(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [wire_form(v) for v in value]
    return value


def _value(cls):
    return dataclasses.dataclass(frozen=True)(cls)


# --- geometry ------------------------------------------------------------------------------

@_value
class Alignment(WireValue):
    """A point in a box: x and y from -1.0 (left, top) through 0.0 (center) to 1.0 (right, bottom)."""

    x: float = 0.0
    y: float = 0.0

    TOP_LEFT: ClassVar["Alignment"]
    TOP_CENTER: ClassVar["Alignment"]
    TOP_RIGHT: ClassVar["Alignment"]
    CENTER_LEFT: ClassVar["Alignment"]
    CENTER: ClassVar["Alignment"]
    CENTER_RIGHT: ClassVar["Alignment"]
    BOTTOM_LEFT: ClassVar["Alignment"]
    BOTTOM_CENTER: ClassVar["Alignment"]
    BOTTOM_RIGHT: ClassVar["Alignment"]

    def to_wire(self):
        return {"x": float(self.x), "y": float(self.y)}


for _name, _x, _y in [("TOP_LEFT", -1, -1), ("TOP_CENTER", 0, -1), ("TOP_RIGHT", 1, -1),
                      ("CENTER_LEFT", -1, 0), ("CENTER", 0, 0), ("CENTER_RIGHT", 1, 0),
                      ("BOTTOM_LEFT", -1, 1), ("BOTTOM_CENTER", 0, 1), ("BOTTOM_RIGHT", 1, 1)]:
    setattr(Alignment, _name, Alignment(float(_x), float(_y)))


@_value
class Offset(WireValue):
    """A point or a shift in logical pixels."""

    x: float = 0.0
    y: float = 0.0


@_value
class Size(WireValue):
    width: float
    height: float


def _offset(value):
    if isinstance(value, tuple) and len(value) == 2:
        return Offset(*value)
    return value


@_value
class Padding(WireValue):
    """Insets of the four sides (also used for margins): ``Padding.all(8)``,
    ``Padding.symmetric(horizontal=16)``, ``Padding.only(left=4)``."""

    left: float = 0
    top: float = 0
    right: float = 0
    bottom: float = 0

    @classmethod
    def all(cls, value: float) -> "Padding":
        return cls(value, value, value, value)

    @classmethod
    def symmetric(cls, horizontal: float = 0, vertical: float = 0) -> "Padding":
        return cls(horizontal, vertical, horizontal, vertical)

    @classmethod
    def only(cls, left: float = 0, top: float = 0, right: float = 0, bottom: float = 0) -> "Padding":
        return cls(left, top, right, bottom)


Margin = Padding


@_value
class BorderRadius(WireValue):
    """Corner radii: ``BorderRadius.all(10)``, ``BorderRadius.only(top_left=10)``."""

    top_left: float = 0
    top_right: float = 0
    bottom_left: float = 0
    bottom_right: float = 0

    @classmethod
    def all(cls, radius: float) -> "BorderRadius":
        return cls(radius, radius, radius, radius)

    @classmethod
    def only(cls, top_left: float = 0, top_right: float = 0, bottom_left: float = 0,
             bottom_right: float = 0) -> "BorderRadius":
        return cls(top_left, top_right, bottom_left, bottom_right)

    @classmethod
    def horizontal(cls, left: float = 0, right: float = 0) -> "BorderRadius":
        return cls(left, right, left, right)

    @classmethod
    def vertical(cls, top: float = 0, bottom: float = 0) -> "BorderRadius":
        return cls(top, top, bottom, bottom)


class BorderStyle(str, enum.Enum):
    NONE = "none"
    SOLID = "solid"


@_value
class BorderSide(WireValue):
    """One side of a border. ``stroke_align``: -1.0 inside the edge (the default), 0.0 centred,
    1.0 outside."""

    width: Optional[float] = None
    color: Optional[str] = None
    stroke_align: Optional[float] = None
    style: Optional[BorderStyle] = None


@_value
class Border(WireValue):
    """Four border sides; a side left as None is no side. ``Border.all(2, "red")``."""

    top: Optional[BorderSide] = None
    right: Optional[BorderSide] = None
    bottom: Optional[BorderSide] = None
    left: Optional[BorderSide] = None

    @classmethod
    def all(cls, width: float = 1.0, color: Optional[str] = None) -> "Border":
        side = BorderSide(width, color)
        return cls(side, side, side, side)

    @classmethod
    def symmetric(cls, vertical: Optional[BorderSide] = None, horizontal: Optional[BorderSide] = None) -> "Border":
        """``vertical`` is the top and bottom side, ``horizontal`` the left and right side."""
        return cls(vertical, horizontal, vertical, horizontal)


class BlurStyle(str, enum.Enum):
    NORMAL = "normal"
    SOLID = "solid"
    OUTER = "outer"
    INNER = "inner"


@_value
class BoxShadow(WireValue):
    """A shadow; ``offset`` is an :class:`Offset` or an (x, y) tuple."""

    color: Optional[str] = None
    offset: Union[Offset, tuple, None] = None
    blur_radius: Optional[float] = None
    spread_radius: Optional[float] = None
    blur_style: Optional[BlurStyle] = None

    def to_wire(self):
        return WireValue.to_wire(dataclasses.replace(self, offset=_offset(self.offset)))


# --- gradients -----------------------------------------------------------------------------

class TileMode(str, enum.Enum):
    CLAMP = "clamp"
    REPEATED = "repeated"
    MIRROR = "mirror"
    DECAL = "decal"


class _Gradient(WireValue):
    kind: ClassVar[str] = ""

    def to_wire(self):
        return {"_type": self.kind, **WireValue.to_wire(self)}


@_value
class LinearGradient(_Gradient):
    """Colors along a line from ``begin`` to ``end`` (default center-left to center-right);
    ``stops`` are fractions, one per color; ``rotation`` in radians."""

    kind: ClassVar[str] = "linear"
    colors: Sequence[str] = ()
    begin: Optional[Alignment] = None
    end: Optional[Alignment] = None
    stops: Optional[Sequence[float]] = None
    tile_mode: Optional[TileMode] = None
    rotation: Optional[float] = None


@_value
class RadialGradient(_Gradient):
    """Colors in circles around ``center``; ``radius`` is a fraction of the shorter side."""

    kind: ClassVar[str] = "radial"
    colors: Sequence[str] = ()
    center: Optional[Alignment] = None
    radius: Optional[float] = None
    focal: Optional[Alignment] = None
    focal_radius: Optional[float] = None
    stops: Optional[Sequence[float]] = None
    tile_mode: Optional[TileMode] = None
    rotation: Optional[float] = None


@_value
class SweepGradient(_Gradient):
    """Colors around ``center`` from ``start_angle`` to ``end_angle`` (radians)."""

    kind: ClassVar[str] = "sweep"
    colors: Sequence[str] = ()
    center: Optional[Alignment] = None
    start_angle: Optional[float] = None
    end_angle: Optional[float] = None
    stops: Optional[Sequence[float]] = None
    tile_mode: Optional[TileMode] = None
    rotation: Optional[float] = None


# --- text ----------------------------------------------------------------------------------

class FontWeight(str, enum.Enum):
    NORMAL = "normal"
    BOLD = "bold"
    W100 = "w100"
    W200 = "w200"
    W300 = "w300"
    W400 = "w400"
    W500 = "w500"
    W600 = "w600"
    W700 = "w700"
    W800 = "w800"
    W900 = "w900"


class TextDecoration(enum.IntFlag):
    """Combine with ``|``: ``TextDecoration.UNDERLINE | TextDecoration.LINE_THROUGH`` is 5."""

    NONE = 0
    UNDERLINE = 1
    OVERLINE = 2
    LINE_THROUGH = 4


class TextDecorationStyle(str, enum.Enum):
    SOLID = "solid"
    DOUBLE = "double"
    DOTTED = "dotted"
    DASHED = "dashed"
    WAVY = "wavy"


class TextOverflow(str, enum.Enum):
    CLIP = "clip"
    FADE = "fade"
    ELLIPSIS = "ellipsis"
    VISIBLE = "visible"


class TextBaseline(str, enum.Enum):
    ALPHABETIC = "alphabetic"
    IDEOGRAPHIC = "ideographic"


@_value
class TextStyle(WireValue):
    """A text style; unset fields inherit from the surrounding style. ``height`` is a multiple of
    the font size; ``shadow`` one :class:`BoxShadow` or a list; ``foreground`` a paint map."""

    size: Optional[float] = None
    weight: Optional[FontWeight] = None
    italic: Optional[bool] = None
    font_family: Optional[str] = None
    height: Optional[float] = None
    letter_spacing: Optional[float] = None
    word_spacing: Optional[float] = None
    color: Optional[str] = None
    bgcolor: Optional[str] = None
    decoration: Optional[TextDecoration] = None
    decoration_color: Optional[str] = None
    decoration_style: Optional[TextDecorationStyle] = None
    decoration_thickness: Optional[float] = None
    shadow: Union[BoxShadow, Sequence[BoxShadow], None] = None
    foreground: Optional[dict] = None
    overflow: Optional[TextOverflow] = None
    text_baseline: Optional[TextBaseline] = None


# --- time and animation --------------------------------------------------------------------

@_value
class Duration(WireValue):
    """A span of time sent as its parts (``Duration(seconds=1, milliseconds=500)``); a plain
    integer property value means milliseconds."""

    days: int = 0
    hours: int = 0
    minutes: int = 0
    seconds: int = 0
    milliseconds: int = 0
    microseconds: int = 0

    def to_wire(self):
        return {f.name: int(getattr(self, f.name)) for f in dataclasses.fields(self) if getattr(self, f.name)}


def _duration(value):
    if isinstance(value, _dt.timedelta):
        return Duration(microseconds=(value.days * 86400 + value.seconds) * 1_000_000 + value.microseconds)
    return value


class AnimationCurve(str, enum.Enum):
    LINEAR = "linear"
    BOUNCE_IN = "bounceIn"
    BOUNCE_IN_OUT = "bounceInOut"
    BOUNCE_OUT = "bounceOut"
    DECELERATE = "decelerate"
    EASE = "ease"
    EASE_IN = "easeIn"
    EASE_IN_BACK = "easeInBack"
    EASE_IN_CIRC = "easeInCirc"
    EASE_IN_CUBIC = "easeInCubic"
    EASE_IN_EXPO = "easeInExpo"
    EASE_IN_OUT = "easeInOut"
    EASE_IN_OUT_BACK = "easeInOutBack"
    EASE_IN_OUT_CIRC = "easeInOutCirc"
    EASE_IN_OUT_CUBIC = "easeInOutCubic"
    EASE_IN_OUT_CUBIC_EMPHASIZED = "easeInOutCubicEmphasized"
    EASE_IN_OUT_EXPO = "easeInOutExpo"
    EASE_IN_OUT_QUAD = "easeInOutQuad"
    EASE_IN_OUT_QUART = "easeInOutQuart"
    EASE_IN_OUT_QUINT = "easeInOutQuint"
    EASE_IN_OUT_SINE = "easeInOutSine"
    EASE_IN_QUAD = "easeInQuad"
    EASE_IN_QUART = "easeInQuart"
    EASE_IN_QUINT = "easeInQuint"
    EASE_IN_SINE = "easeInSine"
    EASE_IN_TO_LINEAR = "easeInToLinear"
    EASE_OUT = "easeOut"
    EASE_OUT_BACK = "easeOutBack"
    EASE_OUT_CIRC = "easeOutCirc"
    EASE_OUT_CUBIC = "easeOutCubic"
    EASE_OUT_EXPO = "easeOutExpo"
    EASE_OUT_QUAD = "easeOutQuad"
    EASE_OUT_QUART = "easeOutQuart"
    EASE_OUT_QUINT = "easeOutQuint"
    EASE_OUT_SINE = "easeOutSine"
    ELASTIC_IN = "elasticIn"
    ELASTIC_IN_OUT = "elasticInOut"
    ELASTIC_OUT = "elasticOut"
    FAST_LINEAR_TO_SLOW_EASE_IN = "fastLinearToSlowEaseIn"
    FAST_OUT_SLOW_IN = "fastOutSlowIn"
    LINEAR_TO_EASE_OUT = "linearToEaseOut"
    SLOW_MIDDLE = "slowMiddle"


@_value
class Animation(WireValue):
    """An implicit animation: ``duration`` in milliseconds (or a :class:`Duration` or
    ``datetime.timedelta``) and a ``curve``. A property may also take ``True`` (1 s, linear) or
    an integer (that many milliseconds, linear)."""

    duration: Union[int, Duration, _dt.timedelta] = 0
    curve: Optional[AnimationCurve] = None

    def to_wire(self):
        return WireValue.to_wire(dataclasses.replace(self, duration=_duration(self.duration)))


@_value
class AnimationStyle(WireValue):
    """Durations and curves of a popup's opening and closing animation."""

    duration: Union[int, Duration, _dt.timedelta, None] = None
    reverse_duration: Union[int, Duration, _dt.timedelta, None] = None
    curve: Optional[AnimationCurve] = None
    reverse_curve: Optional[AnimationCurve] = None

    def to_wire(self):
        return WireValue.to_wire(dataclasses.replace(
            self, duration=_duration(self.duration), reverse_duration=_duration(self.reverse_duration)))


# --- shapes, states and button style -------------------------------------------------------

class ControlState(str, enum.Enum):
    """Keys of a per-state value: ``{ControlState.HOVERED: "red", ControlState.DEFAULT: "blue"}``.
    The first key (in the order written) that names a state the control is in wins."""

    HOVERED = "hovered"
    FOCUSED = "focused"
    PRESSED = "pressed"
    DRAGGED = "dragged"
    SELECTED = "selected"
    SCROLLED_UNDER = "scrolledUnder"
    DISABLED = "disabled"
    ERROR = "error"
    DEFAULT = "default"


class OutlinedBorder(WireValue):
    kind: ClassVar[str] = ""

    def to_wire(self):
        return {"_type": self.kind, **WireValue.to_wire(self)}


@_value
class RoundedRectangleBorder(OutlinedBorder):
    kind: ClassVar[str] = "roundedRectangle"
    radius: Union[float, BorderRadius, None] = None
    side: Optional[BorderSide] = None


@_value
class StadiumBorder(OutlinedBorder):
    kind: ClassVar[str] = "stadium"
    side: Optional[BorderSide] = None


@_value
class CircleBorder(OutlinedBorder):
    kind: ClassVar[str] = "circle"
    side: Optional[BorderSide] = None
    eccentricity: Optional[float] = None


@_value
class BeveledRectangleBorder(OutlinedBorder):
    kind: ClassVar[str] = "beveledRectangle"
    radius: Union[float, BorderRadius, None] = None
    side: Optional[BorderSide] = None


@_value
class ContinuousRectangleBorder(OutlinedBorder):
    kind: ClassVar[str] = "continuousRectangle"
    radius: Union[float, BorderRadius, None] = None
    side: Optional[BorderSide] = None


class MouseCursor(str, enum.Enum):
    ALIAS = "alias"
    ALL_SCROLL = "allScroll"
    BASIC = "basic"
    CELL = "cell"
    CLICK = "click"
    CONTEXT_MENU = "contextMenu"
    COPY = "copy"
    DISAPPEARING = "disappearing"
    FORBIDDEN = "forbidden"
    GRAB = "grab"
    GRABBING = "grabbing"
    HELP = "help"
    MOVE = "move"
    NO_DROP = "noDrop"
    NONE = "none"
    PRECISE = "precise"
    PROGRESS = "progress"
    RESIZE_COLUMN = "resizeColumn"
    RESIZE_DOWN = "resizeDown"
    RESIZE_DOWN_LEFT = "resizeDownLeft"
    RESIZE_DOWN_RIGHT = "resizeDownRight"
    RESIZE_LEFT = "resizeLeft"
    RESIZE_LEFT_RIGHT = "resizeLeftRight"
    RESIZE_RIGHT = "resizeRight"
    RESIZE_ROW = "resizeRow"
    RESIZE_UP = "resizeUp"
    RESIZE_UP_DOWN = "resizeUpDown"
    RESIZE_UP_LEFT = "resizeUpLeft"
    RESIZE_UP_LEFT_DOWN_RIGHT = "resizeUpLeftDownRight"
    RESIZE_UP_RIGHT = "resizeUpRight"
    RESIZE_UP_RIGHT_DOWN_LEFT = "resizeUpRightDownLeft"
    TEXT = "text"
    VERTICAL_TEXT = "verticalText"
    WAIT = "wait"
    ZOOM_IN = "zoomIn"
    ZOOM_OUT = "zoomOut"


class VisualDensity(str, enum.Enum):
    STANDARD = "standard"
    COMPACT = "compact"
    COMFORTABLE = "comfortable"
    ADAPTIVE_PLATFORM_DENSITY = "adaptivePlatformDensity"


@_value
class ButtonStyle(WireValue):
    """The "style" of buttons. Most fields take a plain value for every state or a dict from
    :class:`ControlState` to values (``bgcolor={ControlState.HOVERED: "red",
    ControlState.DEFAULT: "blue"}``)."""

    color: Any = None
    bgcolor: Any = None
    overlay_color: Any = None
    shadow_color: Any = None
    icon_color: Any = None
    elevation: Any = None
    padding: Any = None
    side: Any = None
    shape: Any = None
    text_style: Any = None
    icon_size: Any = None
    mouse_cursor: Any = None
    fixed_size: Any = None
    minimum_size: Any = None
    maximum_size: Any = None
    alignment: Optional[Alignment] = None
    visual_density: Optional[VisualDensity] = None
    animation_duration: Union[int, Duration, _dt.timedelta, None] = None
    enable_feedback: Optional[bool] = None

    def to_wire(self):
        return WireValue.to_wire(dataclasses.replace(self, animation_duration=_duration(self.animation_duration)))


# --- layout enumerations -------------------------------------------------------------------

class MainAxisAlignment(str, enum.Enum):
    START = "start"
    END = "end"
    CENTER = "center"
    SPACE_BETWEEN = "spaceBetween"
    SPACE_AROUND = "spaceAround"
    SPACE_EVENLY = "spaceEvenly"


class CrossAxisAlignment(str, enum.Enum):
    START = "start"
    END = "end"
    CENTER = "center"
    STRETCH = "stretch"
    BASELINE = "baseline"


class TextAlign(str, enum.Enum):
    LEFT = "left"
    RIGHT = "right"
    CENTER = "center"
    JUSTIFY = "justify"
    START = "start"
    END = "end"


class ImageFit(str, enum.Enum):
    FILL = "fill"
    CONTAIN = "contain"
    COVER = "cover"
    FIT_WIDTH = "fitWidth"
    FIT_HEIGHT = "fitHeight"
    NONE = "none"
    SCALE_DOWN = "scaleDown"


class ClipBehavior(str, enum.Enum):
    NONE = "none"
    HARD_EDGE = "hardEdge"
    ANTI_ALIAS = "antiAlias"
    ANTI_ALIAS_WITH_SAVE_LAYER = "antiAliasWithSaveLayer"


# --- box decoration ------------------------------------------------------------------------

class BlendMode(str, enum.Enum):
    CLEAR = "clear"
    SRC = "src"
    DST = "dst"
    SRC_OVER = "srcOver"
    DST_OVER = "dstOver"
    SRC_IN = "srcIn"
    DST_IN = "dstIn"
    SRC_OUT = "srcOut"
    DST_OUT = "dstOut"
    SRC_A_TOP = "srcATop"
    DST_A_TOP = "dstATop"
    XOR = "xor"
    PLUS = "plus"
    MODULATE = "modulate"
    SCREEN = "screen"
    OVERLAY = "overlay"
    DARKEN = "darken"
    LIGHTEN = "lighten"
    COLOR_DODGE = "colorDodge"
    COLOR_BURN = "colorBurn"
    HARD_LIGHT = "hardLight"
    SOFT_LIGHT = "softLight"
    DIFFERENCE = "difference"
    EXCLUSION = "exclusion"
    MULTIPLY = "multiply"
    HUE = "hue"
    SATURATION = "saturation"
    COLOR = "color"
    LUMINOSITY = "luminosity"


class ImageRepeat(str, enum.Enum):
    REPEAT = "repeat"
    REPEAT_X = "repeatX"
    REPEAT_Y = "repeatY"
    NO_REPEAT = "noRepeat"


@_value
class ColorFilter(WireValue):
    """A color blended onto an image (or a whole container) with a blend mode."""

    color: str = "black"
    blend_mode: BlendMode = BlendMode.SRC_OVER


@_value
class Blur(WireValue):
    """A Gaussian blur of what lies behind a container; ``Blur(4)`` blurs both axes by 4."""

    sigma_x: float = 0.0
    sigma_y: Optional[float] = None
    tile_mode: Optional[TileMode] = None

    def to_wire(self):
        return {"sigma_x": self.sigma_x, "sigma_y": self.sigma_x if self.sigma_y is None else self.sigma_y,
                **({"tile_mode": wire_form(self.tile_mode)} if self.tile_mode is not None else {})}


@_value
class DecorationImage(WireValue):
    """An image painted in a box: ``src`` is a path of the assets folder, an address or bytes."""

    src: Union[str, bytes, None] = None
    fit: Optional["ImageFit"] = None
    alignment: Optional[Alignment] = None
    repeat: Optional[ImageRepeat] = None
    opacity: Optional[float] = None
    color_filter: Optional[ColorFilter] = None
    invert_colors: Optional[bool] = None
    scale: Optional[float] = None


@_value
class BoxDecoration(WireValue):
    """Everything a box paints: color, gradient, image, border, radii, shadows (Container's
    ``foreground_decoration``, tooltips' ``decoration``)."""

    bgcolor: Optional[str] = None
    gradient: Union[LinearGradient, RadialGradient, SweepGradient, None] = None
    image: Optional[DecorationImage] = None
    border: Optional[Border] = None
    border_radius: Union[BorderRadius, float, None] = None
    shadows: Union[BoxShadow, Sequence[BoxShadow], None] = None
    blend_mode: Optional[BlendMode] = None
    shape: Optional[str] = None


__all__ += ["BlendMode", "ImageRepeat", "ColorFilter", "Blur", "DecorationImage", "BoxDecoration"]
