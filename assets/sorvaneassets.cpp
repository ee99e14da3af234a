#include "sorvaneassets.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmapCache>
#include <QResource>

namespace Assets {

namespace {

QString withSuffix(const QString &path, const QString &suffix, const QString &extension)
{
    return path.left(path.lastIndexOf(u'.')) + suffix + extension;
}

QString doubleSizePath(const QString &path)
{
    return withSuffix(path, QStringLiteral("@2x"), QStringLiteral(".png"));
}

QString bitmapPath(const QString &path)
{
    return withSuffix(path, QString(), QStringLiteral(".bmp"));
}

// An uncompressed top-down bitmap held as it is in the resources is wrapped
// where it lies instead of being decoded: a 32-bit one is an RGB32 image
// already, an 8-bit one an Indexed8 image once its colour table is read.
QImage rawBitmap(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || resource.size() < 54)
        return {};
    const auto *data = resource.data();
    const auto read32 = [data](qint64 at) {
        return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 | quint32(quint8(data[at + 2])) << 16
            | quint32(quint8(data[at + 3])) << 24;
    };
    const auto read16 = [data](int at) { return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8); };
    const quint32 offset = read32(10);
    const int width = int(read32(18));
    const int height = -int(read32(22));
    const int depth = read16(28);
    if (data[0] != 'B' || data[1] != 'M' || (depth != 32 && depth != 8) || read32(30) != 0 || width <= 0
        || height <= 0)
        return {};
    const auto *pixels = reinterpret_cast<const uchar *>(data + offset);
    if (depth == 32) {
        if (offset + qint64(width) * height * 4 > resource.size())
            return {};
        return QImage(pixels, width, height, width * 4, QImage::Format_RGB32);
    }
    const qint64 table = 14 + qint64(read32(14));
    const qint64 colours = read32(46) == 0 ? 256 : read32(46);
    const int rowBytes = (width + 3) & ~3;
    if (colours > 256 || table + colours * 4 > offset || offset + qint64(rowBytes) * height > resource.size())
        return {};
    QList<QRgb> colourTable;
    colourTable.reserve(colours);
    for (qint64 i = 0; i < colours; ++i)
        colourTable.append(read32(table + i * 4) | 0xFF000000u);
    QImage image(pixels, width, height, rowBytes, QImage::Format_Indexed8);
    image.setColorTable(colourTable);
    return image;
}

} // namespace

QStringList embeddedFiles()
{
    QStringList files;
    for (const char *picture : {Swatch, PanelTop, PanelMiddle, PanelBottom, Gears, Logo}) {
        const QString path = QString::fromLatin1(picture);
        files << path << doubleSizePath(path) << bitmapPath(path);
    }
    files << QString::fromLatin1(HandCursor);
    return files;
}

QIcon programIcon()
{
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128})
        builtIn.addFile(QStringLiteral(":/icons/sorvane-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("com.quembly.Sorvane"), builtIn);
}

QPixmap pixmap(const QString &path, qreal devicePixelRatio)
{
    const bool sharp = devicePixelRatio > 1;
    const QString key = sharp ? doubleSizePath(path) : path;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (const QImage raw = sharp ? rawBitmap(bitmapPath(key)) : QImage(); !raw.isNull()) {
        pixmap = QPixmap::fromImage(raw);
        pixmap.setDevicePixelRatio(2);
    } else if (sharp && pixmap.load(key)) {
        pixmap.setDevicePixelRatio(2);
    } else if (const QImage raw = rawBitmap(bitmapPath(path)); !raw.isNull()) {
        pixmap = QPixmap::fromImage(raw);
    } else if (!pixmap.load(path)) {
        return {};
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

Picture picture(const QString &path, qreal devicePixelRatio)
{
    static QHash<QString, Picture> read;
    const bool sharp = devicePixelRatio > 1;
    const QString key = sharp ? doubleSizePath(path) : path;
    if (const auto known = read.constFind(key); known != read.constEnd())
        return *known;
    Picture picture;
    if (sharp)
        picture = {rawBitmap(bitmapPath(key)), 2};
    if (sharp && picture.isNull())
        picture = {QImage(key), 2};
    if (picture.isNull())
        picture = {rawBitmap(bitmapPath(path)), 1};
    if (picture.isNull())
        picture = {QImage(path), 1};
    if (!picture.isNull())
        read.insert(key, picture);
    return picture;
}

} // namespace Assets
