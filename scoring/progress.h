// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace Scoring {

// The bar's width is held in the strip's own units, in single precision.
inline constexpr float completionThreshold = 101.0f;

// Complete only once the bar is strictly wider than the threshold.
bool isComplete(float width);

// The new width after a step: the sum is formed as a double, then stored as a float.
float grow(float width, double step);

} // namespace Scoring
