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
        ok = writePng(out.filePath(name + QStringLiteral(".png")), picture.draw(1)) && ok;
        ok = writePng(out.filePath(name + QStringLiteral("@2x.png")), picture.draw(2)) && ok;
    }

    ok = writeFile(out.filePath(QStringLiteral("hand.cur")),
                   Art::cursorFile(Art::hand(), Art::HandHotSpotX, Art::HandHotSpotY))
        && ok;
    ok = writeFile(out.filePath(QStringLiteral("sorvane.ico")),
                   Art::iconFile({Art::monochromeProgramIcon(), Art::programIcon(32), Art::programIcon(16)}))
        && ok;
    for (int size : {16, 32, 48})
        ok = writePng(out.filePath(QStringLiteral("icons/sorvane-%1.png").arg(size)),
                      Art::toImage(Art::programIcon(size)))
            && ok;
    return ok ? 0 : 1;
}
