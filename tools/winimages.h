// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace Art {

// A small picture of palette indices with a transparency mask, the form in
// which Windows icon and cursor files hold their images.
struct IndexedImage
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 4;
    QList<QRgb> palette;
    QList<quint8> indices;
    QList<bool> transparent;

    quint8 index(int x, int y) const { return indices[y * width + x]; }
    bool isTransparent(int x, int y) const { return transparent[y * width + x]; }
};

// An icon file (type 1) holding the images in the given order.
QByteArray iconFile(const QList<IndexedImage> &images);

// A cursor file (type 2) holding one image, with the hot spot in its header.
QByteArray cursorFile(const IndexedImage &image, int hotX, int hotY);

// The image as 32-bit ARGB, transparent where the mask says so.
QImage toImage(const IndexedImage &image);

} // namespace Art
