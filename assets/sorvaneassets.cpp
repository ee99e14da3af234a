// SPDX-License-Identifier: MIT
#include "sorvaneassets.h"

#include <QSize>
#include <QString>

namespace Assets {

namespace {

QString withSuffix(const QString &path, const QString &suffix, const QString &extension)
{
    return path.left(path.lastIndexOf(u'.')) + suffix + extension;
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

} // namespace Assets
