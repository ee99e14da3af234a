// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

#include <zlib.h>

// A checker on loopback that never finishes its answer, for bench/limits.sh.
//
//   bench_hostile_checker --mode chunked|gzip|drip [--limit BYTES]
//
// chunked sends an endless chunked answer of spaces as fast as the system
// takes it; gzip the same compressed, inflating without end; drip sends the
// status line and headers, then one byte of the body a second. The first
// line on standard output is the port it listens on; then one line for each
// connection when it ends: "connection sent=<bytes> after_limit_ms=<ms>",
// the bytes of the body sent and the time from the moment more than --limit
// bytes of it (inflated, for gzip) had been sent to the end of the
// connection (-1 when the limit was never passed).
namespace {

enum class Mode { Chunked, Gzip, Drip };

// The body's next piece: 64 KiB of spaces, or their gzip stream continued.
class Body
{
public:
    explicit Body(bool compressed)
        : m_compressed(compressed)
        , m_spaces(64 * 1024, ' ')
    {
        if (m_compressed)
            deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    }
    ~Body()
    {
        if (m_compressed)
            deflateEnd(&m_stream);
    }
    Body(const Body &) = delete;
    Body &operator=(const Body &) = delete;

    // Each piece holds 64 KiB of the body, inflated.
    QByteArray next()
    {
        if (!m_compressed)
            return m_spaces;
        QByteArray out(16 * 1024, Qt::Uninitialized);
        m_stream.next_in = reinterpret_cast<Bytef *>(m_spaces.data());
        m_stream.avail_in = uInt(m_spaces.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(out.data());
        m_stream.avail_out = uInt(out.size());
        deflate(&m_stream, Z_SYNC_FLUSH);
        out.resize(out.size() - qsizetype(m_stream.avail_out));
        return out;
    }

private:
    bool m_compressed;
    QByteArray m_spaces;
    z_stream m_stream{};
};

void serve(QTcpSocket *socket, Mode mode, qint64 limit)
{
    struct State {
        std::unique_ptr<Body> body;
        qint64 inflated = 0; // of the body handed to the socket
        qint64 sent = 0;
        QElapsedTimer sincePassed;
        bool answering = false;
    };
    auto state = std::make_shared<State>();
    state->body = std::make_unique<Body>(mode == Mode::Gzip);

    const auto more = [socket, state, limit] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024) {
            const QByteArray piece = state->body->next();
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            state->sent += piece.size();
            state->inflated += 64 * 1024;
            if (state->inflated > limit && !state->sincePassed.isValid())
                state->sincePassed.start();
        }
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, state, mode, more] {
        socket->readAll();
        if (std::exchange(state->answering, true))
            return;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (mode == Mode::Drip) {
            socket->write(head + "Content-Length: 1000000\r\n\r\n");
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket, state] {
                socket->write(" ");
                ++state->sent;
            });
            drip->start(1000);
            return;
        }
        if (mode == Mode::Gzip)
            head += "Content-Encoding: gzip\r\n";
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, state] {
        const qint64 afterLimit = state->sincePassed.isValid() ? state->sincePassed.elapsed() : -1;
        std::printf("connection sent=%lld after_limit_ms=%lld\n", static_cast<long long>(state->sent),
                    static_cast<long long>(afterLimit));
        std::fflush(stdout);
        socket->deleteLater();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("chunked, gzip or drip"),
                                        QStringLiteral("mode"), QStringLiteral("chunked"));
    const QCommandLineOption limitOption(QStringLiteral("limit"), QStringLiteral("the client's limit in bytes"),
                                         QStringLiteral("bytes"), QString::number(8 * 1024 * 1024));
    parser.addOptions({modeOption, limitOption});
    parser.process(app);

    const QString name = parser.value(modeOption);
    const Mode mode = name == QLatin1String("gzip") ? Mode::Gzip
        : name == QLatin1String("drip")             ? Mode::Drip
                                                    : Mode::Chunked;
    const qint64 limit = parser.value(limitOption).toLongLong();

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, mode, limit] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            serve(socket, mode, limit);
    });
    std::printf("%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
