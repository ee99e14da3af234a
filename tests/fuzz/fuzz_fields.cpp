#include "score.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// Properties of the field arithmetic for any text, weight rule, starting score
// and locale. The input's first byte picks the locale, the second the rule,
// the next two give the starting score (little-endian); the rest is the text.
// The outcome is worked out here on its own: the number that the text shows
// (by QLocale, or, for texts that QLocale refuses, by the plain number syntax
// and strtold), floored, weighed and added in long double.
namespace {

struct Expected {
    Scoring::FieldOutcome outcome = Scoring::FieldOutcome::Skipped;
    qint16 score = 0;
    long double n = 0;
    long double term = 0;
};

const char *outcomeName(Scoring::FieldOutcome outcome)
{
    switch (outcome) {
    case Scoring::FieldOutcome::Counted:
        return "Counted";
    case Scoring::FieldOutcome::Skipped:
        return "Skipped";
    case Scoring::FieldOutcome::TooLarge:
        return "TooLarge";
    }
    return "(not an outcome)";
}

[[noreturn]] void violation(const char *property, const QString &text, const QLocale &locale,
                            Scoring::WeightRule rule, qint16 start, const Expected &expected,
                            const Scoring::FieldResult &got)
{
    std::fprintf(stderr,
                 "property violated: %s\n  text: \"%s\" (percent-encoded UTF-8)\n  locale %s, rule %d, start %d\n"
                 "  expected %s score %d n %.17Lg term %.17Lg\n  got      %s (%d) score %d n %.17g term %.17g\n",
                 property, text.toUtf8().toPercentEncoding().constData(), qPrintable(locale.name()), int(rule),
                 int(start), outcomeName(expected.outcome), int(expected.score), expected.n, expected.term,
                 outcomeName(got.outcome), int(got.outcome), int(got.score), got.n, got.term);
    std::abort();
}

[[noreturn]] void scoreViolation(const char *property, const std::array<QString, 5> &texts, const QLocale &locale,
                                 qint16 start, const Scoring::ScoreResult &got, qint16 expectedScore)
{
    std::fprintf(stderr, "property violated: %s\n  locale %s, start %d, expected score %d\n", property,
                 qPrintable(locale.name()), int(start), int(expectedScore));
    for (const QString &text : texts)
        std::fprintf(stderr, "  text: \"%s\"\n", text.toUtf8().toPercentEncoding().constData());
    std::fprintf(stderr, "  got tooLarge %d score %d fields %d\n", int(got.tooLarge), int(got.score),
                 int(got.fields.size()));
    std::abort();
}

// The plain number syntax of the locale, with blanks around: an optional sign,
// digits, optionally the decimal separator and digits, optionally an exponent
// mark with an optional sign and digits. Gives the same number in C syntax.
std::optional<std::string> plainNumberInC(const QString &text, const QLocale &locale)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    const QStringView body = QStringView(text).sliced(begin, end - begin);

    std::string c;
    qsizetype at = 0;
    const auto take = [&](const QString &token, Qt::CaseSensitivity cs) {
        if (token.isEmpty() || !body.sliced(at).startsWith(token, cs))
            return false;
        at += token.size();
        return true;
    };
    const auto sign = [&] {
        if (take(locale.negativeSign(), Qt::CaseSensitive))
            c += '-';
        else if (take(locale.positiveSign(), Qt::CaseSensitive))
            c += '+';
    };
    const auto digits = [&] {
        const qsizetype first = at;
        while (at < body.size() && body[at] >= u'0' && body[at] <= u'9') {
            c += char(body[at].unicode());
            ++at;
        }
        return at > first;
    };

    sign();
    if (!digits())
        return std::nullopt;
    if (take(locale.decimalPoint(), Qt::CaseSensitive)) {
        c += '.';
        if (!digits())
            return std::nullopt;
    }
    if (take(locale.exponential(), Qt::CaseInsensitive) || take(QStringLiteral("e"), Qt::CaseInsensitive)) {
        c += 'e';
        sign();
        if (!digits())
            return std::nullopt;
    }
    if (at != body.size())
        return std::nullopt;
    return c;
}

long double weigh(long double n, Scoring::WeightRule rule)
{
    switch (rule) {
    case Scoring::WeightRule::Times4:
        return 4 * n;
    case Scoring::WeightRule::Twice:
        return 2 * n;
    case Scoring::WeightRule::Once:
        return n;
    case Scoring::WeightRule::PageRank:
        return 3 * (10 - n);
    }
    std::abort();
}

Expected expectedField(const QString &text, Scoring::WeightRule rule, qint16 start, const QLocale &locale)
{
    Expected expected;
    expected.score = start;

    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    long double n = 0;
    if (ok && std::isfinite(value)) {
        n = std::floor(static_cast<long double>(value));
    } else if (const std::optional<std::string> c = plainNumberInC(text, locale)) {
        // A number that QLocale refuses for its size: beyond the range of a
        // double it is too large; closer to zero than any double it floors
        // like the number itself.
        const long double exact = std::strtold(c->c_str(), nullptr);
        if (!(std::fabs(exact) <= static_cast<long double>(DBL_MAX))) {
            expected.outcome = Scoring::FieldOutcome::TooLarge;
            return expected;
        }
        n = std::floor(exact);
        // Too close to zero even for long double: the number is still not
        // zero when any digit before the exponent is.
        const std::string mantissa = c->substr(0, c->find('e'));
        if (exact == 0 && mantissa.find_first_of("123456789") != std::string::npos)
            n = mantissa.front() == '-' ? -1 : 0;
    } else {
        return expected;
    }

    const long double term = weigh(n, rule);
    const long double sum = static_cast<long double>(start) + term;
    if (sum < -32768.0L || sum > 32767.0L) {
        expected.outcome = Scoring::FieldOutcome::TooLarge;
        return expected;
    }
    expected.outcome = Scoring::FieldOutcome::Counted;
    expected.score = static_cast<qint16>(sum);
    expected.n = n;
    expected.term = term;
    return expected;
}

Expected checkField(const QString &text, Scoring::WeightRule rule, qint16 start, const QLocale &locale)
{
    const Scoring::FieldResult got = Scoring::addField(text, rule, start, locale);
    const Expected expected = expectedField(text, rule, start, locale);
    const auto fail = [&](const char *property) { violation(property, text, locale, rule, start, expected, got); };

    if (got.outcome != Scoring::FieldOutcome::Counted && got.outcome != Scoring::FieldOutcome::Skipped
        && got.outcome != Scoring::FieldOutcome::TooLarge)
        fail("the outcome is Counted, Skipped or TooLarge");
    if (got.outcome != expected.outcome)
        fail("the outcome follows from the number that the text shows");
    if (got.outcome == Scoring::FieldOutcome::Counted) {
        if (got.score != expected.score)
            fail("a counted field's score is the starting score plus its term");
        if (static_cast<long double>(got.n) != expected.n || static_cast<long double>(got.term) != expected.term)
            fail("a counted field reports its floored value and its term");
    } else if (got.score != start) {
        fail("a field that is not counted leaves the score as it was");
    }
    return expected;
}

void checkScore(const std::array<QString, 5> &texts, qint16 start, const QLocale &locale)
{
    const Scoring::ScoreResult got = Scoring::computeScore(texts, locale, start);
    qint16 running = start;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Expected field = checkField(texts[i], Scoring::fields[i].rule, running, locale);
        if (got.fields.size() <= qsizetype(i) || got.fields[qsizetype(i)].outcome != field.outcome
            || got.fields[qsizetype(i)].score != field.score)
            scoreViolation("each field of the score is that field added to the score before it", texts, locale,
                           start, got, running);
        if (field.outcome == Scoring::FieldOutcome::TooLarge) {
            if (!got.tooLarge || got.score != running || got.fields.size() != qsizetype(i + 1))
                scoreViolation("the score stops, too large, at the first field that is too large", texts, locale,
                               start, got, running);
            return;
        }
        running = field.score;
    }
    if (got.tooLarge || got.score != running || got.fields.size() != qsizetype(texts.size()))
        scoreViolation("the score is the starting score plus the counted terms", texts, locale, start, got, running);
}

const std::array<QLocale, 4> &locales()
{
    static const std::array<QLocale, 4> all{QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                            QLocale(QLocale::German, QLocale::Germany),
                                            QLocale(QLocale::French, QLocale::France)};
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::array<std::uint8_t, 4> header{};
    for (std::size_t i = 0; i < header.size() && i < size; ++i)
        header[i] = data[i];
    const std::size_t headerSize = size < header.size() ? size : header.size();
    const QLocale &locale = locales()[header[0] % locales().size()];
    const auto rule = static_cast<Scoring::WeightRule>(header[1] % 4);
    const auto start = static_cast<qint16>(static_cast<std::uint16_t>(header[2] | (header[3] << 8)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + headerSize),
                                           qsizetype(size - headerSize));

    checkField(text, rule, start, locale);

    std::array<QString, 5> texts;
    const QList<QStringView> parts = QStringView(text).split(u'\n');
    for (std::size_t i = 0; i < texts.size() && qsizetype(i) < parts.size(); ++i)
        texts[i] = parts[qsizetype(i)].toString();
    checkScore(texts, start, locale);
    return 0;
}
