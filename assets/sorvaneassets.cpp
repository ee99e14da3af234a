#include "sorvaneassets.h"

namespace Assets {

QStringList embeddedFiles()
{
    QStringList files;
    for (const char *picture : {Swatch, PanelTop, PanelMiddle, PanelBottom, Gears, Logo}) {
        const QString path = QString::fromLatin1(picture);
        files << path << QString(path).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    }
    files << QString::fromLatin1(HandCursor);
    return files;
}

} // namespace Assets
