#pragma once

#include <cstdio>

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

// Attaches to that console at once, as print() does on its first text, so
// that the console's Ctrl+C and Ctrl+Break reach the program before it has
// written anything; nothing elsewhere.
void attach();

} // namespace Console
