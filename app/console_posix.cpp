#include "console.h"

#include <QByteArray>
#include <QString>

#include <cerrno>

#include <sys/ioctl.h>
#include <unistd.h>

namespace Console {

void print(std::FILE *stream, const QString &text)
{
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
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return int(size.ws_col);
}

} // namespace Console
