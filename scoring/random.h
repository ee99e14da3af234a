// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace Scoring {

// floor(fraction * upper) + lower, in double precision. For a fraction in
// [0, 1) that yields `upper` distinct values, lower up to lower + upper - 1.
double randomInRange(double fraction, qint32 lower, qint32 upper);

// A fraction in [0, 1) from a generator re-seeded from a high-resolution clock on
// every call.
double clockSeededFraction();

} // namespace Scoring
