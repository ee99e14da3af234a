#include "console.h"

#include <QByteArray>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace Console {

namespace {

bool isOpen(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A program of the Windows subsystem started from a console gets no handles
// to it; streams redirected to a file or a pipe are kept as they are.
void attachToParentConsole()
{
    static const bool attached = [] {
        const bool outMissing = !isOpen(GetStdHandle(STD_OUTPUT_HANDLE));
        const bool errMissing = !isOpen(GetStdHandle(STD_ERROR_HANDLE));
        if (!(outMissing || errMissing) || !AttachConsole(ATTACH_PARENT_PROCESS))
            return false;
        if (outMissing && std::freopen("CONOUT$", "w", stdout))
            SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(_get_osfhandle(_fileno(stdout))));
        if (errMissing && std::freopen("CONOUT$", "w", stderr))
            SetStdHandle(STD_ERROR_HANDLE, HANDLE(_get_osfhandle(_fileno(stderr))));
        return true;
    }();
    Q_UNUSED(attached);
}

} // namespace

void print(std::FILE *stream, const QString &text)
{
    attachToParentConsole();
    std::fflush(stream);
    const auto handle = HANDLE(_get_osfhandle(_fileno(stream)));
    // A console takes UTF-16 as it is; the code page of an 8-bit write would
    // lose every character outside it. Files and pipes get UTF-8.
    DWORD mode = 0;
    if (isOpen(handle) && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &written,
                      nullptr);
        return;
    }
    // The text as it is, with no carriage returns put before its line feeds.
    _setmode(_fileno(stream), _O_BINARY);
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const std::size_t written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    if (written != std::size_t(bytes.size()) || std::fflush(stream) != 0 || std::ferror(stream)) {
        // Progress and messages lost on standard error need not stop the
        // run; a reader gone does, wherever it was.
        const int error = errno;
        if (stream != stderr || error == EPIPE)
            writeFailed(stream, error);
        std::clearerr(stream);
    }
}

std::optional<int> columns(std::FILE *stream)
{
    attachToParentConsole();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto handle = HANDLE(_get_osfhandle(_fileno(stream)));
    if (!isOpen(handle) || !GetConsoleScreenBufferInfo(handle, &info))
        return std::nullopt;
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 0 ? std::optional<int>(width) : std::nullopt;
}

} // namespace Console
