#pragma once

#include "checkers/answers.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// `sorvane --check ADDRESS`: asks both checkers for the address's counts and
// prints them with the terms and the score, as plain text or as one JSON
// object. The command line is checked with addressProblem() and
// pageRankProblem() before run() asks anything; run() needs an event loop (a
// QCoreApplication) but no display.
namespace CheckCommand {

struct Request {
    QString address;                  // as typed; addressProblem() finds nothing in it
    std::optional<QString> pageRank;  // as typed after --pagerank; pageRankProblem() finds nothing in it
    bool json = false;
    Checkers::PerService<QUrl> checkerBases;
    std::chrono::milliseconds timeout{30'000};
};

// The text as a message shows it: each control but the line feed, which
// would act on the terminal, becomes its %XX code.
QString printable(const QString &text);

// Why the address cannot be asked about, as a message for the user that names
// --check and says what to write instead; nothing when it is an http or https
// address that can be sent as it is.
std::optional<QString> addressProblem(const QString &address);

// Why the PageRank cannot be counted, as a message that names --pagerank and
// the value: it is no finite number, or its term alone leaves the score's
// range. Nothing when it can be counted.
std::optional<QString> pageRankProblem(const QString &pageRank);

// 0 with a score, 1 when a checker cannot be asked or its answer read (or the
// counts are too large to score), 2 when either check above refuses the
// request, before anything is asked.
int run(const Request &request);

} // namespace CheckCommand
