#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

// `sorvane --check ADDRESS`: asks both checkers for the address's counts and
// prints them with the terms and the score, as plain text or as one JSON
// object. Needs an event loop (a QCoreApplication) but no display.
namespace CheckCommand {

struct Request {
    QString address;
    std::optional<QString> pageRank; // as typed after --pagerank
    bool json = false;
    std::array<QUrl, 2> checkerBases; // indexed by Checkers::Service
};

// 0 with a score, 1 when a checker cannot be asked or its answer read (or the
// counts are too large to score), 2 when the request itself is unusable.
int run(const Request &request);

} // namespace CheckCommand
