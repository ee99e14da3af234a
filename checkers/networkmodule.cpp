#include "networkmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace Checkers::NetworkModule {

namespace {

QStringList &overridden()
{
    static QStringList files;
    return files;
}

EngineFactory &loadedFactory()
{
    static EngineFactory factory = nullptr;
    return factory;
}

} // namespace

QStringList candidates()
{
    if (!overridden().isEmpty())
        return overridden();
    QStringList files;
    if (QCoreApplication::instance()) {
        const QDir installed(QCoreApplication::applicationDirPath() + u'/'
                             + QString::fromUtf8(SORVANE_NETWORK_MODULE_RELATIVE_DIR));
        files.append(QDir::cleanPath(installed.filePath(QString::fromUtf8(SORVANE_NETWORK_MODULE_NAME))));
    }
    files.append(QString::fromUtf8(SORVANE_NETWORK_MODULE_BUILD_PATH));
    return files;
}

void setCandidates(const QStringList &files)
{
    overridden() = files;
}

std::unique_ptr<Engine> makeEngine(EngineSink *sink, const QByteArray &userAgent, QString *why)
{
    EngineFactory &factory = loadedFactory();
    QStringList problems;
    if (!factory) {
        for (const QString &file : candidates()) {
            if (!QFileInfo::exists(file)) {
                problems.append(u"%1 does not exist"_s.arg(file));
                continue;
            }
            QLibrary library(file);
            if (!library.load()) {
                problems.append(library.errorString());
                continue;
            }
            const auto found = reinterpret_cast<EngineFactory>(library.resolve(engineFactoryName));
            if (!found) {
                problems.append(u"%1 has no %2"_s.arg(file, QLatin1StringView(engineFactoryName)));
                library.unload();
                continue;
            }
            factory = found;
            break;
        }
    }
    if (factory) {
        if (Engine *engine = factory(engineInterfaceVersion, sink, userAgent))
            return std::unique_ptr<Engine>(engine);
        problems.append(u"the module was built for another version of the program"_s);
    }
    if (why)
        *why = problems.join(u"; "_s);
    return nullptr;
}

} // namespace Checkers::NetworkModule
