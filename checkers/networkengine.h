// SPDX-License-Identifier: MIT
#pragma once

#include "answers.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

// The seam between Checkers::Client, which needs Qt Core only, and the part
// that speaks HTTP with Qt Network, built as a Qt plugin of its own and
// loaded at the first request. Only what is declared inline here crosses it:
// the module calls nothing of the program, so it can be loaded into any
// program that holds a Client.
namespace Checkers {

// Told how each started request ended, always from the event loop and never
// from inside Engine::start() or Engine::stop(). The request is over by then.
class EngineSink
{
public:
    // An HTTP answer that came whole, not a redirect, for readAnswer() to
    // judge: of status 400 or more with its first errorPageBytes at most,
    // of another with its whole body, at most maxAnswerBytes.
    virtual void answered(Service service, const Answer &answer) = 0;
    // The reason is for people; the detail holds what the note is built from.
    virtual void failed(Service service, Failure failure, const QString &reason, const FailureDetail &detail) = 0;

protected:
    ~EngineSink() = default;
};

// One request per service at a time, on the thread that made the engine.
class Engine
{
public:
    virtual ~Engine() = default;

    // Aborts the service's request, if any, and asks for url. A request still
    // running after timeout in all fails as unreachable, whatever the server
    // sends meanwhile. A failure of the way there (connection, TLS, time-out,
    // refused redirect, too large an answer) the engine reports itself.
    virtual void start(Service service, const QUrl &url, std::chrono::milliseconds timeout) = 0;

    // Aborts the service's request, if any; the sink hears nothing of it.
    virtual void stop(Service service) = 0;
};

// What the module's plugin object offers: an engine reporting to sink, made
// on the calling thread. The interface's identifier carries a version, raised
// whenever Engine, EngineSink, what they pass (FailureDetail among it) or this
// class change, so that a module built for other ones is refused before it is
// loaded rather than called through a wrong table.
class EngineProvider
{
public:
    virtual Engine *makeEngine(EngineSink *sink, const QByteArray &userAgent) = 0;

protected:
    ~EngineProvider() = default;
};

// The identifier without its version, to tell a module of another version of
// the program from a plugin of another kind.
inline constexpr char engineProviderFamily[] = "com.quembly.Sorvane.EngineProvider/";

} // namespace Checkers

#define SORVANE_ENGINE_PROVIDER_IID "com.quembly.Sorvane.EngineProvider/4"
Q_DECLARE_INTERFACE(Checkers::EngineProvider, SORVANE_ENGINE_PROVIDER_IID)
