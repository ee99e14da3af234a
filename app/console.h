#pragma once

#include <cstdio>
#include <optional>

class QString;

// Where the command line's answers go: standard output and standard error,
// on Windows also the console the program was started from.
namespace Console {

// Writes text to stdout or stderr at once, with nothing lost of it. On
// Windows the program has no console of its own, so that a double-click
// opens no console window; the first text written attaches to the console
// of the program that started it, where its standard streams are not
// already a file or a pipe.
void print(std::FILE *stream, const QString &text);

// How many columns the terminal (or console) that the stream shows on has
// now; nothing when the stream is no terminal or its size is not known.
std::optional<int> columns(std::FILE *stream);

} // namespace Console
