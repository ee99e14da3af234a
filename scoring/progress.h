#pragma once

#include <QtGlobal>

namespace Scoring {

// The bar's width is held in the strip's own units, in single precision.
inline constexpr float completionThreshold = 101.0f;

// Complete only once the bar is strictly wider than the threshold.
bool isComplete(float width);

// Grows the bar by `step`, added in double precision and narrowed back to single.
float grow(float width, double step);

// floor(fraction * upper) + lower, in double precision: `upper` is the number of
// possible results, so with fraction in [0, 1) the result runs lower..lower+upper-1.
double randomInRange(double fraction, qint32 lower, qint32 upper);

// A fraction in [0, 1) from a generator re-seeded from a high-resolution clock on
// every call.
double clockSeededFraction();

} // namespace Scoring
