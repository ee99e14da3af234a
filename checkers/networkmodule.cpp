// SPDX-License-Identifier: MIT
#include "networkmodule.h"

#include "moduledigest.h"

#ifdef SORVANE_NETWORK_MODULE_DIGESTED
#include "networkmoduledigest.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QPluginLoader>

using namespace Qt::StringLiterals;

namespace Checkers::NetworkModule {

namespace {

QString &overridden()
{
    static QString file;
    return file;
}

EngineProvider *&loadedProvider()
{
    static EngineProvider *provider = nullptr;
    return provider;
}

// The module file that could not be loaded, and why: it is not tried again,
// so that every checker and every address of a run gets the same reason
// from one attempt.
struct Refusal {
    QString module;
    QString why;
};

Refusal &refusal()
{
    static Refusal refused;
    return refused;
}

// The provider in module, or null with why set. Nothing of the file is
// mapped or run before its metadata has been read and found to be ours: a
// file that is missing, empty, cut short, damaged, or a library or plugin of
// another kind is refused with the reason, never loaded.
EngineProvider *load(const QString &module, QString *why)
{
    const QFileInfo info(module);
    if (!info.exists()) {
        *why = u"%1 does not exist"_s.arg(module);
        return nullptr;
    }
    if (!info.isFile()) {
        *why = u"%1 is not a file"_s.arg(module);
        return nullptr;
    }
    if (info.size() == 0) {
        *why = u"%1 is empty"_s.arg(module);
        return nullptr;
    }
    QPluginLoader loader(module);
    // The loader tries other prefixes and suffixes only for a name that is
    // not a file; this one is, so it must be the file loaded.
    if (QFileInfo(loader.fileName()).canonicalFilePath() != info.canonicalFilePath()) {
        *why = u"%1 could not be opened"_s.arg(module);
        return nullptr;
    }
    const QJsonObject metaData = loader.metaData();
    if (metaData.isEmpty()) {
        *why = u"%1 is not Sorvane's network module (%2)"_s.arg(module, loader.errorString());
        return nullptr;
    }
    const QString iid = metaData.value("IID"_L1).toString();
    if (iid != QLatin1StringView(SORVANE_ENGINE_PROVIDER_IID)) {
        *why = iid.startsWith(QLatin1StringView(engineProviderFamily))
            ? u"%1 was built for another version of Sorvane"_s.arg(module)
            : u"%1 is a Qt plugin of another kind, not Sorvane's network module"_s.arg(module);
        return nullptr;
    }
#ifdef SORVANE_NETWORK_MODULE_DIGESTED
    // Metadata of the right kind may still stand in front of a damaged
    // file, which the dynamic loader would crash on: every byte it maps must
    // be as built.
    QFile file(module);
    const std::optional<QByteArray> digest = file.open(QIODevice::ReadOnly)
        ? ModuleDigest::ofLoadedPart(file.readAll())
        : std::nullopt;
    if (digest != QByteArray(SORVANE_NETWORK_MODULE_DIGEST)) {
        *why = u"%1 is damaged: it is not the module this program was built with; please reinstall Sorvane"_s.arg(
            module);
        return nullptr;
    }
#endif
    QObject *root = loader.instance();
    if (!root) {
        *why = u"%1 could not be loaded (%2)"_s.arg(module, loader.errorString());
        return nullptr;
    }
    auto *provider = qobject_cast<EngineProvider *>(root);
    if (!provider)
        *why = u"%1 does not offer what its metadata says"_s.arg(module);
    return provider;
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
    EngineProvider *&provider = loadedProvider();
    QString problem;
    if (!provider) {
        const QString module = file();
        if (module.isEmpty())
            problem = u"the program's own folder is not known"_s;
        else if (refusal().module == module)
            problem = refusal().why;
        else if (!(provider = load(module, &problem)))
            refusal() = {module, problem};
    }
    if (provider) {
        if (Engine *engine = provider->makeEngine(sink, userAgent))
            return std::unique_ptr<Engine>(engine);
        problem = u"the module made no engine"_s;
    }
    if (why)
        *why = problem;
    return nullptr;
}

} // namespace Checkers::NetworkModule
