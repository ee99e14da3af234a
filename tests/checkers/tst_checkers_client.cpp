#include "checkerclient.h"
#include "standinserver.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Checkers::Counts;
using Checkers::Failure;
using Checkers::Service;

Q_DECLARE_METATYPE(Checkers::Failure)
Q_DECLARE_METATYPE(Checkers::Service)

class TestCheckersClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void goodAnswersGiveCountsAndTheRequestArrivesAsSent_data();
    void goodAnswersGiveCountsAndTheRequestArrivesAsSent();
    void troubleEndsInAFailureResult_data();
    void troubleEndsInAFailureResult();
    void tlsToAPlainServerFailsInTheHandshake();
    void redirectOnTheSameHostIsFollowed();
    void redirectToAnotherHostIsRefusedWithoutAsking();
    void secondRequestReplacesThePendingOne();
    void cancelledRequestIsNeverDelivered();
    void servicesDoNotReplaceEachOther();
    void unusableBaseFailsLaterNotInsideCheck();
    void networkAccessIsMadeOnlyAtTheFirstCheck();

private:
    struct Delivery {
        Service service;
        quint64 id;
        QString typed;
        Checkers::Result result;
    };

    Checkers::Client *newClient(std::chrono::milliseconds timeout = 10s);
    StandInServer::Reply route(const StandInServer::Request &request);

    StandInServer *m_server = nullptr;
    QList<Delivery> m_deliveries;
};

namespace {

constexpr auto generous = 60'000; // ms, only against hangs

const QString typedAddress = u"http://www.example.com/"_s;
const QByteArray encodedAddress = "http%3A%2F%2Fwww.example.com%2F";

StandInServer::Reply json(const QByteArray &body)
{
    return {200, body, StandInServer::Mode::Complete};
}

} // namespace

StandInServer::Reply TestCheckersClient::route(const StandInServer::Request &request)
{
    using Mode = StandInServer::Mode;
    const QByteArray path = request.target.left(request.target.indexOf('?'));
    const QByteArray query = request.target.mid(request.target.indexOf('?'));
    const QByteArray markup = Checkers::sampleAnswer(Service::Markup, {2, 1});
    const QByteArray html = "<!DOCTYPE html><title>Oops</title><p>Something went wrong.";

    if (path == "/nu/")
        return json(markup);
    if (path == "/css-validator/validator")
        return json(Checkers::sampleAnswer(Service::Style, {3, 12}));
    if (path.startsWith("/status/"))
        return {path.mid(8, 3).toInt(), html, Mode::Complete, {"Content-Type: text/html"}};
    if (path == "/not-fetched/")
        return json(R"({"messages":[{"type":"non-document-error","subType":"io","message":"HTTP resource not retrievable. The HTTP status from the remote server was: 404."}]})");
    if (path == "/html-instead/")
        return {200, html, Mode::Complete, {"Content-Type: text/html"}};
    if (path == "/counts-as-strings/")
        return json(R"({"cssvalidation":{"result":{"errorcount":"3","warningcount":"1"}}})");
    if (path == "/negative/")
        return json(R"({"cssvalidation":{"result":{"errorcount":-4,"warningcount":0}}})");
    if (path == "/truncated/")
        return {200, markup, Mode::Truncated};
    if (path == "/cut-short/")
        return {200, markup.left(markup.size() / 2), Mode::Undeclared};
    if (path == "/declared-oversize/")
        return {200, {}, Mode::HeadOnly, {"Content-Type: application/json", "Content-Length: 9437184"}};
    if (path == "/undeclared-oversize/")
        return {200, QByteArray(9 * 1024 * 1024, ' '), Mode::Undeclared};
    if (path == "/endless/")
        return {200, QByteArray(64 * 1024, ' '), Mode::Endless};
    if (path == "/silent/")
        return {200, {}, Mode::Silent};
    if (path == "/moved/")
        return {302, {}, Mode::Complete, {"Location: /nu/" + query}};
    if (path == "/elsewhere/")
        return {302, {}, Mode::Complete,
                {"Location: http://localhost:" + QByteArray::number(m_server->port()) + "/nu/" + query}};
    return {404, html, Mode::Complete, {"Content-Type: text/html"}};
}

void TestCheckersClient::init()
{
    m_deliveries.clear();
    m_server = new StandInServer([this](const StandInServer::Request &request) { return route(request); }, this);
    QVERIFY(m_server->isListening());
}

void TestCheckersClient::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

Checkers::Client *TestCheckersClient::newClient(std::chrono::milliseconds timeout)
{
    auto *client = new Checkers::Client(m_server);
    client->setTimeout(timeout);
    connect(client, &Checkers::Client::finished, this,
            [this](Service service, quint64 id, const QString &typed, const Checkers::Result &result) {
                m_deliveries.append({service, id, typed, result});
            });
    return client;
}

void TestCheckersClient::goodAnswersGiveCountsAndTheRequestArrivesAsSent_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<qint64>("warnings");

    QTest::newRow("markup") << Service::Markup << QByteArray("/nu/")
                            << "/nu/?doc=" + encodedAddress + "&out=json" << qint64(2) << qint64(1);
    QTest::newRow("style") << Service::Style << QByteArray("/css-validator/validator")
                           << "/css-validator/validator?uri=" + encodedAddress + "&output=json" << qint64(3)
                           << qint64(12);
    QTest::newRow("markup, base with a query") << Service::Markup << QByteArray("/nu/?parser=html5")
                                               << "/nu/?parser=html5&doc=" + encodedAddress + "&out=json"
                                               << qint64(2) << qint64(1);
}

void TestCheckersClient::goodAnswersGiveCountsAndTheRequestArrivesAsSent()
{
    QFETCH(Service, service);
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, target);
    QFETCH(qint64, errors);
    QFETCH(qint64, warnings);

    Checkers::Client *client = newClient();
    client->setBase(service, QUrl::fromEncoded(m_server->origin() + base));
    const quint64 id = client->check(service, typedAddress);
    QVERIFY(id != 0);
    QVERIFY(client->isPending(service));
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, generous);

    const Delivery &delivery = m_deliveries.first();
    QVERIFY2(delivery.result.ok(), qPrintable(delivery.result.reason));
    QCOMPARE(delivery.result.counts, (Counts{errors, warnings}));
    QCOMPARE(delivery.service, service);
    QCOMPARE(delivery.id, id);
    QCOMPARE(delivery.typed, typedAddress);
    QVERIFY(!client->isPending(service));

    QCOMPARE(m_server->requests.size(), 1);
    const StandInServer::Request &request = m_server->requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.userAgent, QByteArray("Sorvane/" SORVANE_VERSION));
}

void TestCheckersClient::troubleEndsInAFailureResult_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("reasonNames");

    const Service m = Service::Markup;
    const Service s = Service::Style;
    const QString origin = u"http://127.0.0.1:%1"_s;

    QTest::newRow("HTTP 404") << m << origin + u"/status/404/"_s << 10'000 << Failure::Unreachable << u"HTTP 404"_s;
    QTest::newRow("HTTP 429") << m << origin + u"/status/429/"_s << 10'000 << Failure::Unreachable << u"HTTP 429"_s;
    QTest::newRow("HTTP 500") << s << origin + u"/status/500/"_s << 10'000 << Failure::Unreachable << u"HTTP 500"_s;
    QTest::newRow("HTTP 503") << s << origin + u"/status/503/"_s << 10'000 << Failure::Unreachable << u"HTTP 503"_s;
    QTest::newRow("page not fetched") << m << origin + u"/not-fetched/"_s << 10'000 << Failure::PageNotFetched
                                      << u"404"_s;
    QTest::newRow("HTML instead of JSON") << m << origin + u"/html-instead/"_s << 10'000 << Failure::BadAnswer
                                          << u"JSON"_s;
    QTest::newRow("counts as strings") << s << origin + u"/counts-as-strings/"_s << 10'000 << Failure::BadAnswer
                                       << u"errorcount"_s;
    QTest::newRow("negative count") << s << origin + u"/negative/"_s << 10'000 << Failure::BadAnswer
                                    << u"negative"_s;
    QTest::newRow("shorter than its declared length") << m << origin + u"/truncated/"_s << 10'000
                                                      << Failure::Unreachable << u"127.0.0.1"_s;
    QTest::newRow("cut short without a declared length") << m << origin + u"/cut-short/"_s << 10'000
                                                         << Failure::BadAnswer << u"JSON"_s;
    QTest::newRow("declares more than 8 MiB") << m << origin + u"/declared-oversize/"_s << 10'000
                                              << Failure::BadAnswer << u"8 MiB"_s;
    QTest::newRow("sends more than 8 MiB undeclared") << s << origin + u"/undeclared-oversize/"_s << 10'000
                                                      << Failure::BadAnswer << u"8 MiB"_s;
    QTest::newRow("never stops sending") << m << origin + u"/endless/"_s << 10'000 << Failure::BadAnswer
                                         << u"8 MiB"_s;
    QTest::newRow("never answers") << m << origin + u"/silent/"_s << 300 << Failure::Unreachable
                                   << u"did not answer"_s;
    QTest::newRow("TLS to a plain server") << s << u"https://127.0.0.1:%1/css-validator/validator"_s << 10'000
                                           << Failure::Unreachable << u"secure connection"_s;
    QTest::newRow("nothing listening") << m << u"http://127.0.0.1:%2/nu/"_s << 10'000 << Failure::Unreachable
                                       << u"could not be reached"_s;
}

void TestCheckersClient::troubleEndsInAFailureResult()
{
    QFETCH(Service, service);
    QFETCH(QString, base);
    QFETCH(int, timeoutMs);
    QFETCH(Failure, failure);
    QFETCH(QString, reasonNames);

    quint16 closedPort = 0;
    if (base.contains(u"%2"_s)) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    Checkers::Client *client = newClient(std::chrono::milliseconds(timeoutMs));
    client->setBase(service, QUrl(base.contains(u"%2"_s) ? base.arg(closedPort) : base.arg(m_server->port())));
    client->check(service, typedAddress);
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, timeoutMs + generous);

    const Checkers::Result &result = m_deliveries.first().result;
    QVERIFY2(!result.ok(), qPrintable(u"counted %1 / %2"_s.arg(result.counts.errors).arg(result.counts.warnings)));
    QCOMPARE(result.failure, failure);
    QVERIFY2(result.reason.contains(reasonNames), qPrintable(result.reason));
    QVERIFY(!client->isPending(service));
}

// What "TLS to a plain server" rests on, below the client: the TLS library
// itself reports a server that answers a TLS hello in plain HTTP as a failed
// handshake, not as a connection that was merely closed.
void TestCheckersClient::tlsToAPlainServerFailsInTheHandshake()
{
    QSslSocket socket;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    bool failed = false;
    connect(&socket, &QAbstractSocket::errorOccurred, this, [&](QAbstractSocket::SocketError occurred) {
        if (!failed)
            error = occurred;
        failed = true;
    });
    socket.connectToHostEncrypted(u"127.0.0.1"_s, m_server->port());
    QTRY_VERIFY_WITH_TIMEOUT(failed, generous);
    QCOMPARE(error, QAbstractSocket::SslHandshakeFailedError);
}

void TestCheckersClient::redirectOnTheSameHostIsFollowed()
{
    Checkers::Client *client = newClient();
    client->setBase(Service::Markup, QUrl::fromEncoded(m_server->origin() + "/moved/"));
    client->check(Service::Markup, typedAddress);
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, generous);

    QVERIFY2(m_deliveries.first().result.ok(), qPrintable(m_deliveries.first().result.reason));
    QCOMPARE(m_deliveries.first().result.counts, (Counts{2, 1}));
    QCOMPARE(m_server->requests.size(), 2);
    QCOMPARE(m_server->requests.last().target, "/nu/?doc=" + encodedAddress + "&out=json");
}

void TestCheckersClient::redirectToAnotherHostIsRefusedWithoutAsking()
{
    Checkers::Client *client = newClient();
    client->setBase(Service::Markup, QUrl::fromEncoded(m_server->origin() + "/elsewhere/"));
    client->check(Service::Markup, typedAddress);
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, generous);

    const Checkers::Result &result = m_deliveries.first().result;
    QCOMPARE(result.failure, Failure::Unreachable);
    QVERIFY2(result.reason.contains(u"redirected"_s), qPrintable(result.reason));
    QCOMPARE(m_server->requests.size(), 1);
}

void TestCheckersClient::secondRequestReplacesThePendingOne()
{
    Checkers::Client *client = newClient();
    client->setBase(Service::Markup, QUrl::fromEncoded(m_server->origin() + "/silent/"));
    const quint64 first = client->check(Service::Markup, u"http://first.example/"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, generous);

    client->setBase(Service::Markup, QUrl::fromEncoded(m_server->origin() + "/nu/"));
    const quint64 second = client->check(Service::Markup, u"http://second.example/"_s);
    QVERIFY(second != first);
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, generous);
    // The first request's connection is closed by its abort; once no
    // connection is left open, nothing more can arrive for it.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections, 0, generous);
    QCoreApplication::processEvents();

    QCOMPARE(m_deliveries.size(), 1);
    QCOMPARE(m_deliveries.first().id, second);
    QCOMPARE(m_deliveries.first().typed, u"http://second.example/"_s);
    QVERIFY(m_deliveries.first().result.ok());
    QCOMPARE(m_server->requests.size(), 2);
    QVERIFY(m_server->requests.last().target.contains("second.example"));
}

void TestCheckersClient::cancelledRequestIsNeverDelivered()
{
    Checkers::Client *client = newClient();
    client->setBase(Service::Style, QUrl::fromEncoded(m_server->origin() + "/silent/"));
    client->check(Service::Style, typedAddress);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, generous);
    client->cancel(Service::Style);
    QVERIFY(!client->isPending(Service::Style));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections, 0, generous);
    QCoreApplication::processEvents();
    QVERIFY(m_deliveries.isEmpty());
}

void TestCheckersClient::servicesDoNotReplaceEachOther()
{
    Checkers::Client *client = newClient();
    client->setBase(Service::Markup, QUrl::fromEncoded(m_server->origin() + "/nu/"));
    client->setBase(Service::Style, QUrl::fromEncoded(m_server->origin() + "/css-validator/validator"));
    const quint64 markup = client->check(Service::Markup, typedAddress);
    const quint64 style = client->check(Service::Style, typedAddress);
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 2, generous);

    for (const Delivery &delivery : std::as_const(m_deliveries)) {
        QVERIFY2(delivery.result.ok(), qPrintable(delivery.result.reason));
        QCOMPARE(delivery.id, delivery.service == Service::Markup ? markup : style);
        QCOMPARE(delivery.result.counts, delivery.service == Service::Markup ? (Counts{2, 1}) : (Counts{3, 12}));
    }
}

void TestCheckersClient::unusableBaseFailsLaterNotInsideCheck()
{
    Checkers::Client *client = newClient();
    client->setBase(Service::Markup, QUrl(u"ftp://validator.example/"_s));
    const quint64 id = client->check(Service::Markup, typedAddress);
    QVERIFY(m_deliveries.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, generous);
    QCOMPARE(m_deliveries.first().id, id);
    QCOMPARE(m_deliveries.first().result.failure, Failure::Unreachable);
    QVERIFY(!client->hasNetworkAccess());
}

void TestCheckersClient::networkAccessIsMadeOnlyAtTheFirstCheck()
{
    Checkers::Client *client = newClient();
    QVERIFY(!client->hasNetworkAccess());
    QCOMPARE(client->timeout(), 10s);
    QCOMPARE(Checkers::Client().timeout(), 30s);
    QCOMPARE(Checkers::Client().base(Service::Markup), Checkers::defaultBase(Service::Markup));
    client->setBase(Service::Markup, QUrl::fromEncoded(m_server->origin() + "/nu/"));
    client->check(Service::Markup, typedAddress);
    QVERIFY(client->hasNetworkAccess());
    QTRY_COMPARE_WITH_TIMEOUT(m_deliveries.size(), 1, generous);
}

QTEST_GUILESS_MAIN(TestCheckersClient)
#include "tst_checkers_client.moc"
