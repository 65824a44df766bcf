#pragma once

// Draws a canvas's shapes (controls whose properties are the drawing commands) with QPainter:
// lines, circles, arcs, ovals, rectangles, paths built from elements, point sets, shadows,
// texts, images, color and paint fills; outlines with a dash pattern are dashed along their
// length. Shapes are read at paint time, so a changed shape only needs a repaint.

#include "models/value.h"
#include "props/text_style.h"

#include <QImage>
#include <QList>
#include <QPainterPath>

#include <functional>

struct ColorScheme;

struct CanvasPaintEnv {
    const ColorScheme *scheme = nullptr;
    TextStyle bodyStyle;  // the theme's medium body text, for texts without a style
    bool rtl = false;
    // The decoded image of an "Image" shape, or a null image (not there yet, or failed).
    std::function<QImage(const Control &shape)> imageOf;
};

namespace canvas {

// The path of a list of path elements ("MoveTo", "LineTo", "QuadraticTo", "CubicTo", "Arc",
// "ArcTo", "Oval", "Rect", "SubPath", "Close"); other element types are skipped.
QPainterPath buildPath(const Value &elements);
// The path cut into dashes: the pattern is read cyclically across all contours, each contour
// starting with the pen down.
QPainterPath dashPath(const QPainterPath &path, const QList<double> &pattern);
// Paints every shape in order into the rectangle (0, 0, size), after the captured image (drawn
// into (0, 0, capturedSize)).
void paintShapes(QPainter &painter, QSizeF size, const QList<ControlPtr> &shapes, const CanvasPaintEnv &env,
                 const QImage &captured = {}, QSizeF capturedSize = {});

} // namespace canvas
