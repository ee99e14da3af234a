#pragma once

#include <QtGlobal>

namespace Scoring {

// The bar's width is held in the strip's own units, in single precision.
inline constexpr float completionThreshold = 101.0f;

// Complete only once the bar is strictly wider than the threshold.
bool isComplete(float width);

// The new width after a step: the sum is formed as a double, then stored as a float.
float grow(float width, double step);

// floor(fraction * upper) + lower, in double precision. For a fraction in
// [0, 1) that yields `upper` distinct values, lower up to lower + upper - 1.
double randomInRange(double fraction, qint32 lower, qint32 upper);

// A fraction in [0, 1) from a generator re-seeded from a high-resolution clock on
// every call.
double clockSeededFraction();

} // namespace Scoring
