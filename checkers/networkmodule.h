// SPDX-License-Identifier: MIT
#pragma once

#include "networkengine.h"

#include <QString>

#include <memory>

// Finding and loading the module that holds the network part. It is looked
// for in one place only, the installed one: found from the folder of the
// executable's real path, the same way in the build tree as when installed.
namespace Checkers::NetworkModule {

// The module's file, or an empty text when no application object tells
// where the executable is.
QString file();

// Replaces file() for the rest of the process, for tests; an empty text
// restores the usual one. Has no effect once a module is loaded.
void setFile(const QString &file);

// An engine reporting to sink, or null with why set when no module could be
// loaded. A module once loaded stays loaded for the life of the process.
std::unique_ptr<Engine> makeEngine(EngineSink *sink, const QByteArray &userAgent, QString *why);

} // namespace Checkers::NetworkModule
