#pragma once

#include <optional>

// Reads the program's command line before any window exists, so --help,
// --version and mistakes are answered on a machine without a display.
namespace CommandLine {

// The exit status to end with, or nothing when the window should open.
std::optional<int> handle(int argc, char *argv[]);

} // namespace CommandLine
