/*
 * Turns canvas shape controls into painting on a QPainter. buildPath and dashPath turn element
 * lists and dash patterns into painter paths. paintShapes clips to the canvas size, draws the
 * captured bitmap, then hands each shape in order to a ShapeDraw. ShapeDraw lives for one
 * paintShapes call and shares its painter state across shapes: it keeps the last four parsed
 * paints, remembers which paint the painter is set up for, and caches small circle images so they
 * can be stamped when there are many shapes.
 */
#include "controls/canvas/canvas_painter.h"

#include "models/control.h"
#include "painting/box_painter.h"
#include "props/colors.h"
#include "props/geometry.h"
#include "props/paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <array>
#include <cmath>
#include <unordered_map>

namespace canvas {
namespace {

using namespace Qt::Literals::StringLiterals;

double num(const Value &map, const char *key, double def = 0) { return map[key].toDouble(def); }

// Accepts a bool or the strings "true"/"false" in any case; any other value gives def.
bool flag(const Value &v, bool def)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        const QString s = v.toString().toLower();
        if (s == "true"_L1)
            return true;
        if (s == "false"_L1)
            return false;
    }
    return def;
}

// Degrees for QPainterPath's counter-clockwise angles from radians measured clockwise.
double qtDegrees(double radians) { return -qRadiansToDegrees(radians); }

// Each radius is clamped to half the width and half the height, so a 100×40 rect with radius 30
// gets 20. The path runs clockwise on screen from the top edge, with a corner arc after each edge.
QPainterPath roundedRect(const QRectF &r, const BorderRadius &br)
{
    QPainterPath p;
    if (br.isZero()) {
        p.addRect(r);
        return p;
    }
    const auto clampR = [&](double v) { return std::min({v, r.width() / 2, r.height() / 2}); };
    const double tl = clampR(br.topLeft), tr = clampR(br.topRight), bl = clampR(br.bottomLeft),
                 brr = clampR(br.bottomRight);
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - brr);
    p.arcTo(QRectF(r.right() - 2 * brr, r.bottom() - 2 * brr, 2 * brr, 2 * brr), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

// A weighted quadratic (conic) curve, as a polyline; weight 1 is a plain quadratic curve.
void conicTo(QPainterPath &path, QPointF c, QPointF end, double w)
{
    // Samples the rational quadratic curve (u²·start + 2wtu·c + t²·end) / (u² + 2wtu + t²) at 24
    // steps. For example, at t = 0.5 with w = 2 the divisor is 0.25 + 1 + 0.25 = 1.5.
    if (w == 1) {
        path.quadTo(c, end);
        return;
    }
    const QPointF start = path.currentPosition();
    constexpr int kSteps = 24;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = double(i) / kSteps, u = 1 - t;
        const double d = u * u + 2 * w * t * u + t * t;
        path.lineTo((start * (u * u) + c * (2 * w * t * u) + end * (t * t)) / d);
    }
}

// The elliptical arc from the current point to end (both radii r, the ellipse rotated by
// rotation degrees), by the usual endpoint-to-centre conversion.
void arcToPoint(QPainterPath &path, QPointF end, double r, double rotation, bool largeArc, bool clockwise)
{
    const QPointF start = path.currentPosition();
    // A non-positive radius or a zero-length move has no arc, so a straight line is drawn.
    if (r <= 0 || start == end) {
        path.lineTo(end);
        return;
    }
    const double phi = qDegreesToRadians(rotation);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const QPointF d = (start - end) / 2;
    const double x1 = cosPhi * d.x() + sinPhi * d.y();
    const double y1 = -sinPhi * d.x() + cosPhi * d.y();
    double rx = r, ry = r;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // The radius is too small to reach end, so both radii are scaled up until the arc just spans
    // it. Example: from (0,0) to (10,0) with r 2 gives lambda 6.25 and radius 5, a half circle
    // around (5,0).
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num2 = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num2 / den)) : 0;
    // There are two candidate centres; this sign picks the one that gives the requested
    // large/small arc in the requested direction.
    if (largeArc == clockwise)
        coef = -coef;
    const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
    const QPointF mid = (start + end) / 2;
    const QPointF centre(cosPhi * cx1 - sinPhi * cy1 + mid.x(), sinPhi * cx1 + cosPhi * cy1 + mid.y());
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double sweep = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // The sweep is wrapped into the chosen direction, positive for clockwise and negative
    // otherwise.
    if (clockwise && sweep < 0)
        sweep += 2 * M_PI;
    else if (!clockwise && sweep > 0)
        sweep -= 2 * M_PI;
    // One step per π/32 radians, and at least 4; a half circle takes 32 line segments.
    const int steps = std::max(4, int(std::ceil(std::abs(sweep) / (M_PI / 32))));
    for (int i = 1; i <= steps; ++i) {
        const double t = theta1 + sweep * i / steps;
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        path.lineTo(centre.x() + cosPhi * ex - sinPhi * ey, centre.y() + sinPhi * ex + cosPhi * ey);
    }
}

QRectF box(const Value &m) { return {num(m, "x"), num(m, "y"), num(m, "width"), num(m, "height")}; }

// With useCenter the arc becomes a closed wedge from the rect's centre. Otherwise arcMoveTo starts
// a new subpath at the arc's start, without a line from the previous point.
void addArc(QPainterPath &path, const QRectF &rect, double start, double sweep, bool useCenter)
{
    if (useCenter) {
        path.moveTo(rect.center());
        path.arcTo(rect, qtDegrees(start), qtDegrees(sweep));
        path.closeSubpath();
    } else {
        path.arcMoveTo(rect, qtDegrees(start));
        path.arcTo(rect, qtDegrees(start), qtDegrees(sweep));
    }
}

} // namespace

// Turns a list of element maps into one path, in order. Unknown "_type" values are skipped.
// SubPath recurses and shifts the inner path by its x/y; Oval and Rect add closed subpaths.
QPainterPath buildPath(const Value &elements)
{
    QPainterPath path;
    for (const Value &e : elements.list()) {
        const QString type = e["_type"].toString();
        if (type == "MoveTo"_L1) {
            path.moveTo(num(e, "x"), num(e, "y"));
        } else if (type == "LineTo"_L1) {
            path.lineTo(num(e, "x"), num(e, "y"));
        } else if (type == "QuadraticTo"_L1) {
            conicTo(path, {num(e, "cp1x"), num(e, "cp1y")}, {num(e, "x"), num(e, "y")}, num(e, "w"));
        } else if (type == "CubicTo"_L1) {
            path.cubicTo(num(e, "cp1x"), num(e, "cp1y"), num(e, "cp2x"), num(e, "cp2y"), num(e, "x"), num(e, "y"));
        } else if (type == "Arc"_L1) {
            const QRectF r = box(e);
            // Starts a new subpath at the arc's start, so no line joins it to the previous point.
            path.arcMoveTo(r, qtDegrees(num(e, "start_angle")));
            path.arcTo(r, qtDegrees(num(e, "start_angle")), qtDegrees(num(e, "sweep_angle")));
        } else if (type == "ArcTo"_L1) {
            arcToPoint(path, {num(e, "x"), num(e, "y")}, num(e, "radius"), num(e, "rotation"),
                       flag(e["large_arc"], false), flag(e["clockwise"], true));
        } else if (type == "Oval"_L1) {
            path.addEllipse(box(e));
        } else if (type == "Rect"_L1) {
            path.addPath(roundedRect(box(e), parseBorderRadius(e["border_radius"]).value_or(BorderRadius{})));
        } else if (type == "SubPath"_L1) {
            path.addPath(buildPath(e["elements"]).translated(num(e, "x"), num(e, "y")));
        } else if (type == "Close"_L1) {
            path.closeSubpath();
        }
    }
    return path;
}

// Splits each contour into alternating on/off lengths and emits each on piece as its own subpath.
// Negative lengths count as 0, and an empty or all-zero pattern returns the path unchanged. The
// pattern index carries on from one contour to the next. Example: [5,3] on a 20-long line draws
// 0–5, 8–13 and 16–20.
QPainterPath dashPath(const QPainterPath &path, const QList<double> &pattern)
{
    QPainterPath out;
    double total = 0;
    for (double d : pattern)
        total += std::max(0.0, d);
    if (pattern.isEmpty() || total <= 0)
        return path;
    qsizetype index = 0;
    for (const QPolygonF &contour : path.toSubpathPolygons()) {
        bool penDown = true;
        // Walk the contour's segments; `pos` is the distance along the contour.
        int seg = 0;
        double segStart = 0; // distance at the start of segment seg
        double pos = 0;
        double length = 0;
        for (int i = 1; i < contour.size(); ++i)
            length += QLineF(contour[i - 1], contour[i]).length();
        while (pos < length) {
            const double d = std::max(0.0, pattern[index]);
            index = (index + 1) % pattern.size();
            const double end = std::min(length, pos + d);
            if (penDown && end > pos) {
                // Emit the piece from pos to end as its own sub-path.
                while (seg < contour.size() - 1 && segStart + QLineF(contour[seg], contour[seg + 1]).length() < pos) {
                    segStart += QLineF(contour[seg], contour[seg + 1]).length();
                    ++seg;
                }
                int s = seg;
                double sStart = segStart;
                bool first = true;
                while (s < contour.size() - 1) {
                    const QLineF line(contour[s], contour[s + 1]);
                    const double len = line.length();
                    const double from = std::max(pos, sStart), to = std::min(end, sStart + len);
                    // A piece may cross several polyline segments; only the first one starts a new
                    // point with moveTo.
                    if (len > 0 && to >= from) {
                        if (first)
                            out.moveTo(line.pointAt((from - sStart) / len));
                        first = false;
                        out.lineTo(line.pointAt((to - sStart) / len));
                    }
                    if (sStart + len >= end)
                        break;
                    sStart += len;
                    ++s;
                }
            }
            pos += d;
            penDown = !penDown;
            if (d <= 0 && total <= 0)
                break;
        }
    }
    return out;
}

namespace {

// The drawing state for one paintShapes pass. Its caches assume the painter is only changed
// through these methods.
struct ShapeDraw {
    ShapeDraw(QPainter &p, const CanvasPaintEnv &e, QSizeF s) : painter(p), env(e), size(s) {}

    QPainter &painter;
    const CanvasPaintEnv &env;
    QSizeF size;
    // Many shapes: small circles are stamped from cached images (see stamp()).
    bool many = false;

    // Canvases often draw many shapes with a few equal paints: the last few parsed are kept,
    // with their pen and brush made, and the painter is only set up again for another paint.
    struct ParsedPaint {
        Value value;
        Paint paint;
        std::optional<QList<double>> dashes;
        QPen pen;
        QBrush brush;
        // Each parse increments this counter, so a slot reused for a new paint never matches an
        // old stamp or the applied marker.
        quint64 generation = 0; // which paint the slot holds, for the stamps made from it
    };
    static constexpr int kSlots = 4;
    mutable std::array<ParsedPaint, kSlots> parsed;
    mutable int used = 0, next = 0;
    mutable quint64 generations = 0;
    // The paint the painter is set up for (a slot's generation) and how; 0: unknown, reset by
    // every other change of state.
    mutable quint64 applied = 0;
    mutable bool appliedStroke = false;

    // Looks for an equal paint Value among the kept slots. On a miss it overwrites the oldest slot
    // in round-robin order, parsing the paint and building its pen, brush and dash list once; an
    // empty dash list counts as no dashes.
    const ParsedPaint &paintOf(const Control &s) const
    {
        const Value value = s.get("paint");
        for (int i = 0; i < used; ++i)
            if (parsed[i].value == value)
                return parsed[i];
        ParsedPaint &slot = parsed[next];
        next = (next + 1) % kSlots;
        used = std::min(used + 1, kSlots);
        slot.value = value;
        slot.paint = parsePaint(value, env.scheme);
        slot.dashes = parseDashPattern(value["stroke_dash_pattern"]);
        if (slot.dashes && slot.dashes->isEmpty())
            slot.dashes.reset();
        slot.pen = slot.paint.pen();
        slot.brush = slot.paint.brush();
        slot.generation = ++generations;
        return slot;
    }

    // Skips all setup when the painter already holds this slot's paint in the same stroke/fill
    // mode. Antialiasing and composition are set only when they differ or when the painter state
    // is unknown (applied 0).
    void apply(const ParsedPaint &pp, bool stroke) const
    {
        if (applied == pp.generation && appliedStroke == stroke)
            return;
        const Paint &p = pp.paint;
        if (!applied || painter.testRenderHint(QPainter::Antialiasing) != p.antiAlias)
            painter.setRenderHint(QPainter::Antialiasing, p.antiAlias);
        const QPainter::CompositionMode mode = compositionMode(p.blendMode);
        if (!applied || painter.compositionMode() != mode)
            painter.setCompositionMode(mode);
        if (stroke) {
            painter.setPen(pp.pen);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(pp.brush);
        }
        applied = pp.generation;
        appliedStroke = stroke;
    }

    // Small circles drawn in great numbers are the costliest common shape to stroke one by one:
    // each (paint, radius, position within the pixel in eighths) is drawn once into an image
    // and then copied into place. The result differs from drawing the circle directly by at most
    // a sixteenth of a pixel in position. Only plain anti-aliased source-over paints of one
    // color, under a painter that only scales and moves.
    struct StampKey {
        quint64 generation;
        float radius;
        int fx, fy;
        bool fill;
        bool operator==(const StampKey &) const = default;
    };
    struct StampHash {
        size_t operator()(const StampKey &k) const
        {
            return qHashMulti(0, k.generation, k.radius, k.fx, k.fy, k.fill);
        }
    };
    mutable std::unordered_map<StampKey, QImage, StampHash> stamps;
    static constexpr int kEighths = 8;
    static constexpr double kMaxStampRadius = 24;

    // Copies a cached image of the circle instead of drawing it. It only does so for uniformly
    // scaled, untransformed-otherwise painters, plain anti-aliased source-over paints, and a reach
    // of at most 24 device pixels. It returns false when it did not draw.
    bool stamp(const ParsedPaint &pp, QPointF centre, double r) const
    {
        const Paint &p = pp.paint;
        if (!many || p.gradient || p.blendMode != BlendMode::SrcOver || !p.antiAlias || r <= 0)
            return false;
        const QTransform t = painter.combinedTransform();
        if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
            return false;
        const bool fill = p.style != PaintingStyle::Stroke;
        const double scale = t.m11();
        // A stroke adds half its device width, taken as at least 1 px, to the radius.
        const double reach = r * scale + (fill ? 0.0 : std::max(1.0, p.strokeWidth * scale) / 2);
        if (reach > kMaxStampRadius)
            return false;
        const QPointF at = t.map(centre);
        const qint64 qx = qRound64(at.x() * kEighths), qy = qRound64(at.y() * kEighths);
        // Floor division by 8 that also holds for negative positions. For example, x = -0.3 gives
        // qx -2, ix -1 and fx 6, which is -1 + 6/8 = -0.25.
        const qint64 ix = qx >= 0 ? qx / kEighths : -((-qx + kEighths - 1) / kEighths);
        const qint64 iy = qy >= 0 ? qy / kEighths : -((-qy + kEighths - 1) / kEighths);
        const int fx = int(qx - ix * kEighths), fy = int(qy - iy * kEighths);
        // A 2-pixel margin around the reach keeps anti-aliased edges inside the stamp.
        const int half = int(std::ceil(reach)) + 2;
        const StampKey key{pp.generation, float(r * scale), fx, fy, fill};
        auto it = stamps.find(key);
        if (it == stamps.end()) {
            QImage image(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter sp(&image);
                sp.setRenderHint(QPainter::Antialiasing);
                sp.translate(half + double(fx) / kEighths, half + double(fy) / kEighths);
                sp.scale(scale, scale);
                sp.setPen(fill ? QPen(Qt::NoPen) : pp.pen);
                sp.setBrush(fill ? pp.brush : QBrush(Qt::NoBrush));
                sp.drawEllipse(QPointF(), r, r);
            }
            // With the ratio set to scale, drawImage in logical units lays the stamp
            // pixel-for-pixel on the device.
            image.setDevicePixelRatio(scale);
            it = stamps.emplace(key, std::move(image)).first;
        }
        // Stamps need source-over. When the painter was in another mode, the applied marker is
        // reset so the next apply() sets the mode again.
        if (applied && painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            applied = 0;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(t.inverted().map(QPointF(double(ix - half), double(iy - half))), it->second);
        return true;
    }

    // An outline shape: dashed when the paint has a pattern (then always stroked).
    void drawOutline(const Control &s, const QPainterPath &path, bool forceStroke = false) const
    {
        const ParsedPaint &pp = paintOf(s);
        apply(pp, forceStroke || pp.paint.style == PaintingStyle::Stroke);
        painter.drawPath(pp.dashes ? dashPath(path, *pp.dashes) : path);
    }

    // True only when every listed key holds a number.
    static bool has(const Control &s, std::initializer_list<const char *> keys)
    {
        for (const char *k : keys)
            if (!s.get(k).isNumber())
                return false;
        return true;
    }
    static QRectF rectOf(const Control &s)
    {
        return {s.getDouble("x"), s.getDouble("y"), s.getDouble("width"), s.getDouble("height")};
    }

    // Blur is handled only when the paint has blur_image with a positive sigma. Every shape type
    // that sets painter state outside apply() resets the applied marker afterwards.
    void draw(const Control &s) const
    {
        if (!s.get("paint")["blur_image"].isNil())
            if (const Paint p = paintOf(s).paint; p.blurImage && (p.blurImage->sigmaX > 0 || p.blurImage->sigmaY > 0)) {
                drawBlurred(s, p);
                applied = 0;
                return;
            }
        drawShape(s);
        // Only the outline shapes set the painter up through apply() alone.
        const QString &type = s.type();
        if (type != "Line"_L1 && type != "Circle"_L1 && type != "Arc"_L1 && type != "Oval"_L1 && type != "Rect"_L1
            && type != "Path"_L1)
            applied = 0;
    }

    // A shape whose paint has "blur_image" is drawn on a layer of its own, blurred, then laid
    // over what is there with the paint's blend mode.
    void drawBlurred(const Control &s, const Paint &p) const
    {
        // The layer is at least 1 device pixel per unit. It is drawn by a fresh ShapeDraw, so no
        // parsed paints or stamps carry over; the sigmas are given in logical units and scaled to
        // device pixels.
        const qreal dpr = std::max<qreal>(1, painter.device() ? painter.device()->devicePixelRatioF() : 1);
        QImage layer((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            return;
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            ShapeDraw{lp, env, size}.drawShape(s);
        }
        boxpainter::blurImage(layer, p.blurImage->sigmaX * dpr, p.blurImage->sigmaY * dpr);
        painter.setCompositionMode(compositionMode(p.blendMode));
        painter.drawImage(QPointF(), layer);
    }

    void drawShape(const Control &s) const
    {
        const QString &type = s.type();
        if (type == "Line"_L1) {
            // Shapes without their required numeric coordinates are skipped silently.
            if (!has(s, {"x1", "y1", "x2", "y2"}))
                return;
            const QLineF line(s.getDouble("x1"), s.getDouble("y1"), s.getDouble("x2"), s.getDouble("y2"));
            const ParsedPaint &pp = paintOf(s);
            // A dashed line becomes a two-point path and is always stroked, whatever the paint
            // style.
            if (pp.dashes) {
                QPainterPath path(line.p1());
                path.lineTo(line.p2());
                drawOutline(s, path, true);
                return;
            }
            apply(pp, true);
            painter.drawLine(line);
        } else if (type == "Circle"_L1) {
            if (!has(s, {"x", "y"}))
                return;
            const double r = s.getDouble("radius");
            const QPointF c(s.getDouble("x"), s.getDouble("y"));
            // A plain circle is stamped first when possible. A dashed circle goes through
            // drawOutline so the dash pattern applies.
            if (const ParsedPaint &pp = paintOf(s); !pp.dashes) {
                if (stamp(pp, c, r))
                    return;
                apply(pp, pp.paint.style == PaintingStyle::Stroke);
                painter.drawEllipse(c, r, r);
                return;
            }
            QPainterPath path;
            path.addEllipse(c, r, r);
            drawOutline(s, path);
        } else if (type == "Arc"_L1) {
            if (!has(s, {"x", "y"}))
                return;
            QPainterPath path;
            addArc(path, rectOf(s), s.getDouble("start_angle"), s.getDouble("sweep_angle"), s.getBool("use_center"));
            drawOutline(s, path);
        } else if (type == "Oval"_L1) {
            if (!has(s, {"x", "y"}))
                return;
            QPainterPath path;
            path.addEllipse(rectOf(s));
            drawOutline(s, path);
        } else if (type == "Rect"_L1) {
            if (!has(s, {"x", "y"}))
                return;
            drawOutline(s, roundedRect(rectOf(s), parseBorderRadius(s.get("border_radius")).value_or(BorderRadius{})));
        } else if (type == "Path"_L1) {
            drawOutline(s, buildPath(s.get("elements")));
        } else if (type == "Points"_L1) {
            drawPoints(s);
        } else if (type == "Shadow"_L1) {
            drawShadow(s);
        } else if (type == "Text"_L1) {
            drawText(s);
        } else if (type == "Image"_L1) {
            drawImage(s);
        } else if (type == "Color"_L1) {
            const QColor color = parseColor(s.get("color"), env.scheme, QColor(Qt::black));
            // Fills the whole canvas, with source-over as the default blend mode.
            painter.setCompositionMode(compositionMode(parseBlendMode(s.get("blend_mode"), BlendMode::SrcOver).value()));
            painter.fillRect(QRectF(QPointF(), size), color);
        } else if (type == "Fill"_L1) {
            const ParsedPaint &pp = paintOf(s);
            painter.setCompositionMode(compositionMode(pp.paint.blendMode));
            painter.fillRect(QRectF(QPointF(), size), pp.brush);
        }
    }

    // In "lines" mode points are taken in pairs, so an odd last point is dropped. "polygon" draws
    // an open polyline. Any other mode draws each point as a dot.
    void drawPoints(const Control &s) const
    {
        const QList<QPointF> points = parseOffsetList(s.get("points"));
        if (points.isEmpty())
            return;
        const QString mode = s.getString("point_mode").toLower();
        const ParsedPaint &pp = paintOf(s);
        const Paint &p = pp.paint;
        apply(pp, true);
        if (mode == "lines"_L1) {
            for (qsizetype i = 0; i + 1 < points.size(); i += 2)
                painter.drawLine(points[i], points[i + 1]);
        } else if (mode == "polygon"_L1) {
            painter.drawPolyline(points.constData(), int(points.size()));
        } else {
            QPen pen = painter.pen();
            // A butt-capped zero-length line draws nothing, so dots switch to square caps.
            if (p.strokeCap == StrokeCap::Butt) // a dot needs a cap to show
                pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawPoints(points.constData(), int(points.size()));
        }
    }

    // Paints a soft shadow for a path. Example: elevation 4 gives sigma 2; the bounds grow by 6 on
    // each side plus 4 more at the bottom, and the silhouette shifts 2 down at 45% of the color's
    // alpha.
    void drawShadow(const Control &s) const
    {
        const QPainterPath path = buildPath(s.get("path"));
        const double elevation = s.getDouble("elevation");
        if (path.isEmpty())
            return;
        QColor color = parseColor(s.get("color"), env.scheme, QColor(Qt::black));
        // A key light from above: the shape's silhouette, lowered and blurred by its elevation.
        const double sigma = std::max(0.5, elevation / 2);
        const QRectF bounds = path.boundingRect().adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma + elevation);
        const qreal dpr = std::max<qreal>(1, painter.device() ? painter.device()->devicePixelRatioF() : 1);
        QImage img((bounds.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.translate(-bounds.topLeft() + QPointF(0, elevation / 2));
            color.setAlphaF(color.alphaF() * 0.45);
            ip.fillPath(path, color);
        }
        boxpainter::blurImage(img, sigma * dpr, sigma * dpr);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(bounds.topLeft(), img);
    }

    // Merges the shape's style over the body style, keeping the body color when the own style has
    // none. Spans are appended after "value", each with a format range; for example "Hi" followed
    // by span "!" gives the range start 2, length 1.
    void drawText(const Control &s) const
    {
        if (!has(s, {"x", "y"}))
            return;
        TextStyle style = env.bodyStyle;
        if (auto own = getTextStyle(s, "style", env.scheme)) {
            const std::optional<QColor> bodyColor = style.color;
            style = style.merge(*own);
            if (!own->color)
                style.color = bodyColor;
        }
        QString text = s.getString("value");
        QList<QTextLayout::FormatRange> formats;
        const auto formatOf = [](const TextStyle &st) {
            QTextCharFormat f;
            f.setFont(st.font());
            if (st.color)
                f.setForeground(*st.color);
            return f;
        };
        std::function<void(const InlineSpan &, const TextStyle &)> addSpan = [&](const InlineSpan &span,
                                                                              const TextStyle &parent) {
            const TextStyle st = span.style ? parent.merge(*span.style) : parent;
            if (!span.text.isEmpty()) {
                formats.append({int(text.size()), int(span.text.size()), formatOf(st)});
                text += span.text;
            }
            for (const InlineSpan &child : span.children)
                addSpan(child, st);
        };
        for (const InlineSpan &span : parseTextSpans(s.children("spans"), env.scheme, {}))
            addSpan(span, style);
        if (text.isEmpty())
            return;
        const std::optional<double> maxWidth = s.getOptionalDouble("max_width");
        const std::optional<qint64> maxLines = s.getOptionalInt("max_lines");
        const QString ellipsis = s.getString("ellipsis");
        const QFont font = style.font();
        QTextLayout layout(text, font);
        QTextOption option;
        const TextAlign align = getTextAlign(s);
        Qt::Alignment h = Qt::AlignLeft;
        if (align == TextAlign::Center)
            h = Qt::AlignHCenter;
        else if (align == TextAlign::Right || (align == TextAlign::End && !env.rtl) || (align == TextAlign::Start && env.rtl))
            h = Qt::AlignRight;
        else if (align == TextAlign::Justify)
            h = Qt::AlignJustify;
        option.setAlignment(h);
        option.setTextDirection(env.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(maxWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setFormats(formats);
        layout.beginLayout();
        double y = 0, width = 0;
        // Without max_width, lines are effectively unbounded (1e7) and do not wrap.
        const double lineWidth = maxWidth.value_or(1e7);
        bool clipped = false;
        while (true) {
            // At the line limit, the text counts as clipped when the last laid line ends before
            // the text does.
            if (maxLines && layout.lineCount() >= *maxLines) {
                clipped = layout.lineCount() > 0 && layout.lineAt(layout.lineCount() - 1).textStart()
                                                            + layout.lineAt(layout.lineCount() - 1).textLength()
                                                        < text.size();
                break;
            }
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        layout.endLayout();
        const double w = maxWidth ? *maxWidth : width;
        const QSizeF laid(w, y);
        const Alignment a = getAlignment(s, "alignment").value_or(Alignment{-1, -1});
        const QPointF anchor(s.getDouble("x"), s.getDouble("y"));
        // Each alignment axis runs from -1 to 1 and moves the block by half its size times (a +
        // 1). (-1,-1) puts the anchor at the top-left; a.x 1 on a 100-wide block moves it 100
        // left.
        const QPointF topLeft(anchor.x() - laid.width() / 2 * (a.x + 1), anchor.y() - laid.height() / 2 * (a.y + 1));
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        // "rotate" is in radians and turns the text around its anchor.
        if (const double rotate = s.getDouble("rotate"); rotate != 0) {
            painter.translate(anchor);
            painter.rotate(qRadiansToDegrees(rotate));
            painter.translate(-anchor);
        }
        painter.setPen(style.color.value_or(QColor(Qt::black)));
        // Widening every line to the widest one lets centre and right alignment act within the
        // text block.
        if (!maxWidth && h != Qt::AlignLeft) // unbounded: lines align within the widest one
            for (int i = 0; i < layout.lineCount(); ++i)
                layout.lineAt(i).setLineWidth(width);
        const int lines = layout.lineCount();
        // Every line but the last is drawn as laid out. The rest of the text from the last line's
        // start is shortened one character at a time until it plus the ellipsis fits the line
        // width.
        if (clipped && !ellipsis.isEmpty() && lines > 0) {
            for (int i = 0; i + 1 < lines; ++i)
                layout.lineAt(i).draw(&painter, topLeft);
            const QTextLine last = layout.lineAt(lines - 1);
            const QFontMetricsF fm(font);
            const QString rest = text.mid(last.textStart());
            const double room = lineWidth - fm.horizontalAdvance(ellipsis);
            QString cut = rest;
            while (!cut.isEmpty() && fm.horizontalAdvance(cut) > room)
                cut.chop(1);
            painter.setFont(font);
            painter.drawText(QPointF(topLeft.x() + last.x(), topLeft.y() + last.y() + last.ascent()), cut + ellipsis);
        } else {
            layout.draw(&painter, topLeft);
        }
        painter.restore();
    }

    // Skipped when no picture has been provided for this shape yet. The image is scaled only when
    // both width and height are numbers; otherwise it is drawn at its size in logical units.
    void drawImage(const Control &s) const
    {
        if (!has(s, {"x", "y"}) || !env.imageOf)
            return;
        const QImage image = env.imageOf(s);
        if (image.isNull())
            return;
        const Paint &p = paintOf(s).paint;
        painter.setCompositionMode(compositionMode(p.blendMode));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, p.antiAlias);
        const QPointF at(s.getDouble("x"), s.getDouble("y"));
        const auto w = s.getOptionalDouble("width"), h = s.getOptionalDouble("height");
        if (w && h)
            painter.drawImage(QRectF(at, QSizeF(*w, *h)), image);
        else
            painter.drawImage(QRectF(at, QSizeF(image.size()) / image.devicePixelRatio()), image);
    }
};

} // namespace

// From this many shapes on, small circles are stamped (ShapeDraw::stamp()).
constexpr qsizetype kManyShapes = 256;

// Save and restore keep this pass's painter changes from leaking out. The captured bitmap is
// stretched to capturedSize under all shapes, and 256 or more shapes turn on circle stamping.
void paintShapes(QPainter &painter, QSizeF size, const QList<ControlPtr> &shapes, const CanvasPaintEnv &env,
                 const QImage &captured, QSizeF capturedSize)
{
    painter.save();
    painter.setClipRect(QRectF(QPointF(), size));
    if (!captured.isNull())
        painter.drawImage(QRectF(QPointF(), capturedSize), captured);
    ShapeDraw draw{painter, env, size};
    draw.many = shapes.size() >= kManyShapes;
    for (const ControlPtr &shape : shapes)
        draw.draw(*shape);
    painter.restore();
}

} // namespace canvas
