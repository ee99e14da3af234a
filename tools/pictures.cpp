// SPDX-License-Identifier: MIT
#include "pictures.h"

#include "raster.h"

#include <cmath>
#include <numbers>

namespace Art {

namespace {

constexpr int PanelWidth = 445;

// The rounded outline seen from its upper edge down: the outer edge runs
// along row 9 and columns 10 and 434, each corner is a quarter circle of radius 24 outside
// and the stroke is 5 wide, so the inner edge has a radius of 19. Below the
// corners (from row 33 on) the sides run straight down for ever.
bool inOutlineFromTop(double x, double y)
{
    constexpr double left = 10, right = 435, top = 9, stroke = 5, radius = 24;
    auto inside = [&](double inset) {
        const double l = left + inset, r = right - inset, t = top + inset;
        const double rad = radius - inset;
        if (x < l || x >= r || y < t)
            return false;
        const double cy = top + radius;
        if (y >= cy)
            return true;
        const double cx = x < left + radius ? left + radius : right - radius;
        if (x >= left + radius && x < right - radius)
            return true;
        return inCircle(x, y, cx, cy, rad);
    };
    return inside(0) && !inside(stroke);
}

QImage outlineFromTop(int height, int scale)
{
    QImage image = canvas(PanelWidth, height, scale, Grey);
    paint(image, scale, inOutlineFromTop, Black);
    return image;
}

struct Gear
{
    double cx, cy;
    int teeth;
    double rotation;
    double root, tip, toothWidth;
    double ringInner;
    double dashInner, dashOuter;
    int dashes;
    double dashShare;

    bool contains(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double rho = std::sqrt(dx * dx + dy * dy);
        if (rho >= ringInner && rho <= root)
            return true;
        if (rho >= dashInner && rho <= dashOuter) {
            const double turn = std::atan2(dy, dx) / (2 * std::numbers::pi) + 1.0;
            const double position = turn * dashes;
            if (position - std::floor(position) < dashShare)
                return true;
        }
        if (rho < root - 1 || rho > tip + toothWidth)
            return false;
        // Teeth are narrower than the gaps, so a point can only lie in the
        // tooth whose axis is nearest to it.
        const double step = 2 * std::numbers::pi / teeth;
        const double theta = rotation + std::round((std::atan2(dy, dx) - rotation) / step) * step;
        const double along = dx * std::cos(theta) + dy * std::sin(theta);
        const double across = -dx * std::sin(theta) + dy * std::cos(theta);
        return along >= root - 1 && along <= tip && std::abs(across) <= toothWidth / 2;
    }
};

// The larger wheel: six teeth, two of them pointing straight left and right,
// so it reaches columns 16 to 194; the teeth next to the vertical stop at
// rows 103 and 269, as does the ring between them.
constexpr Gear LargeWheel{105.5, 186.5, 6, 0.0, 74.0, 89.5, 24.0, 58.0, 42.0, 50.0, 14, 0.55};

// The smaller wheel, cut about in half by the left edge: teeth straight up
// and down reach rows 3 and 159, and the two teeth pointing to the right
// reach column 69.
constexpr Gear SmallWheel{-2.98, 81.5, 6, std::numbers::pi / 6, 60.0, 78.5, 20.0, 46.0, 32.0, 39.0, 12, 0.55};

struct Letter
{
    double width;
    bool (*contains)(double x, double y);
};

// The letters of the mark's word, each in a box 32 high with strokes 6 wide,
// x and y measured from the box's top left corner.
bool letterQ(double x, double y)
{
    return inRing(x, y, 16, 16, 10, 16) || inBar(x, y, 20, 21, 30, 31, 6);
}

bool letterU(double x, double y)
{
    return inRect(x, y, 0, 0, 6, 18) || inRect(x, y, 22, 0, 28, 18)
        || (y >= 18 && inRing(x, y, 14, 18, 8, 14));
}

bool letterE(double x, double y)
{
    return inRect(x, y, 0, 0, 6, 32) || inRect(x, y, 0, 0, 26, 6) || inRect(x, y, 0, 13, 22, 19)
        || inRect(x, y, 0, 26, 26, 32);
}

bool letterM(double x, double y)
{
    return inRect(x, y, 0, 0, 6, 32) || inRect(x, y, 30, 0, 36, 32)
        || (x >= 3 && x <= 33 && y >= 0 && (inBar(x, y, 3, 0, 18, 22, 7) || inBar(x, y, 33, 0, 18, 22, 7)));
}

bool letterB(double x, double y)
{
    return inRect(x, y, 0, 0, 6, 32) || inRect(x, y, 0, 0, 16, 6) || inRect(x, y, 0, 13, 17, 19)
        || inRect(x, y, 0, 26, 17, 32) || (x >= 16 && inRing(x, y, 16, 9.5, 3.5, 9.5))
        || (x >= 17 && inRing(x, y, 17, 22.5, 3.5, 9.5));
}

bool letterL(double x, double y)
{
    return inRect(x, y, 0, 0, 6, 32) || inRect(x, y, 0, 26, 24, 32);
}

bool letterY(double x, double y)
{
    return inRect(x, y, 12, 16, 18, 32)
        || (y >= 0 && y <= 19 && x >= 0 && x <= 30 && (inBar(x, y, 3, 0, 15, 18, 7) || inBar(x, y, 27, 0, 15, 18, 7)));
}

constexpr Letter Word[] = {{32, letterQ}, {28, letterU}, {26, letterE}, {36, letterM},
                           {27, letterB}, {24, letterL}, {30, letterY}};
constexpr double WordLeft = 27, WordTop = 118, LetterGap = 8;

bool inWord(double x, double y)
{
    if (y < WordTop || y >= WordTop + 32)
        return false;
    double left = WordLeft;
    for (const Letter &letter : Word) {
        if (x >= left && x < left + letter.width + 6)
            if (letter.contains(x - left, y - WordTop))
                return true;
        left += letter.width + LetterGap;
    }
    return false;
}

bool inRoundedBar(double x, double y, double left, double top, double right, double bottom)
{
    const double r = (bottom - top) / 2;
    return inRect(x, y, left + r, top, right - r, bottom) || inCircle(x, y, left + r, top + r, r)
        || inCircle(x, y, right - r, top + r, r);
}

} // namespace

QImage swatch(int scale)
{
    return canvas(8, 7, scale, Grey);
}

QImage panelTop(int scale)
{
    return outlineFromTop(44, scale);
}

QImage panelMiddle(int scale)
{
    QImage image = canvas(PanelWidth, 8, scale, Grey);
    paint(image, scale, [](double x, double y) { return inOutlineFromTop(x, y + 100); }, Black);
    return image;
}

QImage panelBottom(int scale)
{
    return outlineFromTop(48, scale).mirrored(false, true);
}

QImage gears(int scale)
{
    QImage image = canvas(200, 273, scale, Grey);
    paint(image, scale, [](double x, double y) { return LargeWheel.contains(x, y); }, GearYellow,
          QRectF(10, 95, 190, 178));
    paint(image, scale, [](double x, double y) { return SmallWheel.contains(x, y); }, GearYellow,
          QRectF(0, 0, 80, 165));
    return image;
}

QImage logo(int scale)
{
    QImage image = canvas(300, 182, scale, Grey);

    // Under the drawing a pale strip brightening downwards; its last
    // two rows lie under the panel top in the window. Its edges fall on whole
    // pixels, so each pixel row takes one level.
    for (int py = 158 * scale; py < 170 * scale; ++py) {
        const double y = (py + 0.5) / scale;
        const int level = 226 + static_cast<int>(std::lround(14 * (y - 158) / 12));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(py));
        for (int px = 17 * scale; px < 288 * scale; ++px)
            line[px] = qRgb(level, level, level);
    }

    paint(image, scale, [](double x, double y) { return inRing(x, y, 66, 62, 33, 47); }, LogoBlue,
          QRectF(17, 13, 100, 100));
    paint(image, scale, [](double x, double y) { return inBar(x, y, 90, 88, 114, 112, 13); }, LogoOrange,
          QRectF(80, 78, 45, 45));
    paint(image, scale, [](double x, double y) { return inRoundedBar(x, y, 130, 26, 287, 42); }, LogoBlue,
          QRectF(130, 26, 158, 16));
    paint(image, scale, [](double x, double y) { return inRoundedBar(x, y, 130, 54, 250, 70); }, LogoOrange,
          QRectF(130, 54, 120, 16));
    paint(image, scale, [](double x, double y) { return inRoundedBar(x, y, 130, 82, 210, 98); }, Black,
          QRectF(130, 82, 80, 16));
    paint(image, scale, inWord, Black, QRectF(17, 116, 271, 36));
    return image;
}

} // namespace Art
