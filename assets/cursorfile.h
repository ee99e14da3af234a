// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

namespace Cursors {

// The hot spot of a Windows cursor file (.cur), read from the entry of its
// first image in the file's directory, where an icon file keeps its planes
// and bit count. QPoint(-1, -1), which QCursor takes for the centre of the
// image, when fileData is not a cursor file.
QPoint cursorFileHotSpot(const QByteArray &fileData);

// The first image of a cursor file, with its transparency; a null image when
// fileData is not a cursor file or its image cannot be decoded.
QImage cursorFileImage(const QByteArray &fileData);

// The image of the given width in an icon file (.ico) whose images have
// sixteen colours and a transparency mask, as the program's own icon file
// has; a null image when fileData is not an icon file or holds no such image
// of that width.
QImage iconFileImage(const QByteArray &fileData, int width);

// How much larger than its file a cursor is drawn: the screen's device pixel
// ratio, or the desktop's cursor size (XCURSOR_SIZE) against the usual 24,
// whichever is larger, and never below 1.
inline constexpr int standardCursorSize = 24;
qreal cursorScale(qreal devicePixelRatio, const QByteArray &xcursorSize);

// The cursor held in the .cur file at path (a resource path works too), with
// its own hot spot, drawn `scale` times its size, smoothly, with the hot spot
// moved along, as large on the screen on Qt's Windows platform as on X; the
// platform's pointing hand when the file cannot be read.
QCursor cursorFromFile(const QString &path, qreal scale = 1);

} // namespace Cursors
