#include "cursorfile.h"

#include <QFile>
#include <QPixmap>

namespace Forms {

namespace {

constexpr qsizetype DirectorySize = 6;
constexpr qsizetype EntrySize = 16;
constexpr quint16 CursorType = 2;

quint16 read16(const QByteArray &data, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(data[at]) | static_cast<quint8>(data[at + 1]) << 8);
}

// A cursor file starts with a reserved zero, the type 2 and the number of
// images, followed by one 16-byte entry per image.
bool isCursorFile(const QByteArray &data)
{
    return data.size() >= DirectorySize + EntrySize && read16(data, 0) == 0 && read16(data, 2) == CursorType
        && read16(data, 4) >= 1;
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
    // Qt's ico image plugin reads the images of cursor files as well as of
    // icon files, mask included; it only skips the hot spot.
    return QImage::fromData(fileData, "ICO");
}

QCursor cursorFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(Qt::PointingHandCursor);
    const QByteArray data = file.readAll();
    const QImage image = cursorFileImage(data);
    if (image.isNull())
        return QCursor(Qt::PointingHandCursor);
    const QPoint hotSpot = cursorFileHotSpot(data);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

} // namespace Forms
