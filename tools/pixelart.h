#pragma once

#include "winimages.h"

namespace Art {

// The pointing hand of the cursor over the logo, 32 x 32 in 16 colours; the
// pointing fingertip sits at HandHotSpotX, HandHotSpotY.
inline constexpr int HandHotSpotX = 12;
inline constexpr int HandHotSpotY = 1;
IndexedImage hand();

// The program's icon at 16, 32 or 48 pixels in 16 colours, or at 32 pixels
// in black and white.
IndexedImage programIcon(int size);
IndexedImage monochromeProgramIcon();

} // namespace Art
