#pragma once

#include <span>

namespace Layout {

enum class Kind { Button, TextBox, Label, Frame, Image, PictureBox, Timer };

// A face, size and weight; a null family means the container's font.
struct Font {
    const char *family = nullptr;
    double points = 0;
    int weight = 400;
};

inline constexpr Font container{};
inline constexpr Font bold{"Century Gothic", 11.25, 700};
inline constexpr Font small{"Century Gothic", 9, 400};

enum class Scaling { None, Stretched, NaturalSize };

// The settings that only some kinds of control have.
struct Further {
    bool transparent = false;     // a label drawn straight onto whatever lies behind it
    bool opaqueHighlight = false; // a label filled with the palette's highlight colour
    bool centred = false;         // a label whose text is centred in its width
    const char *picture = nullptr; // the file an image shows, under :/assets/
    Scaling scaling = Scaling::None;
    bool handCursor = false;
    int interval = 0; // a timer's interval in milliseconds; timers start switched off
    float scaleWidth = 0; // a picture box's own scale over its inner area
    float scaleHeight = 0;
    const char *accessibleName = nullptr; // what a screen reader calls a control without a caption
    bool announcesChanges = false;  // a label whose every new text a screen reader reads out
    bool keyboardReachable = false; // a label that Tab reaches, showing its tool tip while focused
};

inline constexpr int noTab = -1;

// One control. Its place and size are in twips (15 to a pixel at 96 dpi),
// relative to the inside of whatever holds it.
struct Control {
    int row;
    const char *name;
    Kind kind;
    const char *container;
    int left, top, width, height;
    const char *text;
    Font font;
    int tab;
    bool shown;
    Further further;
};

struct Window {
    const char *name;
    const char *caption;
    int clientWidth, clientHeight; // twips
    Font font;
};

inline constexpr int twipsPerPixel = 15;

const Window &window();

// The whole table, in tree order: each frame or picture box comes right before
// the rows it holds. Row order also sets the stacking among siblings, the
// first of them drawn on top.
std::span<const Control> controls();

} // namespace Layout
