// SPDX-License-Identifier: MIT
#include "checkerclient.h"

#include "addresses.h"
#include "networkmodule.h"
#include "politeness.h"
#include "sorvane/version.h"
#include "weburl.h"

#include <QElapsedTimer>
#include <QLatin1StringView>
#include <QTimer>

#include <algorithm>

#include <utility>

using namespace Qt::StringLiterals;

namespace Checkers {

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

// The command line wins over the environment, which wins over the default. An override that is
// given but empty is still used, and refused as invalid, whereas an empty environment variable
// counts as unset.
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
    if (!Links::hasWebScheme(url))
        return refused(u"is not an http:// or https:// address"_s);
    if (url.host().isEmpty())
        return refused(u"names no host"_s);
    if (url.hasFragment())
        return refused(u"must not hold a fragment (#)"_s);
    return {url, {}};
}

// Built as encoded bytes, so that the typed address is escaped just once. The separator depends on
// the base: ".../nu/" gets "?doc=", "...?a=1" gets "&doc=", and a base already ending in "?" or
// "&" gets "doc=" alone.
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
    , m_bases{{defaultBase(Service::Markup), defaultBase(Service::Style)}}
{
    for (const Service service : services) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // A coarse timer may end a twentieth early: never before the wait asked for.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, service] { askAgain(service); });
        m_retryTimers[service] = timer;
    }
}

Client::~Client() = default;

void Client::setBase(Service service, const QUrl &base)
{
    m_bases[service] = base;
}

QUrl Client::base(Service service) const
{
    return m_bases[service];
}

void Client::setKeptMessages(int kept)
{
    m_keptMessages = std::clamp(kept, 0, maxKeptMessages);
}

void Client::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

std::chrono::milliseconds Client::timeout() const
{
    return m_timeout;
}

void Client::setWaitsForRetries(bool waits)
{
    m_waitsForRetries = waits;
}

bool Client::hasNetworkAccess() const
{
    return m_engine != nullptr;
}

bool Client::isPending(Service service) const
{
    return pending(service).id != 0;
}

Client::Pending &Client::pending(Service service)
{
    return m_pending[service];
}

const Client::Pending &Client::pending(Service service) const
{
    return m_pending[service];
}

// Emptying the slot sets its id to 0, which also makes a delivery queued by deliverLater() drop
// its result. No finished signal is sent for a cancelled request.
void Client::cancel(Service service)
{
    m_retryTimers[service]->stop();
    if (m_engine)
        m_engine->stop(service);
    pending(service) = {};
}

quint64 Client::check(Service service, const QString &typedAddress)
{
    cancel(service);
    Pending &request = pending(service);
    request.id = ++m_lastId;
    request.typed = typedAddress;
    // Copied because request refers to the slot itself, whose id goes back to 0 on delivery.
    const quint64 id = request.id;

    const QUrl base = m_bases[service];
    // setBase() stores any address unchecked, so it is judged here. The failure is delivered
    // later, so that the caller holds the id before finished names it.
    if (!Links::isWebUrl(base)) {
        deliverLater(service, id,
                     Result::failed(Failure::Unreachable,
                                    u"the checker's address \"%1\" is not an http or https address"_s.arg(
                                        base.toDisplayString())));
        return id;
    }

    // A failed load leaves the engine null, so the next check() tries again.
    if (!m_engine) {
        QString why;
        m_engine = NetworkModule::makeEngine(this, userAgent(), &why);
        if (!m_engine) {
            deliverLater(service, id,
                         Result::failed(Failure::Unreachable,
                                        u"the network part of Sorvane could not be loaded (%1)"_s.arg(why)));
            return id;
        }
    }
    // The address and time-out are kept in the slot for askAgain(), so a setBase() or setTimeout()
    // during a wait affects later checks only.
    request.url = requestUrl(service, base, typedAddress);
    request.timeout = m_timeout;
    m_engine->start(service, request.url, request.timeout);
    return id;
}

void Client::answered(Service service, const Answer &answer)
{
    // The network module hands an answer over as it arrives; reading it may
    // take a while, and a wait the checker asks for runs from its arrival.
    QElapsedTimer sinceArrival;
    sinceArrival.start();
    const Result result = readAnswer(service, answer, m_keptMessages);
    Pending &request = pending(service);
    const std::optional<std::chrono::seconds> wait =
        Politeness(service, m_bases[service]).retryWait(result, request.retried);
    if (m_waitsForRetries && wait) {
        request.retried = true;
        // Whole milliseconds gone, rounded down, so that the wait left is
        // never shorter than the one asked for. Never below zero: a negative
        // time makes a deadline that never comes, and a wait already over is
        // asked again at once.
        const qint64 since = sinceArrival.elapsed();
        request.retryAt = QDeadlineTimer(std::max(std::chrono::milliseconds(*wait).count() - since, qint64(0)),
                                         Qt::PreciseTimer);
        // Started before the signal, whose receiver may cancel or replace
        // the request, and so stop the timer.
        m_retryTimers[service]->start(std::max(request.retryAt.remainingTime(), qint64(0)));
        emit retrying(service, request.id, *wait);
        return;
    }
    deliver(service, result);
}

void Client::askAgain(Service service)
{
    const Pending &request = pending(service);
    // A timer may end a millisecond short of the time asked for.
    if (request.id != 0 && request.retried && !request.retryAt.hasExpired()) {
        m_retryTimers[service]->start(std::max(request.retryAt.remainingTime(), qint64(1)));
        return;
    }
    if (request.id != 0 && m_engine)
        m_engine->start(service, request.url, request.timeout);
}

void Client::failed(Service service, Failure failure, const QString &reason, const FailureDetail &detail)
{
    deliver(service, Result::failed(failure, reason, detail));
}

void Client::deliver(Service service, const Result &result)
{
    // The slot is emptied before the signal, so a receiver may call check() at once without its
    // new request being wiped afterwards.
    const Pending request = std::exchange(pending(service), {});
    emit finished(service, request.id, request.typed, result);
}

// Only a request that never reached the engine is delivered this way; its id
// still being the pending one means it was neither replaced nor cancelled.
void Client::deliverLater(Service service, quint64 id, const Result &result)
{
    // With this as context, the call is dropped if the client is destroyed first.
    QTimer::singleShot(0, this, [this, service, id, result] {
        if (pending(service).id == id)
            deliver(service, result);
    });
}

} // namespace Checkers
