#include "answers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace Checkers {

namespace {

// Text taken from an answer goes into a reason shown to the user: keep it
// short and printable.
QString printableExcerpt(const QString &text)
{
    constexpr qsizetype limit = 120;
    QString shown;
    shown.reserve(qMin(text.size(), limit) + 1);
    for (const QChar c : text) {
        if (shown.size() >= limit) {
            shown.append(u'…');
            break;
        }
        shown.append(c.isPrint() ? c : u' ');
    }
    return shown.trimmed();
}

bool readObject(const QByteArray &answer, QJsonObject &object, Result &failure)
{
    if (answer.size() > maxAnswerBytes) {
        failure = Result::failed(Failure::BadAnswer, tooLargeReason());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError) {
        failure = Result::failed(Failure::BadAnswer, u"the answer is not valid JSON (%1 at byte %2)"_s
                                                         .arg(error.errorString())
                                                         .arg(error.offset));
        return false;
    }
    if (!document.isObject()) {
        failure = Result::failed(Failure::BadAnswer, u"the answer is not a JSON object"_s);
        return false;
    }
    object = document.object();
    return true;
}

// A count is a JSON number that is whole, not negative and not above maxCount.
bool readCount(const QJsonValue &value, const QString &name, qint64 &count, Result &failure)
{
    if (value.isUndefined()) {
        failure = Result::failed(Failure::BadAnswer, u"the answer has no %1"_s.arg(name));
        return false;
    }
    if (!value.isDouble()) {
        failure = Result::failed(Failure::BadAnswer, u"%1 in the answer is not a number"_s.arg(name));
        return false;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number)) {
        failure = Result::failed(Failure::BadAnswer, u"%1 in the answer is not a whole number"_s.arg(name));
        return false;
    }
    if (number < 0) {
        failure = Result::failed(Failure::BadAnswer, u"%1 in the answer is negative"_s.arg(name));
        return false;
    }
    if (number > double(maxCount)) {
        failure = Result::failed(Failure::BadAnswer,
                                 u"%1 in the answer is above %2, not believable"_s.arg(name).arg(maxCount));
        return false;
    }
    count = qint64(number);
    return true;
}

// The page's HTTP status that the Nu checker's "non-document-error" names, as
// in "HTTP resource not retrievable. The HTTP status from the remote server
// was: 404.", if it names one. The words are the service's: this is the one
// place that reads them.
std::optional<int> pageStatusIn(const QString &message)
{
    static const QRegularExpression status(u"HTTP status from the remote server was: *(\\d{3})\\b"_s);
    const QRegularExpressionMatch match = status.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// "HTTP 503"
QString httpText(int status)
{
    return u"HTTP %1"_s.arg(status);
}

QString pleaseType()
{
    return u"; please type the counts that its page shows."_s;
}

QString plural(qint64 n, QLatin1StringView one, QLatin1StringView many)
{
    return u"%1 %2"_s.arg(n).arg(n == 1 ? one : many);
}

} // namespace

Result Result::success(Counts counts)
{
    Result result;
    result.counts = counts;
    return result;
}

Result Result::failed(Failure failure, const QString &reason, const FailureDetail &detail)
{
    Q_ASSERT(failure != Failure::None);
    Result result;
    result.failure = failure;
    result.reason = reason;
    result.detail = detail;
    return result;
}

Result parseMarkupAnswer(const QByteArray &answer)
{
    QJsonObject object;
    Result failure;
    if (!readObject(answer, object, failure))
        return failure;
    const QJsonValue messagesValue = object.value("messages"_L1);
    if (!messagesValue.isArray())
        return Result::failed(Failure::BadAnswer, u"the answer has no list of messages"_s);
    const QJsonArray messages = messagesValue.toArray();

    Counts counts;
    QString notFetchedMessage;
    bool pageNotFetched = false;
    for (const QJsonValue &entry : messages) {
        if (!entry.isObject())
            return Result::failed(Failure::BadAnswer, u"a message of the answer is not an object"_s);
        const QJsonObject message = entry.toObject();
        const QJsonValue type = message.value("type"_L1);
        if (!type.isString())
            return Result::failed(Failure::BadAnswer, u"a message of the answer has no type"_s);
        const QJsonValue subType = message.value("subType"_L1);
        if (!subType.isUndefined() && !subType.isString())
            return Result::failed(Failure::BadAnswer, u"a message of the answer has a subType that is not text"_s);

        const QString typeText = type.toString();
        if (typeText == "error"_L1) {
            ++counts.errors;
        } else if (typeText == "info"_L1 && subType.toString() == "warning"_L1) {
            ++counts.warnings;
        } else if (typeText == "non-document-error"_L1 && !pageNotFetched) {
            pageNotFetched = true;
            notFetchedMessage = message.value("message"_L1).toString();
        }
        if (counts.errors > maxCount || counts.warnings > maxCount)
            return Result::failed(Failure::BadAnswer,
                                  u"the answer holds more than %1 messages, not believable"_s.arg(maxCount));
    }
    if (pageNotFetched) {
        // Short: the page's status when the message names one, else the
        // checker's own words.
        FailureDetail detail;
        detail.pageStatus = pageStatusIn(notFetchedMessage);
        const QString why = detail.pageStatus ? httpText(*detail.pageStatus) : printableExcerpt(notFetchedMessage);
        return Result::failed(Failure::PageNotFetched,
                              why.isEmpty() ? u"the checker could not fetch the page"_s
                                            : u"the checker could not fetch the page: %1"_s.arg(why),
                              detail);
    }
    return Result::success(counts);
}

Result parseStyleAnswer(const QByteArray &answer)
{
    QJsonObject object;
    Result failure;
    if (!readObject(answer, object, failure))
        return failure;
    const QJsonValue validation = object.value("cssvalidation"_L1);
    if (!validation.isObject())
        return Result::failed(Failure::BadAnswer, u"the answer has no cssvalidation object"_s);
    const QJsonValue result = validation.toObject().value("result"_L1);
    if (!result.isObject())
        return Result::failed(Failure::BadAnswer, u"the answer has no cssvalidation.result object"_s);
    const QJsonObject counts = result.toObject();

    Counts read;
    if (!readCount(counts.value("errorcount"_L1), u"cssvalidation.result.errorcount"_s, read.errors, failure)
        || !readCount(counts.value("warningcount"_L1), u"cssvalidation.result.warningcount"_s, read.warnings,
                      failure)) {
        return failure;
    }
    return Result::success(read);
}

Result parseAnswer(Service service, const QByteArray &answer)
{
    return service == Service::Markup ? parseMarkupAnswer(answer) : parseStyleAnswer(answer);
}

QString unreachableNote(const FailureDetail &detail)
{
    if (detail.waited)
        return u"The checker did not answer within %1 s"_s.arg(secondsText(*detail.waited)) + pleaseType();
    if (detail.checkerStatus)
        return u"The checker answered "_s + httpText(*detail.checkerStatus) + pleaseType();
    return u"The checker could not be reached"_s + pleaseType();
}

QString pageNotFetchedNote(const FailureDetail &detail)
{
    if (detail.pageStatus)
        return u"The checker could not fetch the page: "_s + httpText(*detail.pageStatus) + pleaseType();
    return u"The checker could not fetch the page"_s + pleaseType();
}

QString badAnswerNote()
{
    return u"The checker's answer could not be read"_s + pleaseType();
}

QString rateLimitedNote()
{
    return u"The checker asked us to slow down"_s + pleaseType();
}

QString checkerFailedNote()
{
    return u"The checker failed on its own side"_s + pleaseType();
}

QString lateNote(Counts counts)
{
    return u"The checker answered late: %1. The boxes were left as they were."_s.arg(countsText(counts));
}

QString countsText(Counts counts)
{
    return u"%1, %2"_s.arg(plural(counts.errors, "error"_L1, "errors"_L1),
                           plural(counts.warnings, "warning"_L1, "warnings"_L1));
}

QString countsNote(Counts counts)
{
    return u"Filled in from the checker: "_s + countsText(counts);
}

QString noteFor(const Result &result)
{
    switch (result.failure) {
    case Failure::None:
        return countsNote(result.counts);
    case Failure::Unreachable:
        return unreachableNote(result.detail);
    case Failure::PageNotFetched:
        return pageNotFetchedNote(result.detail);
    case Failure::RateLimited:
        return rateLimitedNote();
    case Failure::CheckerFailed:
        return checkerFailedNote();
    case Failure::BadAnswer:
        break;
    }
    return badAnswerNote();
}

QByteArray sampleAnswer(Service service, Counts counts)
{
    if (service == Service::Style) {
        return QByteArray(R"({"cssvalidation":{"uri":"http://www.example.com/","validity":)")
            + (counts.errors == 0 ? "true" : "false") + R"(,"result":{"errorcount":)"
            + QByteArray::number(counts.errors) + R"(,"warningcount":)" + QByteArray::number(counts.warnings)
            + "}}}";
    }
    QByteArray answer = R"({"url":"http://www.example.com/","messages":[)";
    const QByteArray error =
        R"({"type":"error","lastLine":3,"lastColumn":19,"firstColumn":16,"message":"Stray end tag “p”.","extract":"x</p>","hiliteStart":1,"hiliteLength":4})";
    const QByteArray warning =
        R"({"type":"info","lastLine":2,"firstColumn":1,"subType":"warning","message":"Consider adding a “lang” attribute.","extract":"<html>","hiliteStart":0,"hiliteLength":6})";
    bool first = true;
    const auto add = [&](const QByteArray &message, qint64 times) {
        for (qint64 i = 0; i < times; ++i) {
            if (!first)
                answer.append(',');
            answer.append(message);
            first = false;
        }
    };
    add(error, counts.errors);
    add(warning, counts.warnings);
    answer.append(R"(],"version":"sample"})");
    return answer;
}

} // namespace Checkers
