#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <QString>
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

// The program's icon: com.quembly.Sorvane from the desktop's icon theme, or
// the copy built into the program where the theme has none.
QIcon programIcon();

// Every embedded file: the PNG pictures and their @2x drawings, the 1x
// uncompressed bitmaps and the cursor. The @2x bitmaps are embedded too but
// not listed: they are the @2x drawings once more, pixel for pixel.
QStringList embeddedFiles();

// The picture at path (one of the PNG paths above) for a screen of the given
// device pixel ratio: above 1 its @2x drawing, with a device pixel ratio of
// 2 so that it lays out at the picture's own size; otherwise the picture.
// Either is shown from its uncompressed bitmap where there is one, so
// nothing is decoded at start-up. Each is read once. QPixmap does not pick the @2x file
// by itself (QIcon does).
QPixmap pixmap(const QString &path, qreal devicePixelRatio);

// The same picture as an image that is drawn as it is, without a pixmap.
// Where it comes from an uncompressed bitmap the image wraps the resource
// data where it lies, so it costs no memory of its own: an Indexed8 image,
// the bitmaps being 8-bit with a colour table to keep them a quarter of the
// size; ratio is the number
// of its pixels to a logical pixel (1, or 2 for an @2x drawing), kept here
// because setting it on such an image would copy the pixels.
struct Picture {
    QImage image;
    qreal ratio = 1;

    bool isNull() const { return image.isNull(); }
    QSizeF size() const { return QSizeF(image.size()) / ratio; }
};
Picture picture(const QString &path, qreal devicePixelRatio);

} // namespace Assets
