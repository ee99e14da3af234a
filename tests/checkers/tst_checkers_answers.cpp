#include "checkers/answers.h"
#include "checkers/checkerclient.h"
#include "sorvane/version.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>
#include <QUrl>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Checkers::Counts;
using Checkers::Failure;
using Checkers::FailureDetail;
using Checkers::Service;

Q_DECLARE_METATYPE(Checkers::Failure)
Q_DECLARE_METATYPE(Checkers::FailureDetail)
Q_DECLARE_METATYPE(Checkers::Service)

class TestCheckersAnswers : public QObject
{
    Q_OBJECT

private slots:
    void markupAnswerCounts_data();
    void markupAnswerCounts();
    void styleAnswerCounts_data();
    void styleAnswerCounts();
    void hostileAnswersFail_data();
    void hostileAnswersFail();
    void truncatedAnswersNeverCount_data();
    void truncatedAnswersNeverCount();
    void sampleAnswersReadBack_data();
    void sampleAnswersReadBack();
    void notesNameTheOutcome_data();
    void notesNameTheOutcome();
    void aPageNuCouldNotFetchGivesItsStatus_data();
    void aPageNuCouldNotFetchGivesItsStatus();
    void requestAddressEncodesTheTypedAddressLikeTheBrowserLinks_data();
    void requestAddressEncodesTheTypedAddressLikeTheBrowserLinks();
    void baseComesFromOverrideThenEnvironmentThenDefault();
    void unusableBasesAreRefusedNamingTheirSource_data();
    void unusableBasesAreRefusedNamingTheirSource();
    void userAgentNamesProgramAndVersion();
};

namespace {

// Shaped like the Nu Html Checker's answer for a page with two errors, one
// warning and one plain info message.
const QByteArray markupAnswer = R"({"url":"http://www.example.com/","messages":[
 {"type":"error","lastLine":3,"lastColumn":19,"firstColumn":16,"message":"No “p” element in scope but a “p” end tag seen.","extract":"><p><div>x</p><img s","hiliteStart":10,"hiliteLength":4},
 {"type":"info","lastLine":3,"lastColumn":45,"firstColumn":37,"subType":"warning","message":"Section lacks heading.","extract":"<section>","hiliteStart":0,"hiliteLength":9},
 {"type":"info","lastLine":1,"message":"Trailing slash on void elements has no effect."},
 {"type":"error","lastLine":4,"lastColumn":8,"firstColumn":1,"message":"The “center” element is obsolete. Use CSS instead."}
],"version":"26.10.12"})";

// Shaped like the CSS validator's answer.
const QByteArray styleAnswer = R"({"cssvalidation":{"uri":"http://www.example.com/","checkedby":"http://www.w3.org/2005/07/css-validator","csslevel":"css3","date":"2024-05-01T10:00:00Z","timestamp":"1714557600000","validity":false,
 "result":{"errorcount":3,"warningcount":12},
 "errors":[{"source":"http://www.example.com/site.css","line":4,"context":"body","type":"parse-error","message":"Value Error : color"}],
 "warnings":[{"source":"http://www.example.com/site.css","line":9,"message":"Same color for background-color and border-top-color","type":"same-colors","level":0}]}})";

QByteArray styleWith(const QByteArray &result)
{
    return R"({"cssvalidation":{"uri":"http://www.example.com/","result":)" + result + "}}";
}

// The columns of the tables of answers and the counts read from them.
void countColumns()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<qint64>("warnings");
}

// The row's answer, read by parse, gives the row's counts.
void compareCounts(Checkers::Result (*parse)(const QByteArray &))
{
    QFETCH(QByteArray, answer);
    QFETCH(qint64, errors);
    QFETCH(qint64, warnings);

    const Checkers::Result result = parse(answer);
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(result.counts, (Counts{errors, warnings}));
}

} // namespace

void TestCheckersAnswers::markupAnswerCounts_data()
{
    countColumns();
    QTest::newRow("real-shaped answer") << markupAnswer << qint64(2) << qint64(1);
    QTest::newRow("clean page") << QByteArray(R"({"url":"http://a.example/","messages":[]})") << qint64(0) << qint64(0);
    QTest::newRow("info without subType is no warning")
        << QByteArray(R"({"messages":[{"type":"info"},{"type":"info","subType":"other"}]})") << qint64(0) << qint64(0);
    QTest::newRow("unknown message types are ignored")
        << QByteArray(R"({"messages":[{"type":"fatal"},{"type":"error","subType":"fatal"}]})") << qint64(1) << qint64(0);
    QTest::newRow("type is case-sensitive")
        << QByteArray(R"({"messages":[{"type":"Error"},{"type":"INFO","subType":"warning"}]})") << qint64(0) << qint64(0);
    QTest::newRow("surrounding white space")
        << QByteArray(" \n{\"messages\":[{\"type\":\"error\"}]}\n ") << qint64(1) << qint64(0);
}

void TestCheckersAnswers::markupAnswerCounts()
{
    compareCounts(Checkers::parseMarkupAnswer);
}

void TestCheckersAnswers::styleAnswerCounts_data()
{
    countColumns();
    QTest::newRow("real-shaped answer") << styleAnswer << qint64(3) << qint64(12);
    QTest::newRow("valid sheet") << styleWith(R"({"errorcount":0,"warningcount":0})") << qint64(0) << qint64(0);
    QTest::newRow("whole number written as a decimal") << styleWith(R"({"errorcount":2.0,"warningcount":1e2})")
                                                         << qint64(2) << qint64(100);
    QTest::newRow("the cap itself") << styleWith(R"({"errorcount":1000000,"warningcount":0})") << qint64(1000000)
                                    << qint64(0);
}

void TestCheckersAnswers::styleAnswerCounts()
{
    compareCounts(Checkers::parseStyleAnswer);
}

void TestCheckersAnswers::hostileAnswersFail_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("reasonNames");

    const Service m = Service::Markup;
    const Service s = Service::Style;
    const Failure bad = Failure::BadAnswer;

    QTest::newRow("markup: page not fetched")
        << m << QByteArray(R"({"url":"http://a.example/","messages":[{"type":"non-document-error","subType":"io","message":"HTTP resource not retrievable. The HTTP status from the remote server was: 404."}]})")
        << Failure::PageNotFetched << u"the checker could not fetch the page: HTTP 404"_s;
    QTest::newRow("markup: page not fetched, in the checker's own words")
        << m << QByteArray(R"({"messages":[{"type":"non-document-error","subType":"io","message":"www.example.invalid: Name or service not known"}]})")
        << Failure::PageNotFetched << u"the checker could not fetch the page: www.example.invalid: Name or service not known"_s;
    QTest::newRow("markup: page not fetched wins over counted messages")
        << m << QByteArray(R"({"messages":[{"type":"error"},{"type":"non-document-error"}]})")
        << Failure::PageNotFetched << u"could not fetch the page"_s;
    QTest::newRow("markup: empty answer") << m << QByteArray() << bad << u"JSON"_s;
    QTest::newRow("markup: HTML instead of JSON") << m << QByteArray("<!DOCTYPE html><p>Busy</p>") << bad << u"JSON"_s;
    QTest::newRow("markup: truncated") << m << markupAnswer.left(markupAnswer.size() / 2) << bad << u"JSON"_s;
    QTest::newRow("markup: trailing garbage") << m << QByteArray(R"({"messages":[]}x)") << bad << u"JSON"_s;
    QTest::newRow("markup: array at top") << m << QByteArray(R"([{"type":"error"}])") << bad << u"object"_s;
    QTest::newRow("markup: no messages") << m << QByteArray(R"({"url":"http://a.example/"})") << bad << u"messages"_s;
    QTest::newRow("markup: messages not a list") << m << QByteArray(R"({"messages":{"type":"error"}})") << bad
                                                 << u"messages"_s;
    QTest::newRow("markup: message is a string") << m << QByteArray(R"({"messages":["error"]})") << bad << u"object"_s;
    QTest::newRow("markup: message without type") << m << QByteArray(R"({"messages":[{"message":"x"}]})") << bad
                                                  << u"type"_s;
    QTest::newRow("markup: type is a number") << m << QByteArray(R"({"messages":[{"type":1}]})") << bad << u"type"_s;
    QTest::newRow("markup: subType is a number") << m << QByteArray(R"({"messages":[{"type":"info","subType":1}]})")
                                                 << bad << u"subType"_s;
    QTest::newRow("markup: deeply nested") << m << QByteArray(5000, '[') << bad << u"JSON"_s;
    QTest::newRow("markup: larger than 8 MiB")
        << m << QByteArray(R"({"messages":[],"pad":")") + QByteArray(8 * 1024 * 1024, 'x') + "\"}" << bad
        << u"8 MiB"_s;

    QTest::newRow("style: empty answer") << s << QByteArray() << bad << u"JSON"_s;
    QTest::newRow("style: truncated") << s << styleAnswer.left(120) << bad << u"JSON"_s;
    QTest::newRow("style: no cssvalidation") << s << QByteArray(R"({"result":{"errorcount":0,"warningcount":0}})")
                                             << bad << u"cssvalidation"_s;
    QTest::newRow("style: result not an object") << s << styleWith("[0,0]") << bad << u"result"_s;
    QTest::newRow("style: errorcount missing") << s << styleWith(R"({"warningcount":0})") << bad << u"errorcount"_s;
    QTest::newRow("style: warningcount missing") << s << styleWith(R"({"errorcount":0})") << bad
                                                 << u"warningcount"_s;
    QTest::newRow("style: count as a string") << s << styleWith(R"({"errorcount":"3","warningcount":0})") << bad
                                              << u"not a number"_s;
    QTest::newRow("style: count is null") << s << styleWith(R"({"errorcount":null,"warningcount":0})") << bad
                                          << u"not a number"_s;
    QTest::newRow("style: count is true") << s << styleWith(R"({"errorcount":0,"warningcount":true})") << bad
                                          << u"warningcount"_s;
    QTest::newRow("style: negative count") << s << styleWith(R"({"errorcount":-1,"warningcount":0})") << bad
                                           << u"negative"_s;
    QTest::newRow("style: fractional count") << s << styleWith(R"({"errorcount":2.5,"warningcount":0})") << bad
                                             << u"whole"_s;
    QTest::newRow("style: above the cap") << s << styleWith(R"({"errorcount":1000001,"warningcount":0})") << bad
                                          << u"1000000"_s;
    QTest::newRow("style: absurdly huge") << s << styleWith(R"({"errorcount":0,"warningcount":1e300})") << bad
                                          << u"warningcount"_s;
    QTest::newRow("style: beyond double") << s << styleWith(R"({"errorcount":1e999,"warningcount":0})") << bad
                                          << u"JSON"_s;
    QTest::newRow("style: beyond 64 bits") << s
                                           << styleWith(R"({"errorcount":18446744073709551617,"warningcount":0})")
                                           << bad << u"errorcount"_s;
}

void TestCheckersAnswers::hostileAnswersFail()
{
    QFETCH(Service, service);
    QFETCH(QByteArray, answer);
    QFETCH(Failure, failure);
    QFETCH(QString, reasonNames);

    const Checkers::Result result = Checkers::parseAnswer(service, answer);
    QVERIFY2(!result.ok(), qPrintable(u"counted %1 / %2"_s.arg(result.counts.errors).arg(result.counts.warnings)));
    QCOMPARE(result.failure, failure);
    QVERIFY2(result.reason.contains(reasonNames), qPrintable(result.reason));
    QVERIFY(result.reason.size() < 300);
}

void TestCheckersAnswers::truncatedAnswersNeverCount_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("markup") << Service::Markup << markupAnswer;
    QTest::newRow("style") << Service::Style << styleAnswer;
}

void TestCheckersAnswers::truncatedAnswersNeverCount()
{
    QFETCH(Service, service);
    QFETCH(QByteArray, answer);

    for (qsizetype cut = 0; cut < answer.size(); ++cut) {
        const Checkers::Result result = Checkers::parseAnswer(service, answer.left(cut));
        QVERIFY2(!result.ok(), qPrintable(u"counted the first %1 bytes"_s.arg(cut)));
        QCOMPARE(result.failure, Failure::BadAnswer);
    }
}

void TestCheckersAnswers::sampleAnswersReadBack_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<qint64>("warnings");

    QTest::newRow("markup, none") << Service::Markup << qint64(0) << qint64(0);
    QTest::newRow("markup, some") << Service::Markup << qint64(7) << qint64(3);
    QTest::newRow("style, some") << Service::Style << qint64(4) << qint64(9);
}

void TestCheckersAnswers::sampleAnswersReadBack()
{
    QFETCH(Service, service);
    QFETCH(qint64, errors);
    QFETCH(qint64, warnings);

    const Checkers::Result result = Checkers::parseAnswer(service, Checkers::sampleAnswer(service, {errors, warnings}));
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(result.counts, (Counts{errors, warnings}));
}

void TestCheckersAnswers::notesNameTheOutcome_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<qint64>("warnings");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<FailureDetail>("detail");
    QTest::addColumn<QString>("note");

    // Each failure as the client gives it: its reason and its detail.
    const QString please = u"; please type the counts that its page shows."_s;
    QTest::newRow("counts") << Failure::None << qint64(3) << qint64(5) << QString() << FailureDetail{}
                            << u"Filled in from the checker: 3 errors, 5 warnings"_s;
    QTest::newRow("singular") << Failure::None << qint64(1) << qint64(1) << QString() << FailureDetail{}
                              << u"Filled in from the checker: 1 error, 1 warning"_s;
    QTest::newRow("none") << Failure::None << qint64(0) << qint64(0) << QString() << FailureDetail{}
                          << u"Filled in from the checker: 0 errors, 0 warnings"_s;
    QTest::newRow("a stall") << Failure::Unreachable << qint64(0) << qint64(0)
                             << u"validator.w3.org did not answer within 30 s"_s << FailureDetail{.waited = 30s}
                             << u"The checker did not answer within 30 s"_s + please;
    QTest::newRow("a stall of the longest time-out") << Failure::Unreachable << qint64(0) << qint64(0)
                                                     << u"jigsaw.w3.org did not answer within 600 s"_s
                                                     << FailureDetail{.waited = 600s}
                                                     << u"The checker did not answer within 600 s"_s + please;
    QTest::newRow("a stall of a fraction of a second") << Failure::Unreachable << qint64(0) << qint64(0)
                                                       << u"127.0.0.1 did not answer within 0.4 s"_s
                                                       << FailureDetail{.waited = 400ms}
                                                       << u"The checker did not answer within 0.4 s"_s + please;
    QTest::newRow("the checker's own 404") << Failure::Unreachable << qint64(0) << qint64(0)
                                           << u"HTTP 404 (not found) from validator.w3.org"_s
                                           << FailureDetail{.checkerStatus = 404}
                                           << u"The checker answered HTTP 404"_s + please;
    QTest::newRow("the checker busy") << Failure::Unreachable << qint64(0) << qint64(0)
                                      << u"HTTP 503 (service unavailable) from jigsaw.w3.org"_s
                                      << FailureDetail{.checkerStatus = 503}
                                      << u"The checker answered HTTP 503"_s + please;
    QTest::newRow("unreachable, refused") << Failure::Unreachable << qint64(0) << qint64(0)
                                          << u"127.0.0.1 could not be reached (Connection refused)"_s
                                          << FailureDetail{} << u"The checker could not be reached"_s + please;
    QTest::newRow("unreachable, no reason") << Failure::Unreachable << qint64(0) << qint64(0) << QString()
                                            << FailureDetail{} << u"The checker could not be reached"_s + please;
    QTest::newRow("the page answered 404") << Failure::PageNotFetched << qint64(0) << qint64(0)
                                           << u"the checker could not fetch the page: HTTP 404"_s
                                           << FailureDetail{.pageStatus = 404}
                                           << u"The checker could not fetch the page: HTTP 404"_s + please;
    QTest::newRow("page not fetched, in the checker's words")
        << Failure::PageNotFetched << qint64(0) << qint64(0)
        << u"the checker could not fetch the page: www.example.invalid: Name or service not known"_s
        << FailureDetail{} << u"The checker could not fetch the page"_s + please;
    QTest::newRow("bad answer") << Failure::BadAnswer << qint64(0) << qint64(0)
                                << u"the answer is not a JSON object"_s << FailureDetail{}
                                << u"The checker's answer could not be read"_s + please;
    QTest::newRow("bad answer for its status") << Failure::BadAnswer << qint64(0) << qint64(0)
                                               << u"HTTP 204 from validator.w3.org, not an answer"_s
                                               << FailureDetail{.checkerStatus = 204}
                                               << u"The checker's answer could not be read"_s + please;
}

void TestCheckersAnswers::notesNameTheOutcome()
{
    QFETCH(Failure, failure);
    QFETCH(qint64, errors);
    QFETCH(qint64, warnings);
    QFETCH(QString, reason);
    QFETCH(FailureDetail, detail);
    QFETCH(QString, note);

    Checkers::Result result = failure == Failure::None ? Checkers::Result::success({errors, warnings})
                                                       : Checkers::Result::failed(failure, reason, detail);
    QCOMPARE(Checkers::noteFor(result), note);
    // The reason's words are for people: the note does not read them.
    result.reason = u"worded some other way"_s;
    QCOMPARE(Checkers::noteFor(result), note);
    switch (failure) {
    case Failure::None:
        QCOMPARE(Checkers::countsNote({errors, warnings}), note);
        break;
    case Failure::Unreachable:
        QCOMPARE(Checkers::unreachableNote(detail), note);
        break;
    case Failure::PageNotFetched:
        QCOMPARE(Checkers::pageNotFetchedNote(detail), note);
        break;
    case Failure::BadAnswer:
        QCOMPARE(Checkers::badAnswerNote(), note);
        break;
    }
}

void TestCheckersAnswers::aPageNuCouldNotFetchGivesItsStatus_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("pageStatus"); // 0: none given
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("note");

    const QString please = u"; please type the counts that its page shows."_s;
    QTest::newRow("not found") << QByteArray(R"("HTTP resource not retrievable. The HTTP status from the remote server was: 404.")")
                               << 404 << u"the checker could not fetch the page: HTTP 404"_s
                               << u"The checker could not fetch the page: HTTP 404"_s + please;
    QTest::newRow("a server error") << QByteArray(R"("HTTP resource not retrievable. The HTTP status from the remote server was: 500.")")
                                    << 500 << u"the checker could not fetch the page: HTTP 500"_s
                                    << u"The checker could not fetch the page: HTTP 500"_s + please;
    QTest::newRow("no status, the checker's own words")
        << QByteArray(R"("www.example.invalid: Name or service not known")") << 0
        << u"the checker could not fetch the page: www.example.invalid: Name or service not known"_s
        << u"The checker could not fetch the page"_s + please;
    QTest::newRow("no message") << QByteArray() << 0 << u"the checker could not fetch the page"_s
                                << u"The checker could not fetch the page"_s + please;
}

// The Nu checker tells only in its message's words what the page answered:
// the status read from them goes into the detail, and the note is built
// from that.
void TestCheckersAnswers::aPageNuCouldNotFetchGivesItsStatus()
{
    QFETCH(QByteArray, message);
    QFETCH(int, pageStatus);
    QFETCH(QString, reason);
    QFETCH(QString, note);

    const QByteArray answer = R"({"url":"http://www.example.com/gone","messages":[{"type":"non-document-error",)"
                              R"("subType":"io")"
        + (message.isEmpty() ? QByteArray() : ",\"message\":" + message) + "}]}";
    const Checkers::Result result = Checkers::parseMarkupAnswer(answer);
    QCOMPARE(result.failure, Failure::PageNotFetched);
    QCOMPARE(result.reason, reason);
    QCOMPARE(result.detail.pageStatus.value_or(0), pageStatus);
    QVERIFY(!result.detail.checkerStatus);
    QVERIFY(!result.detail.waited);
    QCOMPARE(Checkers::noteFor(result), note);
}

void TestCheckersAnswers::requestAddressEncodesTheTypedAddressLikeTheBrowserLinks_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("markup default")
        << Service::Markup << u"https://validator.w3.org/nu/"_s << u"http://www.example.com/"_s
        << QByteArray("https://validator.w3.org/nu/?doc=http%3A%2F%2Fwww.example.com%2F&out=json");
    QTest::newRow("style default")
        << Service::Style << u"https://jigsaw.w3.org/css-validator/validator"_s << u"http://www.example.com/"_s
        << QByteArray("https://jigsaw.w3.org/css-validator/validator?uri=http%3A%2F%2Fwww.example.com%2F&output=json");
    QTest::newRow("base with a query gets &")
        << Service::Markup << u"http://127.0.0.1:8888/?parser=html5"_s << u"http://a.example/"_s
        << QByteArray("http://127.0.0.1:8888/?parser=html5&doc=http%3A%2F%2Fa.example%2F&out=json");
    QTest::newRow("base ending in ? gets nothing more")
        << Service::Style << u"http://127.0.0.1/v?"_s << u"http://a.example/"_s
        << QByteArray("http://127.0.0.1/v?uri=http%3A%2F%2Fa.example%2F&output=json");
    QTest::newRow("query characters, spaces and non-ASCII in the typed address")
        << Service::Markup << u"https://validator.w3.org/nu/"_s << u"http://www.example.com/a b?x=1&y=ü#top"_s
        << QByteArray("https://validator.w3.org/nu/?doc=http%3A%2F%2Fwww.example.com%2Fa%20b%3Fx%3D1%26y%3D%C3%BC%23top&out=json");
}

void TestCheckersAnswers::requestAddressEncodesTheTypedAddressLikeTheBrowserLinks()
{
    QFETCH(Service, service);
    QFETCH(QString, base);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);

    const QUrl url = Checkers::requestUrl(service, QUrl(base), typed);
    QVERIFY(url.isValid());
    QCOMPARE(url.toEncoded(), expected);
}

void TestCheckersAnswers::baseComesFromOverrideThenEnvironmentThenDefault()
{
    qunsetenv("SORVANE_HTML_CHECKER");
    qunsetenv("SORVANE_CSS_CHECKER");
    QCOMPARE(Checkers::resolveBase(Service::Markup).base, QUrl(u"https://validator.w3.org/nu/"_s));
    QCOMPARE(Checkers::resolveBase(Service::Style).base, QUrl(u"https://jigsaw.w3.org/css-validator/validator"_s));

    qputenv("SORVANE_HTML_CHECKER", "");
    QCOMPARE(Checkers::resolveBase(Service::Markup).base, Checkers::defaultBase(Service::Markup));

    qputenv("SORVANE_HTML_CHECKER", "http://127.0.0.1:8888/");
    qputenv("SORVANE_CSS_CHECKER", "https://css.example/validator");
    QCOMPARE(Checkers::resolveBase(Service::Markup).base, QUrl(u"http://127.0.0.1:8888/"_s));
    QCOMPARE(Checkers::resolveBase(Service::Style).base, QUrl(u"https://css.example/validator"_s));

    const Checkers::BaseChoice overridden = Checkers::resolveBase(Service::Markup, u"http://localhost:9/nu/"_s);
    QVERIFY(overridden.error.isEmpty());
    QCOMPARE(overridden.base, QUrl(u"http://localhost:9/nu/"_s));

    qunsetenv("SORVANE_HTML_CHECKER");
    qunsetenv("SORVANE_CSS_CHECKER");
}

void TestCheckersAnswers::unusableBasesAreRefusedNamingTheirSource_data()
{
    QTest::addColumn<bool>("fromEnvironment");
    QTest::addColumn<QString>("text");

    QTest::newRow("option: ftp") << false << u"ftp://validator.example/"_s;
    QTest::newRow("option: no scheme") << false << u"validator.example/nu/"_s;
    QTest::newRow("option: empty") << false << QString();
    QTest::newRow("option: file") << false << u"file:///tmp/answer.json"_s;
    QTest::newRow("option: no host") << false << u"http:///nu/"_s;
    QTest::newRow("option: fragment") << false << u"http://validator.example/nu/#x"_s;
    QTest::newRow("environment: javascript") << true << u"javascript:alert(1)"_s;
    QTest::newRow("environment: spaces inside") << true << u"http://validator example/"_s;
}

void TestCheckersAnswers::unusableBasesAreRefusedNamingTheirSource()
{
    QFETCH(bool, fromEnvironment);
    QFETCH(QString, text);

    Checkers::BaseChoice choice;
    if (fromEnvironment) {
        qputenv("SORVANE_CSS_CHECKER", text.toUtf8());
        choice = Checkers::resolveBase(Service::Style);
        qunsetenv("SORVANE_CSS_CHECKER");
        QVERIFY2(choice.error.contains(u"SORVANE_CSS_CHECKER"_s), qPrintable(choice.error));
    } else {
        choice = Checkers::resolveBase(Service::Markup, text);
        QVERIFY2(choice.error.contains(u"--html-checker"_s), qPrintable(choice.error));
    }
    QVERIFY(choice.base.isEmpty());
}

void TestCheckersAnswers::userAgentNamesProgramAndVersion()
{
    QCOMPARE(Checkers::userAgent(), QByteArray("Sorvane/" SORVANE_VERSION));
    QVERIFY(QByteArray(SORVANE_VERSION).count('.') == 3);
}

QTEST_GUILESS_MAIN(TestCheckersAnswers)
#include "tst_checkers_answers.moc"
