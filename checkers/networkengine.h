#pragma once

#include "answers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

// The seam between Checkers::Client, which needs Qt Core only, and the part
// that speaks HTTP with Qt Network, built as a module of its own and loaded
// at the first request. Only what is declared inline here crosses it: the
// module calls nothing of the program, so it can be loaded into any program
// that holds a Client.
namespace Checkers {

// Told how each started request ended, always from the event loop and never
// from inside Engine::start() or Engine::stop(). The request is over by then.
class EngineSink
{
public:
    // A 200 or 203 answer, its whole body (at most maxAnswerBytes).
    virtual void answered(Service service, const QByteArray &body) = 0;
    virtual void failed(Service service, Failure failure, const QString &reason) = 0;

protected:
    ~EngineSink() = default;
};

// One request per service at a time, on the thread that made the engine.
class Engine
{
public:
    virtual ~Engine() = default;

    // Aborts the service's request, if any, and asks for url. A request that
    // has received nothing for timeout fails as unreachable, and so does one
    // still running after four times timeout in all.
    virtual void start(Service service, const QUrl &url, std::chrono::milliseconds timeout) = 0;

    // Aborts the service's request, if any; the sink hears nothing of it.
    virtual void stop(Service service) = 0;
};

// Raised whenever Engine or EngineSink change, so that a module built for
// other ones refuses to make an engine rather than call through a wrong table.
inline constexpr int engineInterfaceVersion = 1;

// The module exports, unmangled, a function of this type under this name.
// It returns null when the interface version is not its own.
using EngineFactory = Engine *(*)(int interfaceVersion, EngineSink *sink, const QByteArray &userAgent);
inline constexpr char engineFactoryName[] = "sorvane_checkers_make_engine";

} // namespace Checkers
