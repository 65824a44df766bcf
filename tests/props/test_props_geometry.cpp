// Geometry and decoration grammars, animation values, cursors, paints and url values.

#include "models/control.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/animations.h"
#include "props/borders.h"
#include "props/decoration.h"
#include "props/geometry.h"
#include "props/gradients.h"
#include "props/launch_url.h"
#include "props/mouse_cursor.h"
#include "props/paint.h"
#include "session/vorn_backend.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <limits>

// Exercises the property parsers that turn loosely typed backend Values into margins, borders,
// shapes, decorations, gradients, animations, cursors, paints and launchable URLs. The tests cover
// the forms each parser accepts and the inputs that instead give a default, std::nullopt or a
// TypeError. Each private slot is one Qt Test case, and a slot ending in _data feeds rows to the
// slot of the same name without the suffix. The map and list helpers build literal inputs, and
// registering Value as a metatype lets it travel through QTest data columns. Some cases swap
// process-wide hooks (the diagnostics sink, the URL opener, the allowed schemes) and restore them
// before their final comparisons.
Q_DECLARE_METATYPE(Value)

namespace {

// Wraps a braced initializer into a ValueMap so nested literal inputs stay on one line.
ValueMap map(std::initializer_list<ValueMap::Entry> entries) { return ValueMap(entries); }
// Same as map, for ValueList.
ValueList list(std::initializer_list<Value> values) { return ValueList(values); }

// Collects every line the diagnostics sink receives. decorationImages clears it before use and
// counts the entries afterwards.
QStringList g_diagnostics;
void captureDiagnostic(const QString &line) { g_diagnostics.append(line); }

} // namespace

// Qt Test fixture. Slots run in declaration order, and hooks set inside a slot are reset within
// that slot so later slots see the defaults.
class TestPropsGeometry : public QObject {
    Q_OBJECT
private slots:
    void insets_data()
    {
        QTest::addColumn<Value>("input");
        QTest::addColumn<QMarginsF>("expected");
        // A bare number, int or double, fills all four sides.
        QTest::newRow("int") << Value(8) << QMarginsF(8, 8, 8, 8);
        QTest::newRow("double") << Value(8.5) << QMarginsF(8.5, 8.5, 8.5, 8.5);
        // Sides missing from a map default to 0, and a numeric string such as "4" is accepted
        // inside a map.
        QTest::newRow("map left only") << Value(map({{"left", 8}})) << QMarginsF(8, 0, 0, 0);
        QTest::newRow("map all") << Value(map({{"left", 1}, {"top", 2}, {"right", 3}, {"bottom", "4"}}))
                                 << QMarginsF(1, 2, 3, 4);
    }
    // Runs every row through both the plain and the directional parser, so the two must agree on
    // the accepted forms.
    void insets()
    {
        QFETCH(Value, input);
        QFETCH(QMarginsF, expected);
        QCOMPARE(*parseEdgeInsets(input), expected);
        const auto directional = *parseEdgeInsetsDirectional(input);
        // Resolving left-to-right maps start to left and end to right, so the result equals the
        // plain margins.
        QCOMPARE(directional.resolve(Qt::LeftToRight), expected);
        // Right-to-left swaps only the horizontal sides. For "map left only", (8,0,0,0) becomes
        // (0,0,8,0).
        QCOMPARE(directional.resolve(Qt::RightToLeft),
                 QMarginsF(expected.right(), expected.top(), expected.left(), expected.bottom()));
    }

    void insetErrorsAndStates()
    {
        // A null Value gives back the caller's default unchanged instead of throwing.
        QCOMPARE(parseEdgeInsets(Value(), QMarginsF(1, 1, 1, 1)), QMarginsF(1, 1, 1, 1));
        // A bare string is rejected at the top level, even though a numeric string is accepted as
        // a map field.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseEdgeInsets(Value("8")));
        const auto padding = parseWidgetStatePadding(Value(map({{"hovered", 4}, {"default", map({{"top", 2}})}})));
        // A state key holding a number expands to equal margins on all sides, like a bare number
        // does.
        QCOMPARE(*padding->resolve(WidgetState::Hovered), QMarginsF(4, 4, 4, 4));
        // The empty state set falls through to the "default" key.
        QCOMPARE(*padding->resolve({}), QMarginsF(0, 2, 0, 0));
        // A plain inset map is one value for every state.
        const auto plain = parseWidgetStatePadding(Value(map({{"left", 3}})));
        QCOMPARE(*plain->resolve(WidgetState::Pressed), QMarginsF(3, 0, 0, 0));
    }

    void radiiAndAlignment()
    {
        // A single number is one circular radius for all four corners.
        QCOMPARE(*parseBorderRadius(Value(10)), BorderRadius::circular(10));
        // Unnamed corners of a map default to 0.
        QCOMPARE(*parseBorderRadius(Value(map({{"top_left", 10}}))), (BorderRadius{10, 0, 0, 0}));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseBorderRadius(Value("10")));
        // Unlike parseBorderRadius, parseRadius gives the fallback for a non-numeric value instead
        // of throwing.
        QCOMPARE(parseRadius(Value("x"), 2.0), 2.0);
        // A missing y is 0, so x -1 alone is the left middle.
        QCOMPARE(*parseAlignment(Value(map({{"x", -1}}))), Alignment::centerLeft());
        // Alignment coordinates run from -1 to 1 across the rect. (1,1) in a 10x20 rect lands on
        // the corner (10,20).
        QCOMPARE(Alignment({1, 1}).withinRect(QRectF(0, 0, 10, 20)), QPointF(10, 20));
    }

    void borderSides()
    {
        const auto side = parseBorderSide(Value(map({{"color", "red"}})), nullptr);
        // Defaults for a side map that names only a color: width 1, strokeAlign -1, solid style.
        QCOMPARE(side->width, 1.0);
        QCOMPARE(side->strokeAlign, -1.0);
        QCOMPARE(side->style, BorderStyle::Solid);
        // The named color comes from the parser's own palette, not Qt's named colors. The same
        // name maps to the same rgba wherever it appears in these tests.
        QCOMPARE(side->color.rgba(), 0xFFF44336u);
        // An empty map is still a side; it takes the color passed as the third argument.
        QCOMPARE(parseBorderSide(Value(map({})), nullptr, QColor(Qt::blue))->color, QColor(Qt::blue));
        // Null means no side at all, not a default side.
        QCOMPARE(parseBorderSide(Value(), nullptr), std::nullopt);

        // Only top is given. It inherits the default color green, and the other three sides are
        // "none".
        const auto border = parseBorder(Value(map({{"top", map({{"width", 2}})}})), nullptr, QColor(Qt::green));
        QCOMPARE(border->top.width, 2.0);
        QCOMPARE(border->top.color, QColor(Qt::green));
        QVERIFY(border->left.isNone());
        // A border must be a map; a style-like string is a type error.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseBorder(Value("solid"), nullptr));
    }

    void widgetStateBorderSide()
    {
        const auto plain = parseWidgetStateBorderSide(Value(map({{"width", 3}})), nullptr);
        // A plain side map is one side for every state, including the empty set.
        QCOMPARE(plain->resolve({}).width, 3.0);
        QCOMPARE(plain->resolve(WidgetState::Focused).width, 3.0);

        const auto focusedOnly = parseWidgetStateBorderSide(Value(map({{"focused", map({{"width", 2}})}})), nullptr);
        // With only a state key and no default, unmatched states resolve to a "none" side rather
        // than throwing.
        QVERIFY(focusedOnly->resolve({}).isNone());
        QCOMPARE(focusedOnly->resolve(WidgetState::Focused).width, 2.0);

        // Keys are taken as they come (lower-cased), in order; an empty key is no default.
        const auto ordered = parseWidgetStateBorderSide(
            Value(map({{" Pressed ", map({{"width", 5}})}, {"hovered", map({{"width", 6}})}, {"", map({{"width", 7}})}})),
            nullptr);
        // When several keys match, the earlier key wins. The trimmed, lower-cased " Pressed "
        // precedes "hovered", so the width is 5, not 6.
        QCOMPARE(ordered->resolve(WidgetState::Pressed | WidgetState::Hovered).width, 5.0);
        QCOMPARE(ordered->resolve(WidgetState::Hovered).width, 6.0);
        QVERIFY(ordered->resolve({}).isNone());
        // A bare string is neither a side map nor a state map.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseWidgetStateBorderSide(Value("red"), nullptr));
    }

    void shapes_data()
    {
        QTest::addColumn<Value>("input");
        // A -1 row means the parser returns the passed default unchanged.
        QTest::addColumn<int>("kind"); // -1: the default
        QTest::newRow("rounded") << Value(map({{"_type", "roundedRectangle"}, {"radius", 4}})) << int(ShapeKind::RoundedRectangle);
        QTest::newRow("stadium") << Value(map({{"_type", "stadium"}})) << int(ShapeKind::Stadium);
        // Type names are matched without regard to case ("CIRCLE", "beveledrectangle"), and extra
        // keys such as eccentricity are allowed.
        QTest::newRow("circle") << Value(map({{"_type", "CIRCLE"}, {"eccentricity", 0.5}})) << int(ShapeKind::Circle);
        QTest::newRow("beveled") << Value(map({{"_type", "beveledrectangle"}})) << int(ShapeKind::BeveledRectangle);
        QTest::newRow("continuous") << Value(map({{"_type", "continuousrectangle"}})) << int(ShapeKind::ContinuousRectangle);
        // An unknown or missing _type, or a null input, falls back to the default instead of
        // failing.
        QTest::newRow("unknown type") << Value(map({{"_type", "star"}})) << -1;
        QTest::newRow("no type") << Value(map({{"radius", 4}})) << -1;
        QTest::newRow("null") << Value() << -1;
    }
    void shapes()
    {
        QFETCH(Value, input);
        QFETCH(int, kind);
        // Stadium is used as the default so that fallback rows are told apart from rows that parse
        // to a different kind.
        const OutlinedBorder def = OutlinedBorder::ofKind(ShapeKind::Stadium);
        const auto shape = parseOutlinedBorder(input, nullptr, def);
        QVERIFY(shape);
        if (kind < 0) {
            QCOMPARE(*shape, def);
            return;
        }
        QCOMPARE(int(shape->kind), kind);
        // No side key was given, so every parsed shape has an empty outline.
        QVERIFY(shape->side.isNone());
        const QRectF box(0, 0, 100, 40);
        const QPainterPath path = shape->path(box);
        QVERIFY(!path.isEmpty());
        // The path must fit inside the box, with 0.01 of slack for curve rounding, and must cover
        // its center.
        QVERIFY(box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
        QVERIFY(path.contains(box.center()));
    }

    void shapeDetails()
    {
        const auto rounded = parseShape(
            Value(map({{"_type", "roundedrectangle"}, {"radius", 10}, {"side", map({{"width", 2}})}})), nullptr);
        QCOMPARE(rounded->radius, BorderRadius::circular(10));
        QCOMPARE(rounded->side.width, 2.0);
        // Rounded corners are cut off: the very corner is outside, the middle of an edge inside.
        const QPainterPath p = rounded->path(QRectF(0, 0, 100, 40));
        // With radius 10, the point (0.5,0.5) lies outside the corner arc, while (50,0.5) on the
        // straight top edge is inside.
        QVERIFY(!p.contains(QPointF(0.5, 0.5)));
        QVERIFY(p.contains(QPointF(50, 0.5)));
        // Eccentricity stretches the circle towards the box.
        OutlinedBorder circle = OutlinedBorder::ofKind(ShapeKind::Circle);
        // At eccentricity 0 the circle's diameter is the shorter side: 40 in a 100x40 box. At
        // eccentricity 1 it stretches to the full width of 100.
        QCOMPARE(circle.path(QRectF(0, 0, 100, 40)).boundingRect().width(), 40.0);
        circle.eccentricity = 1.0;
        QCOMPARE(circle.path(QRectF(0, 0, 100, 40)).boundingRect().width(), 100.0);

        const auto states = parseWidgetStateOutlinedBorder(
            Value(map({{"pressed", map({{"_type", "stadium"}})}, {"default", map({{"_type", "circle"}})}})), nullptr);
        // State-keyed shapes resolve like the other WidgetState values: a matching state first,
        // then "default".
        QCOMPARE(states->resolve(WidgetState::Pressed)->kind, ShapeKind::Stadium);
        QCOMPARE(states->resolve({})->kind, ShapeKind::Circle);
    }

    void boxDecorationRules()
    {
        const DecorationContext context;
        const auto circle = parseBoxDecoration(
            Value(map({{"shape", "circle"}, {"border_radius", 8}, {"bgcolor", "red"}, {"blend_mode", "multiply"}})),
            context);
        // A circle shape discards border_radius, since the two cannot both apply.
        QCOMPARE(circle->shape, BoxShape::Circle);
        QCOMPARE(circle->borderRadius, std::nullopt);
        // The blend mode is kept here because a background color is present.
        QCOMPARE(circle->blendMode, BlendMode::Multiply);

        const auto imageOnly = parseBoxDecoration(
            Value(map({{"blend_mode", "multiply"}, {"image", map({{"src", Value::fromBytes("\x89PNG")}})}})), context);
        QVERIFY(imageOnly->image);
        // With only an image and no color or gradient, the blend mode is dropped even though it
        // was given.
        QCOMPARE(imageOnly->blendMode, std::nullopt);

        const auto gradient = parseBoxDecoration(
            Value(map({{"blend_mode", "screen"}, {"border_radius", 4},
                       {"gradient", map({{"_type", "linear"}, {"colors", list({"red", "blue"})}})}})),
            context);
        QCOMPARE(gradient->blendMode, BlendMode::Screen);
        QCOMPARE(gradient->borderRadius, BorderRadius::circular(4));
        // A gradient keeps the blend mode and radius but does not invent a background color.
        QCOMPARE(gradient->color, std::nullopt);

        const auto fromDetails = boxDecorationFromDetails(QColor(), std::nullopt, std::nullopt, std::nullopt,
                                                          BorderRadius::circular(2), {}, BlendMode::Src, BoxShape::Circle);
        // The helper applies the same rules as the parser: a circle drops the radius, and an
        // invalid QColor with no gradient drops the blend mode.
        QCOMPARE(fromDetails.borderRadius, std::nullopt);
        QCOMPARE(fromDetails.blendMode, std::nullopt);
        QVERIFY_THROWS_EXCEPTION(TypeError, parseBoxDecoration(Value("red"), context));
    }

    void shadows()
    {
        // A single map is taken as a one-shadow list. The color defaults to opaque black and the
        // blur style to Normal.
        const auto one = parseBoxShadows(Value(map({{"blur_radius", 4}})), nullptr);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].color, QColor(0, 0, 0));
        QCOMPARE(one[0].blurRadius, 4.0);
        QCOMPARE(one[0].blurStyle, BlurStyle::Normal);
        const auto two = parseBoxShadows(
            Value(list({map({{"offset", list({1, 2})}}), map({{"spread_radius", 3}, {"blur_style", "outer"}})})),
            nullptr);
        QCOMPARE(two.size(), 2);
        // A two-element offset list becomes a point.
        QCOMPARE(two[0].offset, QPointF(1, 2));
        QCOMPARE(two[1].blurStyle, BlurStyle::Outer);
        // Null means no shadows, an empty list, not an error.
        QVERIFY(parseBoxShadows(Value(), nullptr).isEmpty());
        // A null entry inside the list is a type error, unlike parseOffsetList, which skips nulls.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseBoxShadows(Value(list({map({}), Value()})), nullptr));
    }

    void gradients()
    {
        // Colors may be palette names or hex strings. begin and end default to the horizontal
        // middle line.
        const auto linear = parseGradient(Value(map({{"_type", "linear"}, {"colors", list({"red", "#0000FF"})}})), nullptr);
        QCOMPARE(linear->begin, Alignment::centerLeft());
        QCOMPARE(linear->end, Alignment::centerRight());
        QCOMPARE(linear->tileMode, TileMode::Clamp);
        const QBrush brush = linear->brush(QRectF(0, 0, 100, 50));
        const auto *g = static_cast<const QLinearGradient *>(brush.gradient());
        // The alignments are mapped into the brush rect: centerLeft of 100x50 is (0,25) and
        // centerRight is (100,25).
        QCOMPARE(g->start(), QPointF(0, 25));
        QCOMPARE(g->finalStop(), QPointF(100, 25));
        QCOMPARE(g->stops().size(), 2);

        const auto sweep = parseGradient(Value(map({{"_type", "sweep"}, {"colors", list({"red", "blue"})}})), nullptr);
        // Sweep angles default to 0, so a full turn has to be set explicitly below.
        QCOMPARE(sweep->startAngle, 0.0);
        QCOMPARE(sweep->endAngle, 0.0);
        // A full clockwise turn from red to blue: red where the turn starts, blue just before it.
        Gradient turn = *sweep;
        turn.endAngle = 2 * M_PI;
        // Keep the brushes alive: gradient() points into them.
        const QBrush turnBrush = turn.brush(QRectF(0, 0, 10, 10));
        const auto *conical = static_cast<const QConicalGradient *>(turnBrush.gradient());
        QCOMPARE(conical->center(), QPointF(5, 5));
        // For the full turn, the stop order comes out reversed from the color list: blue, as the
        // readers test shows for that name, at 0, and red at 1.
        QCOMPARE(conical->stops(), QGradientStops({{0.0, QColor(0x21, 0x96, 0xF3)}, {1.0, QColor(0xF4, 0x43, 0x36)}}));
        Gradient half = *sweep;
        half.endAngle = M_PI;
        const QBrush halfBrush = half.brush(QRectF(0, 0, 10, 10));
        const auto *halfConical = static_cast<const QConicalGradient *>(halfBrush.gradient());
        // A half turn fills only half of the conical range, so the stops are squeezed into [0.5,
        // 1] and the first stop lands at 0.5.
        QCOMPARE(halfConical->stops().first().first, 0.5);

        const auto radial = parseGradient(
            Value(map({{"_type", "radial"}, {"colors", list({"red", "blue"})}, {"stops", list({0, "x", 1})},
                       {"rotation", 0.5}, {"tile_mode", "mirror"}})),
            nullptr);
        QCOMPARE(radial->radius, 0.5);
        // Non-numeric stops are dropped, so {0, "x", 1} keeps {0, 1}. The radius default is 0.5.
        QCOMPARE(radial->stops, QList<double>({0, 1}));
        QCOMPARE(radial->rotation, 0.5);
        QCOMPARE(radial->tileMode, TileMode::Mirror);
        const QBrush radialBrush = radial->brush(QRectF(0, 0, 100, 50));
        const auto *rg = static_cast<const QRadialGradient *>(radialBrush.gradient());
        QCOMPARE(rg->center(), QPointF(50, 25));
        QCOMPARE(rg->radius(), 25.0); // half the shorter side
        // The "mirror" tile mode maps onto Qt's ReflectSpread.
        QCOMPARE(rg->spread(), QGradient::ReflectSpread);
        // A nonzero rotation shows up as the brush transform, not as changed gradient points.
        QVERIFY(!radialBrush.transform().isIdentity());

        // Gradient type names are matched by exact case, unlike shape kinds: "Linear" is not
        // recognized. A map with no colors also yields nothing rather than an error.
        QCOMPARE(parseGradient(Value(map({{"_type", "Linear"}})), nullptr), std::nullopt);
        QCOMPARE(parseGradient(Value(), nullptr), std::nullopt);
        // A color name that cannot be resolved inside the colors list throws instead of being
        // skipped.
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 parseGradient(Value(map({{"_type", "linear"}, {"colors", list({"red", "nocolor"})}})), nullptr));

        // The rotation is about the rect's center, (5,5).
        const QTransform t = *parseRotationToMatrix4(Value(M_PI / 2), QRectF(0, 0, 10, 10));
        // Tracing it: (10,5) is (5,0) from the center, a quarter turn in y-down coordinates gives
        // (0,5), and adding the center back gives (5,10).
        const QPointF p = t.map(QPointF(10, 5)); // the right edge's middle turns to the bottom
        QVERIFY(qAbs(p.x() - 5) < 1e-9 && qAbs(p.y() - 10) < 1e-9);
    }

    void offsetsScaleRotationSize()
    {
        QCOMPARE(*parseOffset(Value(list({3, 4}))), QPointF(3, 4));
        QCOMPARE(*parseOffset(Value(map({{"x", 3}, {"y", 4}}))), QPointF(3, 4));
        // A missing x or y in a map is 0.
        QCOMPARE(*parseOffset(Value(map({{"y", 4}}))), QPointF(0, 4));
        // A list offset needs two entries; one is a type error.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseOffset(Value(list({3}))));
        // Null entries are skipped and the rest are parsed like single offsets, so the result has
        // two points, not three.
        QCOMPARE(parseOffsetList(Value(list({list({1, 2}), Value(), map({{"x", 5}})}))),
                 QList<QPointF>({QPointF(1, 2), QPointF(5, 0)}));

        // A bare number sets the uniform scale.
        QCOMPARE(parseScale(Value(2))->scale, 2.0);
        const auto scale = *parseScale(Value(map({{"scale_x", 2}, {"alignment", map({{"x", 1}, {"y", 1}})}})));
        // A map with only scale_x leaves the uniform scale unset instead of copying scale_x into
        // it.
        QCOMPARE(scale.scale, std::nullopt);
        QCOMPARE(scale.scaleX, 2.0);
        QCOMPARE(scale.alignment, Alignment({1, 1}));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseScale(Value("2")));

        QCOMPARE(parseRotationDetails(Value(1.5))->angle, 1.5);
        // A map without an angle key gives angle 0, though other keys like alignment are read.
        QCOMPARE(parseRotationDetails(Value(map({{"alignment", map({{"x", 1}})}})))->angle, 0.0);

        QCOMPARE(parseSize(Value(map({{"width", 10}, {"height", "20"}}))), QSizeF(10, 20));
        // A size needs both dimensions; a lone width gives nothing rather than a zero height.
        QCOMPARE(parseSize(Value(map({{"width", 10}}))), std::nullopt);
        const auto sizes = parseWidgetStateSize(Value(map({{"hovered", map({{"width", 1}, {"height", 2}})}})));
        QCOMPARE(sizes->resolve(WidgetState::Hovered), QSizeF(1, 2));

        const auto constraints = *parseBoxConstraints(Value(map({{"min_width", 5}, {"max_height", 50}})));
        QCOMPARE(constraints.minWidth, 5.0);
        // Unset maxima mean unbounded, represented as infinity, while unset minima are 0.
        QCOMPARE(constraints.maxWidth, std::numeric_limits<double>::infinity());
        QCOMPARE(constraints.maxHeight, 50.0);
    }

    void filtersAndBlur()
    {
        // A color filter needs both a usable color and a blend mode. Blend mode names are matched
        // in camel case, like "srcIn".
        QCOMPARE(parseColorFilter(Value(map({{"color", "red"}, {"blend_mode", "srcIn"}})), nullptr)->blendMode,
                 BlendMode::SrcIn);
        QCOMPARE(parseColorFilter(Value(map({{"color", "red"}})), nullptr), std::nullopt);
        // An unresolved color makes the filter absent rather than throwing.
        QCOMPARE(parseColorFilter(Value(map({{"color", "nocolor"}, {"blend_mode", "src"}})), nullptr), std::nullopt);

        QCOMPARE(*parseBlur(Value(3)), (Blur{3, 3, std::nullopt}));
        // A one-element list blurs both axes equally, like a bare number.
        QCOMPARE(*parseBlur(Value(list({2}))), (Blur{2, 2, std::nullopt}));
        QCOMPARE(*parseBlur(Value(list({2, 5}))), (Blur{2, 5, std::nullopt}));
        // A map leaves an unnamed sigma at 0 and may carry a tile mode.
        QCOMPARE(*parseBlur(Value(map({{"sigma_x", 1}, {"tile_mode", "decal"}}))), (Blur{1, 0, TileMode::Decal}));
        // An unrecognized non-null form still yields a default Blur, unlike null, which yields
        // nothing.
        QCOMPARE(*parseBlur(Value("soft")), Blur{});
        QCOMPARE(parseBlur(Value()), std::nullopt);
    }

    void decorationImages()
    {
        // Bytes stay in memory; an address goes through the locator; a bad source is no image.
        const DecorationContext context{nullptr, [](const QString &address) {
                                            // The locator maps an address string to an asset path.
                                            // Here it prefixes "/assets/" so the test can see that
                                            // the locator was used.
                                            return AssetSource{QStringLiteral("/assets/") + address, true};
                                        }};
        // A list of integers is taken as raw bytes, one per entry, and kept in memory.
        const auto memory = parseDecorationImage(Value(map({{"src", list({1, 2, 3})}, {"fit", "cover"}})), context);
        QCOMPARE(memory->source.kind, ImageSource::Kind::Memory);
        QCOMPARE(memory->source.bytes, QByteArray("\x01\x02\x03"));
        QCOMPARE(memory->fit, BoxFit::Cover);
        // Defaults for a decoration image: no repeat, medium filtering, full opacity.
        QCOMPARE(memory->repeat, ImageRepeat::NoRepeat);
        QCOMPARE(memory->filterQuality, FilterQuality::Medium);
        QCOMPARE(memory->opacity, 1.0);

        const auto file = parseDecorationImage(Value(map({{"src", "logo.png"}, {"opacity", 0.5}})), context);
        QCOMPARE(file->source.kind, ImageSource::Kind::File);
        QCOMPARE(file->source.location, QStringLiteral("/assets/logo.png"));
        QCOMPARE(file->opacity, 0.5);
        // fit stays unset unless given; it has no default value.
        QCOMPARE(file->fit, std::nullopt);

        // Diagnostics are switched on and routed to the capture list only around the failing call,
        // then switched off again before the assertions, so a failing check leaves no hook behind.
        diagnostics::setEnabled(true);
        diagnostics::setSink(captureDiagnostic);
        g_diagnostics.clear();
        // A boolean src cannot be decoded. The image is absent and exactly one diagnostic line is
        // emitted instead of an exception.
        QCOMPARE(parseDecorationImage(Value(map({{"src", true}})), context), std::nullopt);
        diagnostics::setSink(nullptr);
        diagnostics::setEnabled(false);
        QCOMPARE(g_diagnostics.size(), 1);
        QVERIFY(g_diagnostics[0].startsWith(QStringLiteral("getImageProvider failed decoding src: ")));
    }

    void animations_data()
    {
        QTest::addColumn<Value>("input");
        // A -1 row expects no animation. The linear column is checked only when an animation is
        // produced.
        QTest::addColumn<qint64>("millis"); // -1: no animation
        QTest::addColumn<bool>("linear");
        // true means a one-second animation with the default curve.
        QTest::newRow("true") << Value(true) << qint64(1000) << true;
        QTest::newRow("int") << Value(300) << qint64(300) << true;
        // A map without a duration still animates, with 0 ms and the named curve.
        QTest::newRow("curve only") << Value(map({{"curve", "easeIn"}})) << qint64(0) << false;
        // The "linear" name yields no parsed curve, so the animation keeps QEasingCurve's default,
        // which is the Linear type.
        QTest::newRow("map") << Value(map({{"duration", map({{"seconds", 2}})}, {"curve", "linear"}})) << qint64(2000) << true;
        QTest::newRow("false") << Value(false) << qint64(-1) << true;
        QTest::newRow("null") << Value() << qint64(-1) << true;
        // Fractional milliseconds are truncated: 250.5 gives 250.
        QTest::newRow("float millis") << Value(250.5) << qint64(250) << true;
        // Infinite, NaN, and values too large for 64-bit milliseconds are rejected as a whole
        // rather than clamped.
        QTest::newRow("infinite float") << Value(std::numeric_limits<double>::infinity()) << qint64(-1) << true;
        QTest::newRow("nan") << Value(std::numeric_limits<double>::quiet_NaN()) << qint64(-1) << true;
        QTest::newRow("float beyond 64 bits") << Value(1e300) << qint64(-1) << true;
    }
    void animations()
    {
        QFETCH(Value, input);
        QFETCH(qint64, millis);
        QFETCH(bool, linear);
        const auto a = parseAnimation(input);
        if (millis < 0) {
            QCOMPARE(a, std::nullopt);
            return;
        }
        QCOMPARE(a->duration.milliseconds(), millis);
        // Compares the curve type, since a named curve may not be exactly a Qt preset.
        QCOMPARE(a->curve.type() == QEasingCurve::Linear, linear);
    }

    void animationStyle()
    {
        // A bare number for duration is taken as milliseconds.
        const auto style = parseAnimationStyle(Value(map({{"duration", 200}, {"reverse_curve", "bounceOut"}})));
        QCOMPARE(style->duration, Duration::fromMilliseconds(200));
        // Unset fields stay unset; reverse values do not copy their forward counterparts.
        QCOMPARE(style->reverseDuration, std::nullopt);
        QCOMPARE(style->curve, std::nullopt);
        QCOMPARE(style->reverseCurve->type(), QEasingCurve::OutBounce);
        QCOMPARE(parseAnimationStyle(Value()), std::nullopt);
        const auto named = parseAnimationStyle(Value(map({{"curve", "Linear"}, {"reverse_curve", "wobbly"}})));
        // In a style, "Linear" yields an explicit Linear curve, whereas parseCurve alone gives
        // std::nullopt for that name.
        QCOMPARE(named->curve, QEasingCurve(QEasingCurve::Linear));
        // An unknown curve name leaves that field unset rather than failing the whole style.
        QCOMPARE(named->reverseCurve, std::nullopt);
    }

    void curves()
    {
        // Case does not matter; "linear" and unknown names give the caller's default.
        const QEasingCurve a = *parseCurve(Value("EaseInOut"));
        const QEasingCurve b = *parseCurve(Value("easeinout"));
        QCOMPARE(a, b);
        // Named eases are built as Bezier splines, not as Qt's preset enum values.
        QCOMPARE(a.type(), QEasingCurve::BezierSpline);
        QVERIFY(qAbs(a.valueForProgress(0.5) - 0.5) < 0.01); // symmetric
        QCOMPARE(parseCurve(Value("linear")), std::nullopt);
        // The overload with a default returns a curve directly, not an optional.
        QCOMPARE(parseCurve(Value("nope"), QEasingCurve(QEasingCurve::OutQuad)).type(), QEasingCurve::OutQuad);
        // The standard curve eases out strongly: most of the way is done at half time.
        QVERIFY(parseCurve(Value("fastOutSlowIn"))->valueForProgress(0.5) > 0.75);
        const QEasingCurve emphasized = *parseCurve(Value("easeInOutCubicEmphasized"));
        // The emphasized curve must end exactly at 1, within float error.
        QVERIFY(qAbs(emphasized.valueForProgress(1.0) - 1.0) < 1e-6);
        // Its start is slow (under 0.2 at 10% of the time), and it is past 0.8 by 30% of the time.
        QVERIFY(emphasized.valueForProgress(0.1) < 0.2);
        QVERIFY(emphasized.valueForProgress(0.3) > 0.8);
    }

    void cursors()
    {
        // Cursor names are matched without regard to case and use their own vocabulary: "click" is
        // the pointing hand.
        QCOMPARE(parseMouseCursor(Value("Click")), Qt::PointingHandCursor);
        QCOMPARE(parseMouseCursor(Value("basic")), Qt::ArrowCursor);
        QCOMPARE(parseMouseCursor(Value("none")), Qt::BlankCursor);
        QCOMPARE(parseMouseCursor(Value("resizeUpDown")), Qt::SizeVerCursor);
        // Names outside that vocabulary, such as "pointer", give no cursor.
        QCOMPARE(parseMouseCursor(Value("pointer")), std::nullopt);
        QCOMPARE(parseMouseCursor(Value()), std::nullopt);
        const auto states = parseWidgetStateMouseCursor(Value(map({{"hovered", "grab"}, {"default", "text"}})));
        QCOMPARE(states->resolve(WidgetState::Hovered), Qt::OpenHandCursor);
        QCOMPARE(states->resolve({}), Qt::IBeamCursor);
    }

    void notchedShapes()
    {
        QCOMPARE(parseNotchedShape(Value(map({{"_type", "circular"}, {"inverted", true}})), nullptr)->inverted, true);
        // An automatic notch takes a guest shape. The host shape it reports here defaults to a
        // continuous rectangle.
        const auto automatic = parseNotchedShape(Value(map({{"_type", "auto"}, {"guest", map({{"_type", "circle"}})}})), nullptr);
        QCOMPARE(automatic->kind, NotchedShape::Kind::Automatic);
        QCOMPARE(automatic->host.kind, ShapeKind::ContinuousRectangle);
        QCOMPARE(automatic->guest->kind, ShapeKind::Circle);
        // An unknown notch type gives nothing rather than a default notch.
        QCOMPARE(parseNotchedShape(Value(map({{"_type", "square"}})), nullptr), std::nullopt);
    }

    void paints()
    {
        const Paint def = parsePaint(Value(), nullptr);
        // A null paint is not an error; it yields an opaque black fill with anti-aliasing.
        QCOMPARE(def.color, QColor(0, 0, 0));
        QCOMPARE(def.style, PaintingStyle::Fill);
        QVERIFY(def.antiAlias);
        QCOMPARE(def.strokeWidth, 0.0);
        // A stroke width of 0 yields a cosmetic pen, which Qt draws one device pixel wide at any
        // scale.
        QVERIFY(def.pen().isCosmetic());

        const Paint p = parsePaint(Value(map({{"color", "blue"},
                                              {"style", "STROKE"},
                                              {"stroke_width", 3},
                                              {"stroke_cap", "round"},
                                              {"stroke_join", "bevel"},
                                              {"anti_alias", false},
                                              {"blur_image", 2},
                                              {"gradient", map({{"_type", "linear"},
                                                                {"begin", list({0, 0})},
                                                                {"end", map({{"x", 10}, {"y", 0}})},
                                                                {"colors", list({"red", "blue"})}})}})),
                                   nullptr);
        // Paint style names are matched without regard to case.
        QCOMPARE(p.style, PaintingStyle::Stroke);
        // The miter limit defaults to 4 when not given.
        QCOMPARE(p.strokeMiterLimit, 4.0);
        // blur_image accepts the same forms as parseBlur.
        QCOMPARE(p.blurImage, (Blur{2, 2, std::nullopt}));
        QVERIFY(!p.antiAlias);
        const QPen pen = p.pen();
        QCOMPARE(pen.widthF(), 3.0);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        QCOMPARE(pen.brush().style(), Qt::LinearGradientPattern);
        // Paint gradients take begin and end as offsets, given here as a list and as a map, not as
        // alignments: the end stays at (10,0) in absolute units.
        QCOMPARE(static_cast<const QLinearGradient *>(pen.brush().gradient())->finalStop(), QPointF(10, 0));

        // A paint gradient with a single color is a type error.
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 parsePaintGradient(Value(map({{"_type", "radial"}, {"colors", list({"red"})}})), nullptr));
        // Non-numeric dash entries are skipped.
        QCOMPARE(parseDashPattern(Value(list({4, "x", 2.5}))), QList<double>({4, 2.5}));
        QVERIFY_THROWS_EXCEPTION(TypeError, parsePaint(Value("red"), nullptr));
    }

    void urls()
    {
        // A bare string is the address with no target.
        QCOMPARE(parseUrl(Value("https://example.org")), (Url{"https://example.org", std::nullopt}));
        QCOMPARE(parseUrl(Value(map({{"url", "https://example.org"}, {"target", "_blank"}}))),
                 (Url{"https://example.org", QStringLiteral("_blank")}));
        // Non-string, non-map values give no URL. A map is stricter: a missing url or a non-string
        // target throws.
        QCOMPARE(parseUrl(Value(5)), std::nullopt);
        QCOMPARE(parseUrl(Value()), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(TypeError, parseUrl(Value(map({{"target", "_blank"}}))));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseUrl(Value(map({{"url", "https://x.org"}, {"target", 3}}))));

        QList<UrlLaunchRequest> opened;
        // Replaces the process-wide opener so requests are recorded instead of launched. It is
        // reset to empty before the comparisons.
        setUrlOpener([&](const UrlLaunchRequest &r) {
            opened.append(r);
            return true;
        });
        // With default arguments the mode is PlatformDefault. The browser options keep showTitle
        // off and the web view options keep JavaScript and DOM storage on.
        openWebBrowser(Url{"https://example.org/a?b=1", std::nullopt});
        // A "_blank" target with the default mode turns into ExternalApplication.
        openWebBrowser(Url{"https://example.org", QStringLiteral("_blank")});
        // An explicit non-default mode is left alone even with a "_blank" fifth argument, which is
        // carried through as the request's target.
        openWebBrowser(Url{"https://example.org", std::nullopt}, LaunchMode::InAppWebView, std::nullopt, std::nullopt,
                       QStringLiteral("_blank"));
        openWebBrowser(Url{"https://example.org", std::nullopt}, LaunchMode::PlatformDefault, std::nullopt,
                       std::nullopt, QStringLiteral("_self"));
        // An unparsable address throws before reaching the opener, so only four requests are
        // recorded.
        QVERIFY_THROWS_EXCEPTION(FormatError, openWebBrowser(Url{"http://exa mple.org/%zz", std::nullopt}));
        setUrlOpener({});
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[0].url, QUrl(QStringLiteral("https://example.org/a?b=1")));
        QCOMPARE(opened[0].mode, LaunchMode::PlatformDefault);
        QVERIFY(!opened[0].browser.showTitle);
        QVERIFY(opened[0].webView.enableJavaScript && opened[0].webView.enableDomStorage);
        QCOMPARE(opened[1].mode, LaunchMode::ExternalApplication);
        QCOMPARE(opened[2].mode, LaunchMode::InAppWebView); // only the default mode changes
        QCOMPARE(opened[2].target, QStringLiteral("_blank"));
        QCOMPARE(opened[3].mode, LaunchMode::PlatformDefault);
        QCOMPARE(opened[3].target, QStringLiteral("_self"));
    }

    // Addresses from the backend were opened with any scheme: a "file" address runs what the
    // desktop associates with the file.
    void urlSchemes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("https upper case") << "HTTPS://example.org" << true;
        QTest::newRow("mailto") << "mailto:a@example.org" << true;
        QTest::newRow("tel") << "tel:+15550100" << true;
        QTest::newRow("file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "steam://run/1" << false;
        QTest::newRow("no scheme") << "/etc/passwd" << false;
        QTest::newRow("allowed by the app") << "myapp://settings" << true;
    }

    void urlSchemes()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // The scheme list is global. "myapp" is added for this row only and the saved list is put
        // back afterwards.
        const QStringList before = allowedUrlSchemes();
        setAllowedUrlSchemes(before + QStringList{QStringLiteral("myapp")});
        int opened = 0;
        // Counts calls so that a refused address can be seen as zero launches.
        setUrlOpener([&](const UrlLaunchRequest &) { return ++opened, true; });
        try {
            openWebBrowser(Url{address, std::nullopt});
        } catch (const FormatError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Refusing to open")), qPrintable(e.message()));
        }
        // Both hooks are restored before the final QCOMPARE because a failing comparison returns
        // from the slot at once.
        setUrlOpener({});
        setAllowedUrlSchemes(before);
        QCOMPARE(opened, opens ? 1 : 0);
    }

    void readers()
    {
        // Readers take values from a control's property map by key, so the test fills that map
        // directly.
        Control c(3, QStringLiteral("Container"));
        c.properties().insert("padding", map({{"left", 2}}));
        c.properties().insert("border", map({{"bottom", map({{"color", "blue"}})}}));
        c.properties().insert("mouse_cursor", "move");
        c.properties().insert("url", "https://example.org");
        c.properties().insert("decoration", map({{"bgcolor", "primary"}}));
        QCOMPARE(getEdgeInsets(c, "padding"), QMarginsF(2, 0, 0, 0));
        // With no property name given, the directional reader picks up the padding set above; its
        // left value becomes start.
        QCOMPARE(getEdgeInsetsDirectional(c)->start, 2.0);
        // getBorder reads the "border" key. The named color resolves through the same palette used
        // in the borderSides test.
        QCOMPARE(getBorder(c, nullptr)->bottom.color.rgba(), 0xFF2196F3u);
        QCOMPARE(getMouseCursor(c), Qt::SizeAllCursor);
        QCOMPARE(getUrl(c)->url, QStringLiteral("https://example.org"));
        // A color-scheme role name such as "primary" is resolved against the scheme passed in.
        QCOMPARE(getBoxDecoration(c, "decoration", &ColorScheme::baselineLight())->color,
                 ColorScheme::baselineLight().primary);
        // A missing property gives nothing even without a color scheme.
        QCOMPARE(getBoxDecoration(c, "absent", nullptr), std::nullopt);
    }
};

int main(int argc, char **argv)
{
    // The test classes build GUI values such as brushes and pens, so a GUI application object
    // exists for the whole run.
    QGuiApplication app(argc, argv);
    TestPropsGeometry t;
    // Passing argc and argv lets the command line pick single slots or data rows.
    return QTest::qExec(&t, argc, argv);
}

#include "test_props_geometry.moc"
