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
    bool transparent = false;     // a label that paints no background of its own
    bool opaqueHighlight = false; // a label filled with the palette's highlight colour
    bool centred = false;         // a label whose text is centred in its width
    const char *picture = nullptr; // the file an image shows, under :/assets/
    Scaling scaling = Scaling::None;
    bool handCursor = false;
    int interval = 0; // a timer's interval in milliseconds; timers start switched off
    float scaleWidth = 0; // a picture box's own scale over its inner area
    float scaleHeight = 0;
    const char *accessibleName = nullptr; // what a screen reader calls a text box
};

inline constexpr int noTab = -1;

// One control. Positions and sizes are in twips, measured from the top-left
// corner of the container's inner area.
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

// Every control of the window, depth-first: a container is followed at once by
// its controls. Within a container an earlier row lies above a later one.
std::span<const Control> controls();

} // namespace Layout
