#include "pictures.h"
#include "pixelart.h"
#include "winimages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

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

// The same picture as an uncompressed 32-bit Windows bitmap, stored top-down:
// its pixel rows are exactly a QImage::Format_RGB32 image in memory, so the
// window can show it straight from its resource without decoding it.
QByteArray bitmapFile(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const quint32 headerSize = 14 + 40;
    const quint32 pixelBytes = quint32(image.width()) * quint32(image.height()) * 4;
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
    put32(quint32(-image.height())); // a negative height: the first row is the top one
    put16(1);
    put16(32);
    put32(0); // uncompressed
    put32(pixelBytes);
    put32(3780); // 96 dots per inch
    put32(3780);
    put32(0);
    put32(0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            put32(row[x] | 0xFF000000u);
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
// program icon file and the desktop icons into the directory given.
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
        ok = writeFile(out.filePath(name + QStringLiteral(".bmp")), bitmapFile(single)) && ok;
        const QImage doubled = picture.draw(2);
        ok = writePng(out.filePath(name + QStringLiteral("@2x.png")), doubled) && ok;
        ok = writeFile(out.filePath(name + QStringLiteral("@2x.bmp")), bitmapFile(doubled)) && ok;
    }

    ok = writeFile(out.filePath(QStringLiteral("hand.cur")),
                   Art::cursorFile(Art::hand(), Art::HandHotSpotX, Art::HandHotSpotY))
        && ok;
    ok = writeFile(out.filePath(QStringLiteral("sorvane.ico")),
                   Art::iconFile({Art::monochromeProgramIcon(), Art::programIcon(32), Art::programIcon(16)}))
        && ok;
    for (int size : {16, 32, 48, 64, 128})
        ok = writePng(out.filePath(QStringLiteral("icons/sorvane-%1.png").arg(size)),
                      Art::toImage(Art::programIcon(size)))
            && ok;
    ok = writeFile(out.filePath(QStringLiteral("icons/sorvane.svg")), Art::scalableProgramIcon()) && ok;
    return ok ? 0 : 1;
}
