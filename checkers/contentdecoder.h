// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

// Undoing the Content-Encoding of a checker's answer piece by piece, as it
// arrives, never producing more than it is asked for: however far a piece
// would inflate, a call costs no more time and memory than the output it is
// allowed. Only the codings the client asks for (acceptedCodings) are
// decoded; zlib's window is 32 KiB at most, so each decoder holds a bounded
// state whatever the answer says.
namespace Checkers {

// The Accept-Encoding the requests send: "gzip, deflate".
inline constexpr char acceptedCodings[] = "gzip, deflate";

class ContentDecoder
{
public:
    enum class Coding {
        Identity,    // no Content-Encoding, or "identity"
        Gzip,        // "gzip", "x-gzip"
        Deflate,     // "deflate": the zlib format, or raw deflate as some servers send
        Unsupported, // anything else, e.g. "br", "zstd", or codings stacked
    };

    // The coding a Content-Encoding header names (case and blanks aside).
    static Coding codingOf(QByteArrayView contentEncoding);

    explicit ContentDecoder(Coding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder &) = delete;
    ContentDecoder &operator=(const ContentDecoder &) = delete;

    // Decodes input, appending to out until out holds outLimit bytes at most.
    // Returns the bytes of input used: all of it, unless out reached the
    // limit first (the rest is for a later call) or the data are damaged.
    // After damage failed() is true and nothing more is decoded.
    qsizetype decode(QByteArrayView input, QByteArray &out, qsizetype outLimit);

    Coding coding() const { return m_coding; }
    bool failed() const { return m_failed; }
    // Whether the coded stream came to its end; trailing bytes after it
    // are ignored.
    bool finished() const { return m_finished; }

private:
    struct Stream;

    Coding m_coding;
    std::unique_ptr<Stream> m_stream; // null for Identity
    bool m_started = false;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace Checkers
