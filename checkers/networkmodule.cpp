#include "networkmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace Checkers::NetworkModule {

namespace {

QString &overridden()
{
    static QString file;
    return file;
}

EngineFactory &loadedFactory()
{
    static EngineFactory factory = nullptr;
    return factory;
}

} // namespace

QString file()
{
    if (!overridden().isEmpty())
        return overridden();
    if (!QCoreApplication::instance())
        return {};
    // The folder of the executable's real path, also when it was started
    // through a symbolic link elsewhere.
    const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(folder + u'/' + QString::fromUtf8(SORVANE_NETWORK_MODULE_RELATIVE_DIR) + u'/'
                           + QString::fromUtf8(SORVANE_NETWORK_MODULE_NAME));
}

void setFile(const QString &file)
{
    overridden() = file;
}

std::unique_ptr<Engine> makeEngine(EngineSink *sink, const QByteArray &userAgent, QString *why)
{
    EngineFactory &factory = loadedFactory();
    QStringList problems;
    if (!factory) {
        const QString module = file();
        if (module.isEmpty()) {
            problems.append(u"the program's own folder is not known"_s);
        } else if (!QFileInfo::exists(module)) {
            problems.append(u"%1 does not exist"_s.arg(module));
        } else {
            QLibrary library(module);
            if (!library.load()) {
                problems.append(library.errorString());
            } else if (const auto found = reinterpret_cast<EngineFactory>(library.resolve(engineFactoryName))) {
                factory = found;
            } else {
                problems.append(u"%1 has no %2"_s.arg(module, QLatin1StringView(engineFactoryName)));
                library.unload();
            }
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
