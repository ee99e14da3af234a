#include "score.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype fieldCount = qsizetype(Scoring::fields.size());

std::array<QString, 5> toArray(const QStringList &texts)
{
    std::array<QString, 5> result;
    for (qsizetype i = 0; i < fieldCount; ++i)
        result[i] = texts.value(i);
    return result;
}

// The five texts with every box empty except one.
QStringList onlyField(qsizetype index, const QString &text)
{
    QStringList texts(fieldCount);
    texts[index] = text;
    return texts;
}

QChar outcomeLetter(Scoring::FieldOutcome outcome)
{
    switch (outcome) {
    case Scoring::FieldOutcome::Counted:
        return u'C';
    case Scoring::FieldOutcome::Skipped:
        return u'S';
    case Scoring::FieldOutcome::TooLarge:
        return u'T';
    }
    return u'?';
}

} // namespace

class TestScoringScore : public QObject
{
    Q_OBJECT

private slots:
    void scoresTheFiveFieldsInOrder_data();
    void scoresTheFiveFieldsInOrder();
    void describesWhereTheScoreCameFrom_data();
    void describesWhereTheScoreCameFrom();
};

// Each row gives the outcome of every field worked through ("C" counted,
// "S" skipped, "T" too large, which ends the run) and the running score after
// each field; the last running score of a row without "T" is the final score.
void TestScoringScore::scoresTheFiveFieldsInOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("outcomes");
    QTest::addColumn<QList<int>>("running");

    const QString en = u"en_US"_s;
    const QString de = u"de_DE"_s;

    // One box filled, the others empty: the running score is the field's term
    // from that field on, and the empty boxes are skipped.
    auto single = [](const char *name, const QString &locale, qsizetype index, const QString &text, int term) {
        QString outcomes(fieldCount, u'S');
        outcomes[index] = u'C';
        QList<int> running(fieldCount, 0);
        for (qsizetype i = index; i < fieldCount; ++i)
            running[i] = term;
        QTest::newRow(name) << locale << onlyField(index, text) << 0 << outcomes << running;
    };
    auto skipped = [](const char *name, const QString &locale, qsizetype index, const QString &text) {
        QTest::newRow(name) << locale << onlyField(index, text) << 0 << QString(fieldCount, u'S')
                            << QList<int>(fieldCount, 0);
    };
    auto tooLargeAlone = [](const char *name, const QString &locale, qsizetype index, const QString &text) {
        QString outcomes(index, u'S');
        outcomes += u'T';
        QTest::newRow(name) << locale << onlyField(index, text) << 0 << outcomes << QList<int>(index + 1, 0);
    };

    QTest::newRow("boxes at their first 0 give 30")
        << en << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 0 << u"CCCCC"_s
        << QList<int>{0, 0, 0, 0, 30};
    QTest::newRow("worked counts give 59")
        << en << QStringList{u"3"_s, u"12"_s, u"0"_s, u"5"_s, u"4"_s} << 0 << u"CCCCC"_s
        << QList<int>{12, 36, 36, 41, 59};
    QTest::newRow("PageRank 10 with no faults gives 0")
        << en << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"10"_s} << 0 << u"CCCCC"_s
        << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("fractions, an empty box and a word give -1")
        << en << QStringList{u"2.7"_s, u"-2.7"_s, u""_s, u"lots"_s, u"11"_s} << 0 << u"CCSSC"_s
        << QList<int>{8, 2, 2, 2, -1};
    QTest::newRow("every box empty gives 0")
        << en << QStringList(fieldCount) << 0 << u"SSSSS"_s << QList<int>(fieldCount, 0);
    QTest::newRow("a second click adds the terms to the first score")
        << en << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 30 << u"CCCCC"_s
        << QList<int>{30, 30, 30, 30, 60};

    single("HTML warnings count twice", en, 1, u"12"_s, 24);
    single("CSS errors count twice", en, 2, u"7"_s, 14);
    single("CSS warnings count once", en, 3, u"5"_s, 5);
    single("negative HTML errors lower the score", en, 0, u"-3"_s, -12);
    single("HTML errors 2.7 floor to 2", en, 0, u"2.7"_s, 8);
    single("HTML errors -2.7 floor to -3", en, 0, u"-2.7"_s, -12);
    single("HTML errors 0.99 floor to 0", en, 0, u"0.99"_s, 0);
    single("HTML errors -0 count as 0", en, 0, u"-0"_s, 0);
    single("PageRank 0 adds 30", en, 4, u"0"_s, 30);
    single("PageRank 10 adds 0", en, 4, u"10"_s, 0);
    single("PageRank 11 adds -3", en, 4, u"11"_s, -3);
    single("PageRank 20 adds -30", en, 4, u"20"_s, -30);
    single("PageRank -1 adds 33", en, 4, u"-1"_s, 33);
    single("PageRank 9.9 floors to 9 before the subtraction", en, 4, u"9.9"_s, 3);
    single("PageRank -2.7 floors to -3 before the subtraction", en, 4, u"-2.7"_s, 39);
    single("an exponent is a number", en, 0, u"1e3"_s, 4000);
    single("a number too close to zero for a double floors to 0", en, 0, u"1e-400"_s, 0);
    single("a negative number too close to zero floors to -1", en, 0, u"-1e-400"_s, -4);

    skipped("an empty PageRank adds nothing", en, 4, u""_s);
    skipped("a word is skipped", en, 0, u"three"_s);
    skipped("inf is a word", en, 0, u"inf"_s);
    skipped("-inf is a word", en, 4, u"-inf"_s);
    skipped("nan is a word", en, 0, u"nan"_s);
    skipped("a sign alone is a word", en, 0, u"-"_s);
    skipped("an exponent without digits is a word", en, 0, u"1e"_s);
    skipped("a number with a word after it is a word", en, 0, u"1e400x"_s);
    skipped("blanks alone are a word", en, 0, u"   "_s);
    skipped("a decimal comma is a word in English", en, 0, u"2,7"_s);

    QTest::newRow("HTML errors 8184 reach 32766 within range")
        << en << QStringList{u"8184"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 0 << u"CCCCC"_s
        << QList<int>{32736, 32736, 32736, 32736, 32766};
    QTest::newRow("HTML errors 8185 are too large at PageRank, 32770")
        << en << QStringList{u"8185"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 0 << u"CCCCT"_s
        << QList<int>{32740, 32740, 32740, 32740, 32740};
    QTest::newRow("HTML errors -8192 reach -32768, then -32738")
        << en << QStringList{u"-8192"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 0 << u"CCCCC"_s
        << QList<int>{-32768, -32768, -32768, -32768, -32738};
    QTest::newRow("HTML errors -8193 are too large at once")
        << en << QStringList{u"-8193"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 0 << u"T"_s << QList<int>{0};
    QTest::newRow("a later negative term does not save an earlier overflow")
        << en << QStringList{u"8191"_s, u"2"_s, u"0"_s, u"0"_s, u"20"_s} << 0 << u"CT"_s
        << QList<int>{32764, 32764};
    QTest::newRow("the starting score counts in the range test")
        << en << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << 32740 << u"CCCCT"_s
        << QList<int>{32740, 32740, 32740, 32740, 32740};
    QTest::newRow("one million CSS warnings are too large after earlier terms")
        << en << QStringList{u"1"_s, u"1"_s, u"1"_s, u"1000000"_s, u"0"_s} << 0 << u"CCCT"_s
        << QList<int>{4, 6, 8, 8};
    tooLargeAlone("one million HTML errors are too large", en, 0, u"1000000"_s);
    tooLargeAlone("1e400 is too large, not a word", en, 0, u"1e400"_s);
    tooLargeAlone("-1e400 PageRank is too large", en, 4, u"-1e400"_s);
    tooLargeAlone("the largest double is too large", en, 2, u"1.7976931348623157e308"_s);

    single("German 2,7 floors to 2", de, 0, u"2,7"_s, 8);
    single("German -2,7 floors to -3", de, 0, u"-2,7"_s, -12);
    single("German PageRank 9,9 floors to 9", de, 4, u"9,9"_s, 3);
    single("German 1.000 is one thousand", de, 0, u"1.000"_s, 4000);
    skipped("German 2.7 is a misplaced group separator, a word", de, 0, u"2.7"_s);
    skipped("German inf is a word", de, 0, u"inf"_s);
    tooLargeAlone("German 1,5e400 is too large", de, 0, u"1,5e400"_s);
}

void TestScoringScore::scoresTheFiveFieldsInOrder()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, texts);
    QFETCH(int, start);
    QFETCH(QString, outcomes);
    QFETCH(QList<int>, running);

    const Scoring::ScoreResult result =
        Scoring::computeScore(toArray(texts), QLocale(locale), static_cast<qint16>(start));

    QString gotOutcomes;
    QList<int> gotRunning;
    for (const Scoring::FieldResult &field : result.fields) {
        gotOutcomes += outcomeLetter(field.outcome);
        gotRunning.append(field.score);
    }
    QCOMPARE(gotOutcomes, outcomes);
    QCOMPARE(gotRunning, running);
    QCOMPARE(result.tooLarge, outcomes.endsWith(u'T'));
    if (!result.tooLarge)
        QCOMPARE(int(result.score), running.last());
}

void TestScoringScore::describesWhereTheScoreCameFrom_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("description");

    QTest::newRow("worked counts of 59")
        << QStringList{u"3"_s, u"12"_s, u"0"_s, u"5"_s, u"4"_s}
        << u"HTML errors: 3 × 4 = 12\n"
           u"HTML warnings: 12 × 2 = 24\n"
           u"CSS errors: 0 × 2 = 0\n"
           u"CSS warnings: 5 × 1 = 5\n"
           u"PageRank: (10 − 4) × 3 = 18"_s;
    QTest::newRow("floored, negative and skipped fields")
        << QStringList{u"2.7"_s, u"-2.7"_s, u""_s, u"lots"_s, u"-2.7"_s}
        << u"HTML errors: 2 × 4 = 8\n"
           u"HTML warnings: -3 × 2 = -6\n"
           u"CSS errors: not a number, not counted\n"
           u"CSS warnings: not a number, not counted\n"
           u"PageRank: (10 − -3) × 3 = 39"_s;
    QTest::newRow("a PageRank above 10 subtracts")
        << QStringList{u""_s, u""_s, u""_s, u""_s, u"11"_s}
        << u"HTML errors: not a number, not counted\n"
           u"HTML warnings: not a number, not counted\n"
           u"CSS errors: not a number, not counted\n"
           u"CSS warnings: not a number, not counted\n"
           u"PageRank: (10 − 11) × 3 = -3"_s;
    QTest::newRow("too large ends the description")
        << QStringList{u"8185"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}
        << u"HTML errors: 8185 × 4 = 32740\n"
           u"HTML warnings: 0 × 2 = 0\n"
           u"CSS errors: 0 × 2 = 0\n"
           u"CSS warnings: 0 × 1 = 0\n"
           u"PageRank: too large to count"_s;
    QTest::newRow("too large at the first field")
        << QStringList{u"1e400"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << u"HTML errors: too large to count"_s;
    QTest::newRow("negative zero written as 0")
        << QStringList{u"-0.5"_s, u"-0"_s, u""_s, u""_s, u""_s}
        << u"HTML errors: -1 × 4 = -4\n"
           u"HTML warnings: 0 × 2 = 0\n"
           u"CSS errors: not a number, not counted\n"
           u"CSS warnings: not a number, not counted\n"
           u"PageRank: not a number, not counted"_s;
}

void TestScoringScore::describesWhereTheScoreCameFrom()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, description);

    const Scoring::ScoreResult result = Scoring::computeScore(toArray(texts), QLocale(u"en_US"_s));
    QCOMPARE(Scoring::describeTerms(result), description);
}

QTEST_GUILESS_MAIN(TestScoringScore)
#include "tst_scoring_score.moc"
