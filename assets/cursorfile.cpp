// SPDX-License-Identifier: MIT
#include "cursorfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace Cursors {

namespace {

constexpr qsizetype DirectorySize = 6;
constexpr qsizetype EntrySize = 16;
constexpr quint16 IconType = 1;
constexpr quint16 CursorType = 2;

quint16 read16(const QByteArray &data, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(data[at]) | static_cast<quint8>(data[at + 1]) << 8);
}

quint32 read32(const QByteArray &data, qsizetype at)
{
    return quint32(read16(data, at)) | quint32(read16(data, at + 2)) << 16;
}

// Decodes the common case, a 16-colour image with its transparency mask,
// directly: going through an image plugin would load every image plugin Qt
// has, which costs more at start-up than the whole window's own pictures.
QImage decodeSixteenColours(const QByteArray &data, qsizetype entry)
{
    constexpr qsizetype headerSize = 40;
    const qsizetype at = read32(data, entry + 12);
    if (at < 0 || at + headerSize > data.size() || read32(data, at) != headerSize || read16(data, at + 14) != 4
        || read32(data, at + 16) != 0)
        return {};
    const int width = int(read32(data, at + 4));
    const int height = int(read32(data, at + 8)) / 2; // the colours and the mask, one above the other
    if (width <= 0 || width > 256 || height <= 0 || height > 256)
        return {};
    const qsizetype palette = at + headerSize;
    const qsizetype colourRow = ((width * 4 + 31) / 32) * 4;
    const qsizetype maskRow = ((width + 31) / 32) * 4;
    const qsizetype colours = palette + 16 * 4;
    const qsizetype mask = colours + colourRow * height;
    if (mask + maskRow * height > data.size())
        return {};

    QImage image(width, height, QImage::Format_ARGB32);
    const auto byte = [&](qsizetype offset) { return static_cast<quint8>(data[offset]); };
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y; // rows are stored bottom-up
        for (int x = 0; x < width; ++x) {
            const quint8 pair = byte(colours + row * colourRow + x / 2);
            const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            const bool transparent = byte(mask + row * maskRow + x / 8) & (0x80 >> (x % 8));
            const qsizetype entry = palette + index * 4;
            image.setPixel(x, y, transparent ? 0 : qRgb(byte(entry + 2), byte(entry + 1), byte(entry)));
        }
    }
    return image;
}

// An icon or cursor file starts with a reserved zero, its type and the
// number of images, followed by one 16-byte entry per image.
bool isFileOfType(const QByteArray &data, quint16 type)
{
    return data.size() >= DirectorySize + EntrySize && read16(data, 0) == 0 && read16(data, 2) == type
        && read16(data, 4) >= 1;
}

bool isCursorFile(const QByteArray &data)
{
    return isFileOfType(data, CursorType);
}

} // namespace

QPoint cursorFileHotSpot(const QByteArray &fileData)
{
    if (!isCursorFile(fileData))
        return QPoint(-1, -1);
    return QPoint(read16(fileData, DirectorySize + 4), read16(fileData, DirectorySize + 6));
}

QImage cursorFileImage(const QByteArray &fileData)
{
    if (!isCursorFile(fileData))
        return {};
    const QImage image = decodeSixteenColours(fileData, DirectorySize);
    if (!image.isNull())
        return image;
    // Qt's ico image plugin reads the images of other cursor files, mask
    // included; it only skips the hot spot.
    return QImage::fromData(fileData, "ICO");
}

QImage iconFileImage(const QByteArray &fileData, int width)
{
    if (!isFileOfType(fileData, IconType))
        return {};
    const qsizetype count = read16(fileData, 4);
    if (DirectorySize + count * EntrySize > fileData.size())
        return {};
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = DirectorySize + i * EntrySize;
        const int entryWidth = static_cast<quint8>(fileData[entry]);
        if ((entryWidth == 0 ? 256 : entryWidth) != width)
            continue;
        QImage image = decodeSixteenColours(fileData, entry);
        return image.width() == width ? image : QImage();
    }
    return {};
}

qreal cursorScale(qreal devicePixelRatio, const QByteArray &xcursorSize)
{
    bool ok = false;
    const int size = xcursorSize.trimmed().toInt(&ok);
    const qreal sizeFactor = ok && size > 0 && size <= 512 ? size / qreal(standardCursorSize) : 1.0;
    // A desktop at 200 % usually asks for bigger cursors as well; the two
    // describe one wish, so the larger wins instead of multiplying.
    return std::max({qreal(1), devicePixelRatio, sizeFactor});
}

QCursor cursorFromFile(const QString &path, qreal scale)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(Qt::PointingHandCursor);
    const QByteArray data = file.readAll();
    const QImage image = cursorFileImage(data);
    if (image.isNull())
        return QCursor(Qt::PointingHandCursor);
    const QPoint hotSpot = cursorFileHotSpot(data);
    if (qFuzzyCompare(scale, qreal(1)))
        return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
    const QSize size(int(std::lround(image.width() * scale)), int(std::lround(image.height() * scale)));
    const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Qt's Windows platform scales a cursor's pixmap by the screen's factor
    // over the pixmap's own device pixel ratio, and its hot spot by the
    // screen's factor: there the scaled image carries the scale as its ratio
    // and the hot spot stays in the file's pixels. X takes the cursor's pixels
    // and hot spot as they are, whatever the ratio, so elsewhere both are
    // given in screen pixels.
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        QPixmap pixmap = QPixmap::fromImage(scaled);
        pixmap.setDevicePixelRatio(scale);
        return QCursor(pixmap, hotSpot.x(), hotSpot.y());
    }
    return QCursor(QPixmap::fromImage(scaled), int(std::lround(hotSpot.x() * scale)),
                   int(std::lround(hotSpot.y() * scale)));
}

} // namespace Cursors
