// SPDX-License-Identifier: MIT
#include "console.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Console {

namespace {

// Straight to the descriptor: standard error's stream may be the one that failed.
void say(const QByteArray &line)
{
#ifdef Q_OS_WIN
    _write(2, line.constData(), unsigned(line.size()));
#else
    qsizetype at = 0;
    while (at < line.size()) {
        const ssize_t done = ::write(2, line.constData() + at, std::size_t(line.size() - at));
        if (done <= 0 && errno != EINTR)
            return;
        at += qMax<ssize_t>(done, 0);
    }
#endif
}

} // namespace

void writeFailed(std::FILE *stream, int error)
{
    if (error == EPIPE) {
#ifndef Q_OS_WIN
        // Qt Network ignores SIGPIPE for its sockets; the program's own
        // output ends it as it would any other tool.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
#endif
        std::_Exit(128 + 13);
    }
    const QByteArray why = error ? QByteArray(std::strerror(error)) : QByteArray("the write failed");
    say("sorvane: " + QByteArray(stream == stderr ? "standard error" : "standard output")
        + " could not be written (" + why + "); what it shows is incomplete, and nothing more is asked\n");
    std::_Exit(1);
}

void fail(const QString &message)
{
    std::fflush(stdout);
    say("sorvane: " + message.toUtf8() + '\n');
    std::_Exit(1);
}

} // namespace Console
