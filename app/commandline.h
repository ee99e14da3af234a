#pragma once

#include <QUrl>

#include <array>
#include <optional>

// Reads the program's command line before any window exists, so --help,
// --version, --check and mistakes are answered on a machine without a display.
namespace CommandLine {

struct Start {
    // The exit status to end with, or nothing when the window should open.
    std::optional<int> exitStatus;
    // Where the window asks the markup and the style checker (indexed by
    // Checkers::Service), from the options, the environment or the defaults.
    std::array<QUrl, 2> checkerBases;
};

Start handle(int argc, char *argv[]);

} // namespace CommandLine
