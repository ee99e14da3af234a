// SPDX-License-Identifier: MIT
#include "winimages.h"

namespace Art {

namespace {

void put16(QByteArray &out, quint16 value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, static_cast<quint16>(value & 0xffff));
    put16(out, static_cast<quint16>(value >> 16));
}

int paddedRowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The image as stored in the file: a BITMAPINFOHEADER whose height counts the
// colour bitmap and the mask together, the palette, the colour bitmap and the
// 1-bit AND mask, both bottom row first with rows padded to 4 bytes.
QByteArray bitmapData(const IndexedImage &image)
{
    const int colourRow = paddedRowBytes(image.width, image.bitsPerPixel);
    const int maskRow = paddedRowBytes(image.width, 1);
    QByteArray out;
    put32(out, 40);
    put32(out, static_cast<quint32>(image.width));
    put32(out, static_cast<quint32>(image.height * 2));
    put16(out, 1);
    put16(out, static_cast<quint16>(image.bitsPerPixel));
    put32(out, 0);
    put32(out, static_cast<quint32>((colourRow + maskRow) * image.height));
    put32(out, 0);
    put32(out, 0);
    put32(out, static_cast<quint32>(image.palette.size()));
    put32(out, 0);
    for (QRgb colour : image.palette) {
        out.append(static_cast<char>(qBlue(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qRed(colour)));
        out.append('\0');
    }
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            const int index = image.isTransparent(x, y) ? 0 : image.index(x, y);
            const int bit = x * image.bitsPerPixel;
            const int shift = 8 - image.bitsPerPixel - bit % 8;
            row[bit / 8] = static_cast<char>(row[bit / 8] | (index << shift));
        }
        out.append(row);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < image.width; ++x)
            if (image.isTransparent(x, y))
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// The directory of an icon or cursor file followed by the images. For an
// icon the entry's two 16-bit fields are the planes and the bit count; for a
// cursor they are the hot spot's column and row.
QByteArray directoryFile(quint16 type, const QList<IndexedImage> &images, int hotX, int hotY)
{
    QList<QByteArray> data;
    for (const IndexedImage &image : images)
        data.append(bitmapData(image));

    QByteArray out;
    put16(out, 0);
    put16(out, type);
    put16(out, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const IndexedImage &image = images[i];
        out.append(static_cast<char>(image.width >= 256 ? 0 : image.width));
        out.append(static_cast<char>(image.height >= 256 ? 0 : image.height));
        out.append(static_cast<char>(image.palette.size() >= 256 ? 0 : image.palette.size()));
        out.append('\0');
        if (type == 2) {
            put16(out, static_cast<quint16>(hotX));
            put16(out, static_cast<quint16>(hotY));
        } else {
            put16(out, 1);
            put16(out, static_cast<quint16>(image.bitsPerPixel));
        }
        put32(out, static_cast<quint32>(data[i].size()));
        put32(out, offset);
        offset += static_cast<quint32>(data[i].size());
    }
    for (const QByteArray &bytes : data)
        out.append(bytes);
    return out;
}

} // namespace

QByteArray iconFile(const QList<IndexedImage> &images)
{
    return directoryFile(1, images, 0, 0);
}

QByteArray cursorFile(const IndexedImage &image, int hotX, int hotY)
{
    return directoryFile(2, {image}, hotX, hotY);
}

QImage toImage(const IndexedImage &image)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.setPixel(x, y, image.isTransparent(x, y) ? 0u : image.palette[image.index(x, y)]);
    return out;
}

} // namespace Art
