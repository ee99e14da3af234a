#pragma once

#include "networkengine.h"

#include <QString>
#include <QStringList>

#include <memory>

// Finding and loading the module that holds the network part.
namespace Checkers::NetworkModule {

// The files tried, in order: the installed module, found from the
// executable's folder, then the one in the build tree.
QStringList candidates();

// Replaces candidates() for the rest of the process, for tests; an empty
// list restores the usual ones. Has no effect once a module is loaded.
void setCandidates(const QStringList &files);

// An engine reporting to sink, or null with why set when no module could be
// loaded. A module once loaded stays loaded for the life of the process.
std::unique_ptr<Engine> makeEngine(EngineSink *sink, const QByteArray &userAgent, QString *why);

} // namespace Checkers::NetworkModule
