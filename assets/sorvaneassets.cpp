// SPDX-License-Identifier: MIT
#include "sorvaneassets.h"

#include "cursorfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <array>

namespace Assets {

namespace {

const QString iconName = QStringLiteral("com.quembly.Sorvane");

QString withSuffix(const QString &path, const QString &suffix, const QString &extension)
{
    return path.left(path.lastIndexOf(u'.')) + suffix + extension;
}

bool holdsIcon(const QString &folder)
{
    for (const char *extension : {".png", ".svg", ".xpm"}) {
        if (QFileInfo::exists(folder + u'/' + iconName + QLatin1String(extension)))
            return true;
    }
    return false;
}

QStringList subfolders(const QString &folder)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        paths << folder + u'/' + name;
    return paths;
}

// Whether any folder that Qt reads icons from holds a file of the program's
// icon's name: the folders beside the themes (QIcon::fallbackSearchPaths)
// and, in every theme of every search path (QIcon::themeSearchPaths), the
// folders one and two levels down. Qt looks for a themed icon only in the
// folders that a theme's index.theme lists, which icon themes keep there
// ("48x48/apps", "scalable/apps", "apps/48"), and in the folders beside the
// themes; where none of them holds the file, QIcon::fromTheme finds nothing.
// It would first read the index.theme of every theme it asks, whole, with
// QSettings: hicolor's lists some 650 folders, and reading it takes more
// memory than the program's icon and cursor together, where a few hundred
// look-ups of a file take next to none.
bool anIconFolderHoldsTheIcon()
{
    for (const QString &folder : QIcon::fallbackSearchPaths()) {
        if (holdsIcon(folder))
            return true;
    }
    for (const QString &root : QIcon::themeSearchPaths()) {
        for (const QString &theme : subfolders(root)) {
            for (const QString &folder : subfolders(theme)) {
                if (holdsIcon(folder))
                    return true;
                for (const QString &inner : subfolders(folder)) {
                    if (holdsIcon(inner))
                        return true;
                }
            }
        }
    }
    return false;
}

// The icon built into the program, drawn in five sizes that one icon file in
// the resources holds, each read from it only when Qt asks for a picture, so
// that the icon itself holds no pixels. Qt's xcb platform hands a window its
// icon (_NET_WM_ICON) by asking for each of availableSizes() at the screen's
// device pixel ratio; the sizes are given in those logical pixels, so that
// each request falls on a picture as drawn: at 200 % the window gets 16, 32,
// 48, 64 and 128 pixels, where a QIcon of the five pictures would list the
// same numbers as logical sizes and hand over 32, 64, 96 (scaled from 128)
// and 128 twice. The file's 16-colour pictures are read by the same few lines
// that read the hand cursor, where PNG files would bring in libpng's code.
class BuiltInIconEngine final : public QIconEngine
{
public:
    static constexpr std::array drawnSizes{16, 32, 48, 64, 128};

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

    QIconEngine *clone() const override { return new BuiltInIconEngine; }

    QString key() const override { return QStringLiteral("SorvaneBuiltIn"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        QList<QSize> sizes;
        for (int drawn : drawnSizes) {
            const int logical = qMax(1, qRound(drawn / ratio));
            if (sizes.isEmpty() || sizes.constLast().width() != logical)
                sizes << QSize(logical, logical);
        }
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        const int shown = qMin(drawnSizeFor(side), side);
        return QSize(shown, shown);
    }

    // The picture drawn for the size, as it is when the size is within a
    // pixel of one (a logical size times a fractional ratio rounds), else the
    // next larger one scaled down; never scaled up. Every mode and state
    // looks the same: the icon is only ever the windows' own.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return {};
        const int drawn = drawnSizeFor(side);
        QFile file(QString::fromLatin1(WindowIcon));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QImage image = Cursors::iconFileImage(file.readAll(), drawn);
        if (drawn > side + 1)
            image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

private:
    static int drawnSizeFor(int side)
    {
        for (int drawn : drawnSizes) {
            if (drawn + 1 >= side)
                return drawn;
        }
        return drawnSizes.back();
    }
};

QIcon builtInIcon()
{
    return QIcon(new BuiltInIconEngine);
}

} // namespace

QStringList embeddedFiles()
{
    QStringList files;
    for (const char *picture : {Swatch, PanelTop, PanelMiddle, PanelBottom, Gears, Logo}) {
        const QString path = QString::fromLatin1(picture);
        files << path << withSuffix(path, QStringLiteral("@2x"), QStringLiteral(".png"))
              << withSuffix(path, QString(), QStringLiteral(".bmp"));
    }
    files << QString::fromLatin1(HandCursor) << QString::fromLatin1(WindowIcon);
    return files;
}

QIcon programIcon()
{
    if (!anIconFolderHoldsTheIcon())
        return builtInIcon();
    return QIcon::fromTheme(iconName, builtInIcon());
}

} // namespace Assets
