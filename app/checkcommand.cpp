/*
 * Carries out one check from start to finish: run() turns down an unusable address or PageRank,
 * has askBoth() put the address to both checkers at the same time, and makes a score of the four
 * counts and the optional PageRank. It returns early, with 2 for wrong input and 1 when a checker
 * fails or no score can be given. Results and checker addresses are indexed by the numeric value
 * of Checkers::Service. Progress and failures go to standard error; standard output gets only the
 * finished answer.
 */
#include "checkcommand.h"

#include "checkerclient.h"
#include "console.h"
#include "score.h"

#include <QByteArray>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace CheckCommand {

namespace {

using Checkers::Service;

// The order in which the checkers are asked and their failures listed; its size is also the number
// of answers askBoth() waits for.
constexpr std::array<Service, 2> services{Service::Markup, Service::Style};

QString serviceName(Service service)
{
    return service == Service::Markup ? u"markup checker"_s : u"CSS checker"_s;
}

QString usageError(const QString &message)
{
    return u"sorvane: %1\nTry 'sorvane --help' for the options.\n"_s.arg(message);
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http"_L1 || url.scheme() == "https"_L1) && !url.host().isEmpty();
}

// Both checkers at once; returns when both have answered, each with its result.
std::array<Checkers::Result, 2> askBoth(const Request &request)
{
    Checkers::Client client;
    for (const Service service : services)
        client.setBase(service, request.checkerBases[std::size_t(service)]);

    std::array<Checkers::Result, 2> results;
    int waiting = int(services.size());
    QEventLoop loop;
    // A failed answer counts down as well, or the loop would wait for it without end. The context
    // object, loop, is declared last and so destroyed first, which ends the connection before the
    // variables the handler refers to.
    QObject::connect(&client, &Checkers::Client::finished, &loop,
                     [&](Service service, quint64, const QString &, const Checkers::Result &result) {
                         results[std::size_t(service)] = result;
                         if (result.ok())
                             Console::print(stderr, u"The %1 found %2.\n"_s.arg(serviceName(service),
                                                                     Checkers::countsText(result.counts)));
                         if (--waiting == 0)
                             loop.quit();
                     });
    for (const Service service : services) {
        Console::print(stderr, u"Asking the %1 at %2 …\n"_s.arg(serviceName(service), client.base(service).toDisplayString()));
        client.check(service, request.address);
    }
    // quit() does nothing to a loop that is not running, so the last answer must arrive after this
    // call begins.
    loop.exec();
    return results;
}

QJsonObject countsObject(const Checkers::Counts &counts)
{
    return {{u"errors"_s, counts.errors}, {u"warnings"_s, counts.warnings}};
}

// One index serves both label and result, so the score's fields must keep the order of
// Scoring::fields. A field left out of the score has neither value nor term, only counted as
// false.
QJsonArray termsArray(const Scoring::ScoreResult &score)
{
    QJsonArray terms;
    for (qsizetype i = 0; i < score.fields.size(); ++i) {
        const Scoring::FieldResult &field = score.fields[i];
        QJsonObject term{{u"field"_s, QString::fromLatin1(Scoring::fields[std::size_t(i)].label)},
                         {u"counted"_s, field.outcome == Scoring::FieldOutcome::Counted}};
        if (field.outcome == Scoring::FieldOutcome::Counted) {
            term.insert(u"value"_s, field.n);
            term.insert(u"term"_s, field.term);
        }
        terms.append(term);
    }
    return terms;
}

} // namespace

int run(const Request &request)
{
    if (!isWebAddress(request.address)) {
        Console::print(stderr, usageError(u"--check needs an http or https address, such as http://www.example.com/, not '%1'"_s
                                     .arg(request.address)));
        return 2;
    }
    // The C locale reads 7.5 the same way whatever the system's language. computeScore() gets this
    // locale too, so the PageRank is read there by the rules it was checked with.
    const QLocale numbers = QLocale::c();
    if (request.pageRank) {
        bool ok = false;
        numbers.toDouble(request.pageRank->trimmed(), &ok);
        if (!ok) {
            Console::print(stderr, usageError(u"--pagerank needs a number, not '%1'"_s.arg(*request.pageRank)));
            return 2;
        }
    }

    const std::array<Checkers::Result, 2> results = askBoth(request);
    // Each failure is printed before the run ends, so that when both checkers fail the user learns
    // of both at once.
    int failures = 0;
    for (const Service service : services) {
        const Checkers::Result &result = results[std::size_t(service)];
        if (!result.ok()) {
            Console::print(stderr, u"sorvane: the %1 at %2 gave no counts: %3\n"_s.arg(
                              serviceName(service), request.checkerBases[std::size_t(service)].toDisplayString(),
                              result.reason));
            ++failures;
        }
    }
    if (failures > 0)
        return 1;

    const Checkers::Counts &html = results[std::size_t(Service::Markup)].counts;
    const Checkers::Counts &css = results[std::size_t(Service::Style)].counts;
    // The PageRank must stay last: the JSON branch below picks its result out with constLast().
    const std::array<QString, 5> texts{QString::number(html.errors), QString::number(html.warnings),
                                       QString::number(css.errors), QString::number(css.warnings),
                                       request.pageRank.value_or(QString())};
    const Scoring::ScoreResult score = Scoring::computeScore(texts, numbers);
    if (score.tooLarge || score.notANumber) {
        Console::print(stderr, u"sorvane: these counts are too large to give a score; a score runs from -32768 to 32767.\n"
                      u"%1\n"_s.arg(Scoring::describeTerms(score)));
        return 1;
    }

    if (request.json) {
        QJsonObject answer{{u"address"_s, request.address},
                           {u"html"_s, countsObject(html)},
                           {u"css"_s, countsObject(css)},
                           {u"terms"_s, termsArray(score)},
                           {u"score"_s, score.score}};
        // Unlike the entries of terms, which drop their value, this key stays when the PageRank
        // was not counted and holds null.
        const Scoring::FieldResult &pageRank = score.fields.constLast();
        answer.insert(u"pagerank"_s, pageRank.outcome == Scoring::FieldOutcome::Counted ? QJsonValue(pageRank.n)
                                                                                        : QJsonValue());
        Console::print(stdout, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)) + u'\n');
        return 0;
    }

    QStringList lines{u"Address: %1"_s.arg(request.address),
                      u"HTML errors: %1"_s.arg(html.errors),
                      u"HTML warnings: %1"_s.arg(html.warnings),
                      u"CSS errors: %1"_s.arg(css.errors),
                      u"CSS warnings: %1"_s.arg(css.warnings),
                      request.pageRank ? u"PageRank: %1"_s.arg(request.pageRank->trimmed())
                                       : u"PageRank: not given, left out"_s,
                      u"Terms:"_s};
    for (const QString &term : Scoring::describeTerms(score).split(u'\n'))
        lines.append(u"  "_s + term);
    lines.append(u"Website score: %1"_s.arg(score.score));
    Console::print(stdout, lines.join(u'\n') + u'\n');
    return 0;
}

} // namespace CheckCommand
