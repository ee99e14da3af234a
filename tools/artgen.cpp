// SPDX-License-Identifier: MIT
#include "pictures.h"
#include "pixelart.h"
#include "winimages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writePng(const QString &path, const QImage &image)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The header of an uncompressed top-down Windows bitmap (a negative height:
// the first row is the top one) with colours entries in its colour table.
QByteArray bitmapHeader(const QImage &image, int bitsPerPixel, quint32 colours, quint32 pixelBytes)
{
    const quint32 headerSize = 14 + 40 + colours * 4;
    QByteArray bytes;
    const auto put16 = [&bytes](quint16 value) {
        bytes.append(char(value & 0xFF)).append(char(value >> 8));
    };
    const auto put32 = [&](quint32 value) {
        put16(quint16(value & 0xFFFF));
        put16(quint16(value >> 16));
    };
    bytes.append("BM");
    put32(headerSize + pixelBytes);
    put32(0);
    put32(headerSize);
    put32(40);
    put32(quint32(image.width()));
    put32(quint32(-image.height()));
    put16(1);
    put16(quint16(bitsPerPixel));
    put32(0); // uncompressed
    put32(pixelBytes);
    put32(3780); // 96 dots per inch
    put32(3780);
    put32(colours);
    put32(0);
    return bytes;
}

void append32(QByteArray &bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The same picture as an uncompressed 32-bit Windows bitmap: its pixel rows
// are exactly a QImage::Format_RGB32 image in memory, so the window can show
// it straight from its resource without decoding it.
QByteArray bitmapFile(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const quint32 pixelBytes = quint32(image.width()) * quint32(image.height()) * 4;
    QByteArray bytes = bitmapHeader(image, 32, 0, pixelBytes);
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            append32(bytes, row[x] | 0xFF000000u);
    }
    return bytes;
}

// The same picture as an 8-bit bitmap with a colour table, a quarter of the
// 32-bit one, when it has no more than 256 colours: its rows, padded to four
// bytes, are a QImage::Format_Indexed8 image in memory and its table the
// image's colour table. The colours are listed in ascending order, so the
// file depends on nothing but the pixels. A picture with more colours is
// written as a 32-bit bitmap.
QByteArray indexedBitmapFile(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() <= 256; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(row[x] | 0xFF000000u);
    }
    if (colours.size() > 256)
        return bitmapFile(picture);
    const std::vector<QRgb> table(colours.begin(), colours.end());
    const quint32 rowBytes = (quint32(image.width()) + 3) & ~3u;
    QByteArray bytes = bitmapHeader(image, 8, quint32(table.size()), rowBytes * quint32(image.height()));
    for (const QRgb colour : table)
        append32(bytes, colour & 0x00FFFFFFu);
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto at = std::lower_bound(table.begin(), table.end(), row[x] | 0xFF000000u);
            bytes.append(char(at - table.begin()));
        }
        bytes.append(QByteArray(int(rowBytes) - image.width(), '\0'));
    }
    return bytes;
}

using Drawing = QImage (*)(int scale);

struct Picture
{
    const char *name;
    Drawing draw;
};

constexpr Picture Pictures[] = {
    {"swatch", Art::swatch},         {"panel-top", Art::panelTop}, {"panel-middle", Art::panelMiddle},
    {"panel-bottom", Art::panelBottom}, {"gears", Art::gears},     {"logo", Art::logo},
};

} // namespace

// Writes every picture of the program, at 1x and 2x, the hand cursor, the
// program icon files and the desktop icons into the directory given.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "artgen: cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    for (const Picture &picture : Pictures) {
        const QString name = QString::fromLatin1(picture.name);
        const QImage single = picture.draw(1);
        ok = writePng(out.filePath(name + QStringLiteral(".png")), single) && ok;
        ok = writeFile(out.filePath(name + QStringLiteral(".bmp")), indexedBitmapFile(single)) && ok;
        const QImage doubled = picture.draw(2);
        ok = writePng(out.filePath(name + QStringLiteral("@2x.png")), doubled) && ok;
        ok = writeFile(out.filePath(name + QStringLiteral("@2x.bmp")), indexedBitmapFile(doubled)) && ok;
    }

    ok = writeFile(out.filePath(QStringLiteral("hand.cur")),
                   Art::cursorFile(Art::hand(), Art::HandHotSpotX, Art::HandHotSpotY))
        && ok;
    ok = writeFile(out.filePath(QStringLiteral("sorvane.ico")),
                   Art::iconFile({Art::monochromeProgramIcon(), Art::programIcon(32), Art::programIcon(16)}))
        && ok;
    // The desktop icons, and the icon built into the program: every size in
    // one icon file that the program reads with its own 16-colour decoder.
    QList<Art::IndexedImage> windowIcon;
    for (int size : {16, 32, 48, 64, 128}) {
        windowIcon.append(Art::programIcon(size));
        ok = writePng(out.filePath(QStringLiteral("icons/sorvane-%1.png").arg(size)), Art::toImage(windowIcon.last()))
            && ok;
    }
    ok = writeFile(out.filePath(QStringLiteral("window-icon.ico")), Art::iconFile(windowIcon)) && ok;
    ok = writeFile(out.filePath(QStringLiteral("icons/sorvane.svg")), Art::scalableProgramIcon()) && ok;
    return ok ? 0 : 1;
}
