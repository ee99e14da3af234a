// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRectF>

#include <functional>

namespace Art {

// A region of the plane in the picture's design coordinates (1x pixels):
// true for the points that belong to it.
using Region = std::function<bool(double x, double y)>;

// Paints colour over every pixel of image in proportion to the share of
// samples x samples points of the pixel that fall inside region. The image may
// be drawn at scale 1 or 2 (its pixels then being half a design unit), so the
// same region gives the picture at both sizes. Shares are whole counts and the
// blend is integer arithmetic, so the result is the same on every machine.
// Only the pixels that meet bounds (in design units) are visited, when given.
void paint(QImage &image, int scale, const Region &region, QRgb colour, const QRectF &bounds = {});

// A picture of the given design size at the given scale, filled with colour.
QImage canvas(int width, int height, int scale, QRgb colour);

bool inCircle(double x, double y, double cx, double cy, double r);
bool inRing(double x, double y, double cx, double cy, double inner, double outer);
bool inRect(double x, double y, double left, double top, double right, double bottom);

// Within half of width of the segment from (x1, y1) to (x2, y2), measured
// across it, and between its two ends (square ends).
bool inBar(double x, double y, double x1, double y1, double x2, double y2, double width);

} // namespace Art
