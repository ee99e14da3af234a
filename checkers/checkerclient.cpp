#include "checkerclient.h"

#include "addresses.h"

#include <QLatin1StringView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVariant>

#include <utility>

using namespace Qt::StringLiterals;

namespace Checkers {

namespace {

constexpr int deadlineFactor = 4;
constexpr int maxRedirects = 5;

int index(Service service)
{
    return service == Service::Markup ? 0 : 1;
}

QString statusText(int status)
{
    switch (status) {
    case 400:
        return u"HTTP 400 (bad request)"_s;
    case 403:
        return u"HTTP 403 (forbidden)"_s;
    case 404:
        return u"HTTP 404 (not found)"_s;
    case 429:
        return u"HTTP 429 (too many requests)"_s;
    case 500:
        return u"HTTP 500 (internal server error)"_s;
    case 502:
        return u"HTTP 502 (bad gateway)"_s;
    case 503:
        return u"HTTP 503 (service unavailable)"_s;
    case 504:
        return u"HTTP 504 (gateway time-out)"_s;
    }
    return u"HTTP %1"_s.arg(status);
}

QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'g', 3);
}

Result tooLarge()
{
    return Result::failed(Failure::BadAnswer, u"the answer is larger than 8 MiB"_s);
}

} // namespace

QUrl defaultBase(Service service)
{
    return QUrl(service == Service::Markup ? u"https://validator.w3.org/nu/"_s
                                           : u"https://jigsaw.w3.org/css-validator/validator"_s);
}

const char *environmentVariable(Service service)
{
    return service == Service::Markup ? "SORVANE_HTML_CHECKER" : "SORVANE_CSS_CHECKER";
}

const char *commandLineOption(Service service)
{
    return service == Service::Markup ? "--html-checker" : "--css-checker";
}

BaseChoice resolveBase(Service service, const std::optional<QString> &override)
{
    QString text;
    QString origin;
    if (override) {
        text = *override;
        origin = QString::fromLatin1(commandLineOption(service));
    } else if (const QString set = qEnvironmentVariable(environmentVariable(service)); !set.isEmpty()) {
        text = set;
        origin = QString::fromLatin1(environmentVariable(service));
    } else {
        return {defaultBase(service), {}};
    }

    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const auto refused = [&](const QString &why) {
        return BaseChoice{{}, u"%1: \"%2\" %3"_s.arg(origin, text, why)};
    };
    if (!url.isValid())
        return refused(u"is not a valid address"_s);
    if (url.scheme() != "http"_L1 && url.scheme() != "https"_L1)
        return refused(u"is not an http:// or https:// address"_s);
    if (url.host().isEmpty())
        return refused(u"names no host"_s);
    if (url.hasFragment())
        return refused(u"must not hold a fragment (#)"_s);
    return {url, {}};
}

QUrl requestUrl(Service service, const QUrl &base, const QString &typedAddress)
{
    QByteArray address = base.adjusted(QUrl::RemoveFragment).toEncoded();
    if (!base.hasQuery())
        address.append('?');
    else if (!address.endsWith('?') && !address.endsWith('&'))
        address.append('&');
    address.append(service == Service::Markup ? "doc=" : "uri=");
    address.append(Links::encodeQueryValue(typedAddress).toLatin1());
    address.append(service == Service::Markup ? "&out=json" : "&output=json");
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QByteArray userAgent()
{
    return QByteArrayLiteral("Sorvane/" SORVANE_VERSION);
}

Client::Client(QObject *parent)
    : QObject(parent)
    , m_bases{defaultBase(Service::Markup), defaultBase(Service::Style)}
{
}

Client::~Client()
{
    for (Pending &request : m_pending)
        drop(request);
}

void Client::setBase(Service service, const QUrl &base)
{
    m_bases[index(service)] = base;
}

QUrl Client::base(Service service) const
{
    return m_bases[index(service)];
}

void Client::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

std::chrono::milliseconds Client::timeout() const
{
    return m_timeout;
}

bool Client::hasNetworkAccess() const
{
    return m_network != nullptr;
}

bool Client::isPending(Service service) const
{
    return pending(service).id != 0;
}

Client::Pending &Client::pending(Service service)
{
    return m_pending[index(service)];
}

const Client::Pending &Client::pending(Service service) const
{
    return m_pending[index(service)];
}

void Client::cancel(Service service)
{
    drop(pending(service));
}

void Client::drop(Pending &request)
{
    if (request.reply) {
        // Disconnected first: abort() reports finished() at once, and the
        // result of a dropped request must never be delivered.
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
    request.id = 0;
    request.typed.clear();
    request.body.clear();
    request.body.squeeze();
}

quint64 Client::check(Service service, const QString &typedAddress)
{
    Pending &request = pending(service);
    drop(request);
    request.id = ++m_lastId;
    request.typed = typedAddress;
    const quint64 id = request.id;

    const QUrl base = m_bases[index(service)];
    if (!base.isValid() || (base.scheme() != "http"_L1 && base.scheme() != "https"_L1) || base.host().isEmpty()) {
        deliverLater(service, id,
                     Result::failed(Failure::Unreachable,
                                    u"the checker's address \"%1\" is not an http or https address"_s.arg(
                                        base.toDisplayString())));
        return id;
    }

    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }

    QNetworkRequest networkRequest(requestUrl(service, base, typedAddress));
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    networkRequest.setRawHeader("Accept", "application/json");
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(maxRedirects);
    networkRequest.setTransferTimeout(int(m_timeout.count()));

    QNetworkReply *reply = m_network->get(networkRequest);
    request.reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, service] { headersArrived(service); });
    connect(reply, &QIODevice::readyRead, this, [this, service] { dataArrived(service); });
    connect(reply, &QNetworkReply::finished, this, [this, service] { replyFinished(service); });

    request.deadline = new QTimer(this);
    request.deadline->setSingleShot(true);
    const auto whole = m_timeout * deadlineFactor;
    connect(request.deadline, &QTimer::timeout, this, [this, service, whole] {
        deliver(service, Result::failed(Failure::Unreachable,
                                        u"the checker did not finish answering within %1 s"_s.arg(seconds(whole))));
    });
    request.deadline->start(whole);
    return id;
}

void Client::headersArrived(Service service)
{
    const Pending &request = pending(service);
    if (!request.reply)
        return;
    const QVariant length = request.reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxAnswerBytes)
        deliver(service, tooLarge());
}

void Client::dataArrived(Service service)
{
    Pending &request = pending(service);
    if (!request.reply)
        return;
    // Read in bounded pieces so that no more than the limit and one piece
    // is ever held, however much the server sends.
    constexpr qint64 piece = 64 * 1024;
    while (request.reply->bytesAvailable() > 0) {
        request.body.append(request.reply->read(piece));
        if (request.body.size() > maxAnswerBytes) {
            deliver(service, tooLarge());
            return;
        }
    }
}

void Client::replyFinished(Service service)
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
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        deliver(service, Result::failed(Failure::Unreachable,
                                        u"%1 redirected elsewhere (%2), which is not followed"_s.arg(
                                            host, reply->url().resolved(target).toDisplayString().left(200))));
    } else if (status >= 400) {
        deliver(service, Result::failed(Failure::Unreachable, u"%1 from %2"_s.arg(statusText(status), host)));
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        deliver(service, Result::failed(Failure::Unreachable, u"%1 did not answer within %2 s"_s.arg(
                                                                  host, seconds(m_timeout))));
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        deliver(service, Result::failed(Failure::Unreachable, u"no secure connection to %1 (%2)"_s.arg(
                                                                  host, reply->errorString())));
    } else if (error != QNetworkReply::NoError) {
        deliver(service, Result::failed(Failure::Unreachable, u"%1 could not be reached (%2)"_s.arg(
                                                                  host, reply->errorString())));
    } else if (status != 200 && status != 203) {
        deliver(service, Result::failed(Failure::BadAnswer, u"%1 from %2, not an answer"_s.arg(statusText(status), host)));
    } else {
        deliver(service, parseAnswer(service, request.body));
    }
}

void Client::deliver(Service service, const Result &result)
{
    Pending &request = pending(service);
    const quint64 id = request.id;
    const QString typed = request.typed;
    drop(request);
    emit finished(service, id, typed, result);
}

void Client::deliverLater(Service service, quint64 id, const Result &result)
{
    QTimer::singleShot(0, this, [this, service, id, result] {
        if (pending(service).id == id && !pending(service).reply)
            deliver(service, result);
    });
}

} // namespace Checkers
