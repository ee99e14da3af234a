// SPDX-License-Identifier: MIT
#pragma once

#include "winimages.h"

namespace Art {

// The pointing hand of the cursor over the logo, 32 x 32 in 16 colours; the
// pointing fingertip sits at HandHotSpotX, HandHotSpotY.
inline constexpr int HandHotSpotX = 12;
inline constexpr int HandHotSpotY = 1;
IndexedImage hand();

// The program's icon at 16, 32, 48, 64 or 128 pixels in 16 colours, or at 32
// pixels in black and white.
IndexedImage programIcon(int size);
IndexedImage monochromeProgramIcon();

// The same window as an SVG document of plain filled shapes, for the desktop's
// scalable icon.
QByteArray scalableProgramIcon();

} // namespace Art
