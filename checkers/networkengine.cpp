#include "networkengine.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace Checkers {

namespace {

constexpr int maxRedirects = 5;
// The most of an answer that Qt Network holds unread, as it came (compressed
// or not), and the most of it read at a time, inflated. Qt takes in up to its
// buffer again after each read, so a compressed answer is read in larger
// pieces, lest it be taken in much faster than it is read.
constexpr qint64 readBuffer = 64 * 1024;
constexpr qint64 readPiece = 1024 * 1024;

// Why a redirect was not followed, naming where it pointed: its Location,
// resolved against the address that answered with it.
QString refusedRedirect(const QNetworkReply &reply)
{
    const QString host = reply.url().host();
    const QByteArray location = reply.rawHeader("Location").trimmed();
    if (location.isEmpty())
        return u"%1 redirected with no Location, which is not followed"_s.arg(host);
    const QUrl target = reply.url().resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    if (!target.isValid())
        return u"%1 redirected to something that is no address, which is not followed"_s.arg(host);
    const QString shown = target.toDisplayString().left(200);
    if (reply.error() == QNetworkReply::TooManyRedirectsError)
        return u"%1 redirected more than %2 times, last to %3"_s.arg(host, QString::number(maxRedirects), shown);
    return u"%1 redirected elsewhere (%2), which is not followed"_s.arg(host, shown);
}

// The requests themselves, with Qt Network. Redirects are followed only on
// the same scheme, host and port.
class NetworkEngine final : public QObject, public Engine
{
public:
    NetworkEngine(EngineSink *sink, const QByteArray &userAgent)
        : m_sink(sink)
        , m_userAgent(userAgent)
        , m_network(new QNetworkAccessManager(this))
    {
        m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }

    ~NetworkEngine() override
    {
        for (Pending &request : m_pending.values)
            drop(request);
    }

    void start(Service service, const QUrl &url, std::chrono::milliseconds timeout) override;
    void stop(Service service) override { drop(pending(service)); }

private:
    struct Pending {
        QNetworkReply *reply = nullptr; // null when nothing is pending
        QTimer *deadline = nullptr;
        QByteArray body;
        std::chrono::milliseconds timeout{};
        int status = 0; // once the headers came
    };

    Pending &pending(Service service) { return m_pending[service]; }
    void headersArrived(Service service);
    void dataArrived(Service service);
    void replyFinished(Service service);
    void handOver(Service service);
    void fail(Service service, Failure failure, const QString &reason, const FailureDetail &detail = {});
    void timedOut(Service service, const QString &host, std::chrono::milliseconds timeout);
    void drop(Pending &request);

    EngineSink *m_sink;
    QByteArray m_userAgent;
    QNetworkAccessManager *m_network;
    PerService<Pending> m_pending;
};

void NetworkEngine::drop(Pending &request)
{
    if (request.reply) {
        // Disconnected first: abort() reports finished() at once, and the
        // end of a dropped request must never be reported.
        QNetworkReply *reply = std::exchange(request.reply, nullptr);
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (QTimer *deadline = std::exchange(request.deadline, nullptr)) {
        // Possibly the timer whose time-out is being handled right now.
        deadline->stop();
        deadline->deleteLater();
    }
    request.body.clear();
    request.body.squeeze();
    request.status = 0;
}

void NetworkEngine::start(Service service, const QUrl &url, std::chrono::milliseconds timeout)
{
    Pending &request = pending(service);
    drop(request);
    request.timeout = timeout;

    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    networkRequest.setRawHeader("Accept", "application/json");
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(maxRedirects);
    // A compressed answer is held to the limit as it is inflated, read by
    // read; Qt's own check against answers that inflate far would end it
    // first, with no reason given.
    networkRequest.setDecompressedSafetyCheckThreshold(-1);

    QNetworkReply *reply = m_network->get(networkRequest);
    // Qt Network reads the socket on a thread of its own and, unbounded,
    // hands over whatever arrives however far ahead of our reading it, so
    // that a server sending without end would fill the memory before the
    // limit is seen. Bounded, it reads no more from the socket until what it
    // holds has been read here.
    reply->setReadBufferSize(readBuffer);
    request.reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, service] { headersArrived(service); });
    connect(reply, &QIODevice::readyRead, this, [this, service] { dataArrived(service); });
    connect(reply, &QNetworkReply::finished, this, [this, service] { replyFinished(service); });

    // One bound for the whole request, from the name lookup to the last byte:
    // a server that keeps sending a little never resets it.
    request.deadline = new QTimer(this);
    request.deadline->setSingleShot(true);
    connect(request.deadline, &QTimer::timeout, this,
            [this, service, host = url.host(), timeout] { timedOut(service, host, timeout); });
    request.deadline->start(timeout);
}

void NetworkEngine::headersArrived(Service service)
{
    Pending &request = pending(service);
    if (!request.reply)
        return;
    request.status = request.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is read only as far as its message: its length does not matter.
    if (request.status >= 400)
        return;
    const QVariant length = request.reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxAnswerBytes)
        fail(service, Failure::BadAnswer, tooLargeReason());
}

void NetworkEngine::dataArrived(Service service)
{
    Pending &request = pending(service);
    if (!request.reply)
        return;
    // Read in bounded pieces, straight into the body, so that no more than
    // the limit and one piece is ever held, however much the server sends.
    // The body's room for that is taken at once: it never moves as it grows,
    // and only what is read into it is ever touched.
    QByteArray &body = request.body;
    if (body.capacity() < maxAnswerBytes + readPiece)
        body.reserve(maxAnswerBytes + readPiece);
    while (request.reply->bytesAvailable() > 0) {
        const qsizetype held = body.size();
        body.resize(held + readPiece);
        const qint64 read = request.reply->read(body.data() + held, readPiece);
        body.resize(held + qMax(read, qint64(0)));
        if (request.status >= 400 && body.size() >= errorPageBytes) {
            body.truncate(errorPageBytes);
            handOver(service);
            return;
        }
        if (body.size() > maxAnswerBytes) {
            fail(service, Failure::BadAnswer, tooLargeReason());
            return;
        }
        if (read <= 0)
            return;
    }
}

void NetworkEngine::replyFinished(Service service)
{
    Pending &request = pending(service);
    QNetworkReply *reply = request.reply;
    if (!reply)
        return;
    dataArrived(service);
    if (request.reply != reply)
        return;

    const QString host = reply->url().host();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError
        || (status >= 300 && status < 400)) {
        fail(service, Failure::Unreachable, refusedRedirect(*reply));
    } else if (status >= 400) {
        handOver(service);
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        timedOut(service, host, request.timeout);
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        fail(service, Failure::Unreachable, u"no secure connection to %1 (%2)"_s.arg(host, reply->errorString()));
    } else if (error != QNetworkReply::NoError) {
        fail(service, Failure::Unreachable, u"%1 could not be reached (%2)"_s.arg(host, reply->errorString()));
    } else {
        handOver(service);
    }
}

// What the answer means is for the sink to judge, from its status, the
// headers that tell and its body.
void NetworkEngine::handOver(Service service)
{
    Pending &request = pending(service);
    const QNetworkReply &reply = *request.reply;
    Answer answer{.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  .body = std::exchange(request.body, {}),
                  .contentType = reply.rawHeader("Content-Type"),
                  .retryAfter = reply.rawHeader("Retry-After"),
                  .validatorStatus = reply.rawHeader("X-W3C-Validator-Status"),
                  .date = reply.rawHeader("Date"),
                  .received = QDateTime::currentDateTimeUtc(),
                  .host = reply.url().host()};
    drop(request);
    m_sink->answered(service, answer);
}

void NetworkEngine::fail(Service service, Failure failure, const QString &reason, const FailureDetail &detail)
{
    drop(pending(service));
    m_sink->failed(service, failure, reason, detail);
}

void NetworkEngine::timedOut(Service service, const QString &host, std::chrono::milliseconds timeout)
{
    fail(service, Failure::Unreachable, u"%1 did not answer within %2 s"_s.arg(host, secondsText(timeout)),
         {.waited = timeout});
}

} // namespace

// The module's plugin object. Qt's plugin loader reads its metadata, the
// interface's identifier among it, from the file before the file is loaded.
class NetworkEngineProvider final : public QObject, public EngineProvider
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SORVANE_ENGINE_PROVIDER_IID)
    Q_INTERFACES(Checkers::EngineProvider)

public:
    Engine *makeEngine(EngineSink *sink, const QByteArray &userAgent) override
    {
        return sink ? new NetworkEngine(sink, userAgent) : nullptr;
    }
};

} // namespace Checkers

#include "networkengine.moc"
