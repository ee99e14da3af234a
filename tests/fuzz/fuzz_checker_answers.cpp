#include "checkers/answers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Properties of the readers of the checkers' answers, whatever the bytes:
//  - a result is either counts or a failure with a reason and its detail,
//    never both;
//  - counts are never negative and never above the cap;
//  - counts come only from well-formed JSON of the service's shape: the
//    markup counts never exceed the messages, the style counts are exactly
//    the numbers in the answer;
//  - no answer cut short of its end is counted;
//  - reading is deterministic, and every result has a note.
namespace {

[[noreturn]] void violation(const char *property, const QByteArray &answer)
{
    std::fprintf(stderr, "property violated: %s\n  answer (percent-encoded): %s\n", property,
                 answer.left(2000).toPercentEncoding().constData());
    std::abort();
}

void checkCommon(const Checkers::Result &result, const QByteArray &answer)
{
    if (result.ok()) {
        if (!result.reason.isEmpty() || result.detail != Checkers::FailureDetail{})
            violation("counts carry no failure reason or detail", answer);
        if (result.counts.errors < 0 || result.counts.warnings < 0)
            violation("counts are never negative", answer);
        if (result.counts.errors > Checkers::maxCount || result.counts.warnings > Checkers::maxCount)
            violation("counts are never above the cap", answer);
    } else if (result.reason.isEmpty()) {
        violation("every failure names its reason", answer);
    }
    if (Checkers::noteFor(result).isEmpty())
        violation("every result has a note", answer);
}

void checkCutShort(Checkers::Service service, const QByteArray &answer)
{
    QByteArray content = answer;
    while (!content.isEmpty() && (content.back() == ' ' || content.back() == '\t' || content.back() == '\n'
                                  || content.back() == '\r'))
        content.chop(1);
    if (content.isEmpty())
        return;
    const Checkers::Result cut = Checkers::parseAnswer(service, content.chopped(1));
    if (cut.ok())
        violation("an answer cut short of its end is never counted", answer);
}

void checkMarkup(const QByteArray &answer)
{
    const Checkers::Result result = Checkers::parseMarkupAnswer(answer);
    checkCommon(result, answer);
    const Checkers::Result again = Checkers::parseMarkupAnswer(answer);
    if (again.failure != result.failure || again.counts != result.counts || again.reason != result.reason
        || again.detail != result.detail)
        violation("reading a markup answer is deterministic", answer);
    if (!result.ok())
        return;

    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject() || !document.object().value(QLatin1StringView("messages")).isArray())
        violation("markup counts come only from an object with a list of messages", answer);
    const QJsonArray messages = document.object().value(QLatin1StringView("messages")).toArray();
    if (result.counts.errors + result.counts.warnings > messages.size())
        violation("markup counts never exceed the messages", answer);
    for (const QJsonValue &message : messages) {
        if (message.toObject().value(QLatin1StringView("type")).toString()
            == QLatin1StringView("non-document-error"))
            violation("an answer saying the page was not read is never counted", answer);
    }
    checkCutShort(Checkers::Service::Markup, answer);
}

void checkStyle(const QByteArray &answer)
{
    const Checkers::Result result = Checkers::parseStyleAnswer(answer);
    checkCommon(result, answer);
    if (!result.ok())
        return;

    const QJsonDocument document = QJsonDocument::fromJson(answer);
    const QJsonObject counts = document.object()
                                   .value(QLatin1StringView("cssvalidation"))
                                   .toObject()
                                   .value(QLatin1StringView("result"))
                                   .toObject();
    const QJsonValue errors = counts.value(QLatin1StringView("errorcount"));
    const QJsonValue warnings = counts.value(QLatin1StringView("warningcount"));
    if (!errors.isDouble() || !warnings.isDouble())
        violation("style counts come only from numbers in cssvalidation.result", answer);
    if (errors.toDouble() != double(result.counts.errors) || warnings.toDouble() != double(result.counts.warnings))
        violation("style counts are exactly the numbers of the answer", answer);
    checkCutShort(Checkers::Service::Style, answer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    checkMarkup(answer);
    checkStyle(answer);
    return 0;
}
