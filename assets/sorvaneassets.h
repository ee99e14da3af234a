#pragma once

#include <QStringList>

// The resource paths of the program's artwork, embedded by the sorvane_assets
// library. Each PNG picture has a twice-as-large drawing beside it, named
// with "@2x" before the extension, for screens at 200 %.
namespace Assets {

inline constexpr char Swatch[] = ":/assets/swatch.png";
inline constexpr char PanelTop[] = ":/assets/panel-top.png";
inline constexpr char PanelMiddle[] = ":/assets/panel-middle.png";
inline constexpr char PanelBottom[] = ":/assets/panel-bottom.png";
inline constexpr char Gears[] = ":/assets/gears.png";
inline constexpr char Logo[] = ":/assets/logo.png";
inline constexpr char HandCursor[] = ":/assets/hand.cur";

// Every embedded file, the @2x drawings included.
QStringList embeddedFiles();

} // namespace Assets
