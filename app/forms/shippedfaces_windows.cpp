#include "shippedfaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace Forms {

// Windows has no font packages to depend on: where Century Gothic is
// missing, the substitute that Linux takes from its packages is loaded from
// the fonts folder beside the program.
void addShippedFaces()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Century Gothic")))
        return;
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}

} // namespace Forms
