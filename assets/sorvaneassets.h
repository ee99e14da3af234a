// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QStringList>

// The resource paths of the program's artwork, embedded by the sorvane_assets
// library. Each PNG picture has a twice-as-large drawing beside it, named
// with "@2x" before the extension, and both once more as an uncompressed
// 8-bit bitmap (.bmp), which is what the window shows (the control table
// names them); the PNG drawings are what the bitmaps are checked against.
namespace Assets {

inline constexpr char Swatch[] = ":/assets/swatch.png";
inline constexpr char PanelTop[] = ":/assets/panel-top.png";
inline constexpr char PanelMiddle[] = ":/assets/panel-middle.png";
inline constexpr char PanelBottom[] = ":/assets/panel-bottom.png";
inline constexpr char Gears[] = ":/assets/gears.png";
inline constexpr char Logo[] = ":/assets/logo.png";
inline constexpr char HandCursor[] = ":/assets/hand.cur";
inline constexpr char WindowIcon[] = ":/assets/window-icon.ico";

// The program's icon: com.quembly.Sorvane from the desktop's icon theme, or
// the copy built into the program where the theme has none.
QIcon programIcon();

// Every embedded file: the PNG pictures and their @2x drawings, the 1x
// uncompressed bitmaps, the cursor and the built-in icon. The @2x bitmaps are embedded too but
// not listed: they are the @2x drawings once more, pixel for pixel.
QStringList embeddedFiles();

} // namespace Assets
