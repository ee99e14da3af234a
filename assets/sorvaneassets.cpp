#include "sorvaneassets.h"

namespace Assets {

namespace {

QString doubleSizePath(const QString &path)
{
    QString twice = path;
    return twice.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
}

} // namespace

QStringList embeddedFiles()
{
    QStringList files;
    for (const char *picture : {Swatch, PanelTop, PanelMiddle, PanelBottom, Gears, Logo}) {
        const QString path = QString::fromLatin1(picture);
        files << path << doubleSizePath(path);
    }
    files << QString::fromLatin1(HandCursor);
    return files;
}

QPixmap pixmap(const QString &path, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1) {
        QPixmap twice(doubleSizePath(path));
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2);
            return twice;
        }
    }
    return QPixmap(path);
}

} // namespace Assets
