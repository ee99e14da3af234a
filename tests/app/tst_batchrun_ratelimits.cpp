#include "standinchecker.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace BatchTesting;
using Checkers::Service;

// A checker that rate-limits the run is asked nothing more in it. A test
// program of its own, so that these answers (HTTP 429 with and without a
// Retry-After, 403, a page instead of the answer), which the checker client
// has to tell apart as rate-limited, show on their own.
class BatchRateLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void aRateLimitedCheckerIsAskedNothingMore_data();
    void aRateLimitedCheckerIsAskedNothingMore();
};

void BatchRateLimitTest::aRateLimitedCheckerIsAskedNothingMore_data()
{
    QTest::addColumn<StandInServer::Reply>("refusal");
    QTest::addColumn<int>("styleRequests"); // the refused request, and its one retry when told when

    const QList<QByteArray> json{"Content-Type: application/json"};
    QTest::newRow("HTTP 429") << StandInServer::Reply{429, "{}", StandInServer::Mode::Complete, json} << 1;
    QTest::newRow("HTTP 429 with a Retry-After")
        << StandInServer::Reply{429, "{}", StandInServer::Mode::Complete, json + QList<QByteArray>{"Retry-After: 1"}}
        << 2;
    QTest::newRow("HTTP 403") << StandInServer::Reply{403, "{}", StandInServer::Mode::Complete, json} << 1;
    QTest::newRow("an HTML page instead of the answer")
        << StandInServer::Reply{200, "<!DOCTYPE html><title>Slow down</title><p>Too many requests.",
                                StandInServer::Mode::Complete, {"Content-Type: text/html"}}
        << 1;
}

// The checker that refuses the run is asked nothing more: the addresses
// after report it rate-limited without being sent, and standard error says
// so once.
void BatchRateLimitTest::aRateLimitedCheckerIsAskedNothingMore()
{
    QFETCH(StandInServer::Reply, refusal);
    QFETCH(int, styleRequests);

    Replies replies;
    replies.style[u"http://a.example/"_s] = refusal;
    Checker checker(replies);
    const QStringList addresses{"http://a.example/", "http://b.example/", "http://c.example/"};
    const Run run = runProgram(QStringList{"--json", "--check"} + addresses + checker.options());
    QCOMPARE(run.exitCode, 1);
    const QList<QJsonObject> objects = jsonLines(run.out);
    QCOMPARE(addressesOf(objects), addresses);
    for (const QJsonObject &object : objects) {
        QCOMPARE(object.value(u"css"_s).toObject().value(u"error"_s).toString(), u"rate-limited"_s);
        QVERIFY(object.value(u"html"_s).toObject().contains(u"errors"_s));
        QVERIFY(object.value(u"score"_s).isNull());
    }
    QCOMPARE(checker.requests(Service::Style).size(), styleRequests);
    QCOMPARE(checker.requests(Service::Markup).size(), 3);
    QCOMPARE(run.err.count(u"rate-limited this run"_s), 1);
}

QTEST_GUILESS_MAIN(BatchRateLimitTest)
#include "tst_batchrun_ratelimits.moc"
