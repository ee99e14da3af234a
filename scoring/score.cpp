// SPDX-License-Identifier: MIT
#include "score.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QStringList>
#include <QStringView>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

using namespace Qt::StringLiterals;

namespace Scoring {

namespace {

enum class TextKind {
    Empty,      // nothing but blanks
    Number,     // value holds the number
    NotANumber, // a word, a number with a word, "inf", "nan", or a form the locale refuses
    Overflow,   // a number of the locale's syntax beyond the range of a double
};

struct ParsedText {
    TextKind kind = TextKind::NotANumber;
    double value = 0;
};

// A text in plain number syntax: an optional sign, digits, an optional
// decimal separator followed by digits, an optional exponent, with blanks
// around it. The separator is the locale's; signs, exponent mark and digits
// may be the locale's own or plain ASCII ones. Which of those the locale
// really accepts is left to QLocale (see parseNumber).
struct PlainNumber {
    std::string c;         // the same number in C syntax, e.g. "-1.5e-400"
    QString zeroed;        // the text with every digit turned into a zero of its own script
    bool negative = false;
    bool atLeastOne = false; // its magnitude is 1 or more (meaningful only for a nonzero number)
};

class PlainNumberReader
{
public:
    explicit PlainNumberReader(const QString &text, const QLocale &locale)
        : m_locale(locale)
        , m_text(text)
    {
        const QString zero = locale.zeroDigit();
        if (zero.size() == 1)
            m_zero = zero.front();
        m_number.zeroed = text;
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
        m_end = m_text.size();
        while (m_end > m_at && m_text[m_end - 1].isSpace())
            --m_end;
    }

    std::optional<PlainNumber> read()
    {
        const bool negative = sign();
        m_number.negative = negative;
        if (negative)
            m_number.c += '-';

        qsizetype wholeDigits = 0;     // counted from the first nonzero digit on
        qsizetype zerosAfterPoint = 0; // before the first nonzero digit, when the whole part is zero
        bool nonzero = false;
        if (!digits([&](int digit) {
                if (nonzero || digit != 0) {
                    nonzero = true;
                    ++wholeDigits;
                }
            }))
            return std::nullopt;
        if (take(m_locale.decimalPoint(), Qt::CaseSensitive)) {
            m_number.c += '.';
            if (!digits([&](int digit) {
                    if (!nonzero && digit == 0)
                        ++zerosAfterPoint;
                    nonzero = nonzero || digit != 0;
                }))
                return std::nullopt;
        }

        qint64 exponent = 0;
        if (take(m_locale.exponential(), Qt::CaseInsensitive) || take(QStringLiteral("e"), Qt::CaseInsensitive)) {
            m_number.c += 'e';
            const bool negativeExponent = sign();
            if (negativeExponent)
                m_number.c += '-';
            // Saturates far beyond any exponent a double can take.
            if (!digits([&](int digit) { exponent = qMin<qint64>(exponent * 10 + digit, qint64(1) << 40); }))
                return std::nullopt;
            if (negativeExponent)
                exponent = -exponent;
        }
        if (m_at != m_end)
            return std::nullopt;

        // The power of ten of the first nonzero digit.
        const qint64 leading = wholeDigits > 0 ? exponent + wholeDigits - 1 : exponent - zerosAfterPoint - 1;
        m_number.atLeastOne = nonzero && leading >= 0;
        return m_number;
    }

private:
    bool take(const QString &token, Qt::CaseSensitivity cs)
    {
        if (token.isEmpty() || !QStringView(m_text).sliced(m_at, m_end - m_at).startsWith(token, cs))
            return false;
        m_at += token.size();
        return true;
    }

    // Takes an optional sign, the locale's own or a plain one; true when it
    // is a minus.
    bool sign()
    {
        if (take(m_locale.negativeSign(), Qt::CaseSensitive) || take(QStringLiteral("-"), Qt::CaseSensitive)
            || take(QStringLiteral("\u2212"), Qt::CaseSensitive))
            return true;
        if (!take(m_locale.positiveSign(), Qt::CaseSensitive))
            take(QStringLiteral("+"), Qt::CaseSensitive);
        return false;
    }

    template<typename OnDigit>
    bool digits(OnDigit onDigit)
    {
        const qsizetype first = m_at;
        for (; m_at < m_end; ++m_at) {
            const QChar ch = m_text[m_at];
            QChar zero;
            if (ch >= u'0' && ch <= u'9')
                zero = u'0';
            else if (!m_zero.isNull() && ch >= m_zero && ch.unicode() <= m_zero.unicode() + 9)
                zero = m_zero;
            else
                break;
            const int digit = ch.unicode() - zero.unicode();
            m_number.c += char('0' + digit);
            m_number.zeroed[m_at] = zero;
            onDigit(digit);
        }
        return m_at > first;
    }

    const QLocale &m_locale;
    const QString &m_text;
    QChar m_zero;
    qsizetype m_at = 0;
    qsizetype m_end = 0;
    PlainNumber m_number;
};

// QLocale refuses a number outside the range of a double just as it refuses
// a word. A refused text still counts as a number only when its range is the
// sole reason: it has plain number syntax, QLocale takes the same text with
// every digit made a zero (so every sign, separator and exponent mark in it is
// one the locale accepts), and the same digits in C syntax are out of range
// for a double too. Everything else QLocale refuses is not a number.
ParsedText parseNumber(const QString &text, const QLocale &locale)
{
    if (text.trimmed().isEmpty())
        return {TextKind::Empty, 0};

    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (ok)
        return std::isfinite(value) ? ParsedText{TextKind::Number, value} : ParsedText{};

    const std::optional<PlainNumber> plain = PlainNumberReader(text, locale).read();
    if (!plain)
        return {};
    bool zeroedOk = false;
    locale.toDouble(plain->zeroed, &zeroedOk);
    if (!zeroedOk)
        return {};
    double converted = 0;
    const char *first = plain->c.data();
    const char *last = first + plain->c.size();
    const std::from_chars_result read = std::from_chars(first, last, converted);
    if (read.ec != std::errc::result_out_of_range || read.ptr != last)
        return {};

    if (plain->atLeastOne)
        return {TextKind::Overflow, 0};
    // Closer to zero than any double: it floors to 0 or, when negative, to -1,
    // as the smallest double of the same sign does.
    const double tiny = std::numeric_limits<double>::denorm_min();
    return {TextKind::Number, plain->negative ? -tiny : tiny};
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
        return label + u": left empty, not counted"_s;
    case FieldOutcome::NotANumber:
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
        // A negative PageRank in brackets, so that its sign is not read as
        // a second subtraction.
        return u"%1: (10 − %2) × 3 = %3"_s.arg(
            label, result.n < 0 ? u"(−%1)"_s.arg(decimal(-result.n)) : n, term);
    }
    return label;
}

} // namespace

FieldResult addField(const QString &text, WeightRule rule, qint16 score, const QLocale &locale)
{
    FieldResult result;
    result.score = score;

    const ParsedText parsed = parseNumber(text, locale);
    switch (parsed.kind) {
    case TextKind::Empty:
        result.outcome = FieldOutcome::Skipped;
        return result;
    case TextKind::NotANumber:
        result.outcome = FieldOutcome::NotANumber;
        return result;
    case TextKind::Overflow:
        result.outcome = FieldOutcome::TooLarge;
        return result;
    case TextKind::Number:
        break;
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
        if (field.outcome == FieldOutcome::TooLarge || field.outcome == FieldOutcome::NotANumber) {
            result.tooLarge = field.outcome == FieldOutcome::TooLarge;
            result.notANumber = field.outcome == FieldOutcome::NotANumber;
            break;
        }
        result.score = field.score;
    }
    return result;
}

QString writtenInLocale(const QString &text, const QLocale &locale)
{
    if (locale.decimalPoint() == u"."_s)
        return {};
    bool ok = false;
    locale.toDouble(text, &ok);
    if (ok)
        return {};
    static const QRegularExpression fraction(u"^\\s*([+-]?)([0-9]*)\\.([0-9]+)\\s*$"_s);
    const QRegularExpressionMatch match = fraction.match(text);
    if (!match.hasMatch())
        return {};
    const auto digits = [&locale](QStringView ascii) {
        QString written;
        for (const QChar digit : ascii)
            written += locale.toString(digit.unicode() - u'0');
        return written;
    };
    QString written;
    if (match.capturedView(1) == u"-")
        written += locale.negativeSign();
    const QStringView whole = match.capturedView(2);
    written += digits(whole.isEmpty() ? u"0" : whole) + locale.decimalPoint() + digits(match.capturedView(3));
    // Offered only when the locale reads it back.
    locale.toDouble(written, &ok);
    return ok ? written : QString();
}

QString describeTerms(const ScoreResult &result)
{
    QStringList lines;
    for (qsizetype i = 0; i < result.fields.size() && i < qsizetype(fields.size()); ++i)
        lines.append(describeTerm(fields[i], result.fields[i]));
    return lines.join(u'\n');
}

} // namespace Scoring
