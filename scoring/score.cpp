#include "score.h"

#include <QLocale>
#include <QStringList>
#include <QStringView>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Scoring {

namespace {

enum class TextKind {
    Number,   // value holds the number
    Word,     // not a number: empty, a word, or "inf"/"nan"
    Overflow, // number syntax, but beyond the range of a double
};

struct ParsedText {
    TextKind kind = TextKind::Word;
    double value = 0;
};

bool skipPrefix(QStringView &rest, const QString &prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    if (prefix.isEmpty() || !rest.startsWith(prefix, cs))
        return false;
    rest = rest.mid(prefix.size());
    return true;
}

bool skipDigits(QStringView &rest)
{
    qsizetype count = 0;
    while (count < rest.size() && rest[count] >= u'0' && rest[count] <= u'9')
        ++count;
    rest = rest.mid(count);
    return count > 0;
}

void skipSign(QStringView &rest, const QLocale &locale)
{
    if (!skipPrefix(rest, locale.negativeSign()))
        skipPrefix(rest, locale.positiveSign());
}

// Plain number syntax of the locale: an optional sign, digits, an optional
// decimal separator followed by digits, an optional exponent, with blanks
// around it. It judges only texts that QLocale has already refused, to tell
// a number beyond the range of a double from a word, so it stays strict (no
// group separators, no bare separators) and never takes a malformed text for
// a number.
bool isPlainNumberSyntax(const QString &text, const QLocale &locale)
{
    QStringView rest = QStringView(text).trimmed();
    skipSign(rest, locale);
    if (!skipDigits(rest))
        return false;
    if (skipPrefix(rest, locale.decimalPoint()) && !skipDigits(rest))
        return false;
    if (skipPrefix(rest, locale.exponential(), Qt::CaseInsensitive) || skipPrefix(rest, u"e"_s, Qt::CaseInsensitive)) {
        skipSign(rest, locale);
        if (!skipDigits(rest))
            return false;
    }
    return rest.isEmpty();
}

ParsedText parseNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (ok)
        return std::isfinite(value) ? ParsedText{TextKind::Number, value} : ParsedText{};
    if (!isPlainNumberSyntax(text, locale))
        return {};
    // QLocale refuses numbers outside the range of a double: it gives an
    // infinity for those too large, and zero for those too close to zero.
    if (std::isinf(value))
        return {TextKind::Overflow, 0};
    // A number closer to zero than any double still floors to 0 or, when
    // negative, to -1; the smallest double of the same sign floors alike.
    const bool negative = QStringView(text).trimmed().startsWith(locale.negativeSign());
    const double tiny = std::numeric_limits<double>::denorm_min();
    return {TextKind::Number, negative ? -tiny : tiny};
}

double weigh(double n, WeightRule rule)
{
    switch (rule) {
    case WeightRule::Times4:
        return n * 4;
    case WeightRule::Twice:
        return n + n;
    case WeightRule::Once:
        return n;
    case WeightRule::PageRank:
        return (10 - n) * 3;
    }
    return 0;
}

QString decimal(double wholeNumber)
{
    // Counted values are small whole numbers; converting through an integer
    // also writes a negative zero as "0".
    return QString::number(static_cast<qint64>(wholeNumber));
}

QString describeTerm(const Field &field, const FieldResult &result)
{
    const QString label = QString::fromLatin1(field.label);
    switch (result.outcome) {
    case FieldOutcome::Skipped:
        return label + u": not a number, not counted"_s;
    case FieldOutcome::TooLarge:
        return label + u": too large to count"_s;
    case FieldOutcome::Counted:
        break;
    }
    const QString n = decimal(result.n);
    const QString term = decimal(result.term);
    switch (field.rule) {
    case WeightRule::Times4:
        return u"%1: %2 × 4 = %3"_s.arg(label, n, term);
    case WeightRule::Twice:
        return u"%1: %2 × 2 = %3"_s.arg(label, n, term);
    case WeightRule::Once:
        return u"%1: %2 × 1 = %3"_s.arg(label, n, term);
    case WeightRule::PageRank:
        return u"%1: (10 − %2) × 3 = %3"_s.arg(label, n, term);
    }
    return label;
}

} // namespace

FieldResult addField(const QString &text, WeightRule rule, qint16 score, const QLocale &locale)
{
    FieldResult result;
    result.score = score;

    const ParsedText parsed = parseNumber(text, locale);
    if (parsed.kind == TextKind::Word)
        return result;
    if (parsed.kind == TextKind::Overflow) {
        result.outcome = FieldOutcome::TooLarge;
        return result;
    }

    const double n = std::floor(parsed.value);
    const double term = weigh(n, rule);
    const double sum = static_cast<double>(score) + term;
    // An infinite sum fails this test as well.
    if (!(sum >= std::numeric_limits<qint16>::min() && sum <= std::numeric_limits<qint16>::max())) {
        result.outcome = FieldOutcome::TooLarge;
        return result;
    }

    result.outcome = FieldOutcome::Counted;
    result.score = static_cast<qint16>(sum);
    result.n = n;
    result.term = term;
    return result;
}

ScoreResult computeScore(const std::array<QString, 5> &texts, const QLocale &locale, qint16 start)
{
    ScoreResult result;
    result.score = start;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldResult field = addField(texts[i], fields[i].rule, result.score, locale);
        result.fields.append(field);
        if (field.outcome == FieldOutcome::TooLarge) {
            result.tooLarge = true;
            break;
        }
        result.score = field.score;
    }
    return result;
}

QString describeTerms(const ScoreResult &result)
{
    QStringList lines;
    for (qsizetype i = 0; i < result.fields.size() && i < qsizetype(fields.size()); ++i)
        lines.append(describeTerm(fields[i], result.fields[i]));
    return lines.join(u'\n');
}

} // namespace Scoring
