// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace Art {

// The light grey on which every picture stands, and the colours drawn on it.
inline constexpr QRgb Grey = 0xffe0e0e0;
inline constexpr QRgb Black = 0xff000000;
inline constexpr QRgb GearYellow = 0xfffaff7c;
inline constexpr QRgb LogoBlue = 0xff1f5fbf;
inline constexpr QRgb LogoOrange = 0xfff58220;

// Each picture at its design size times scale (1 or 2), drawn at that scale.
QImage swatch(int scale);
QImage panelTop(int scale);
QImage panelMiddle(int scale);
QImage panelBottom(int scale);
QImage gears(int scale);
QImage logo(int scale);

} // namespace Art
