// SPDX-License-Identifier: MIT
#include "checkers/answers.h"
#include "standinchecker.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace BatchTesting;
using Checkers::Service;

// The real program with its output going where it cannot be written: a
// pipe whose reader has gone, a full device, a temporary folder that is not
// there. Against stand-in checkers on loopback.
class BatchOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void failedWriteIsSaidWithExitStatusOne_data();
    void failedWriteIsSaidWithExitStatusOne();
    void closedPipeEndsTheRunAtOnceQuietly();
    void junitReportWithoutATemporaryFileFailsBeforeAsking();
};

namespace {

QString writeList(const QTemporaryDir &dir, int addresses)
{
    const QString path = dir.filePath(u"urls.txt"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < addresses; ++i)
        file.write("http://site" + QByteArray::number(i) + ".example/\n");
    return path;
}

// Every address answered after delay, so that a run takes its time.
Replies slowReplies(int addresses, std::chrono::milliseconds delay)
{
    Replies replies;
    for (int i = 0; i < addresses; ++i) {
        const QString address = u"http://site%1.example/"_s.arg(i);
        replies.markup[address] = counts(Service::Markup, 1, 0, delay);
        replies.style[address] = counts(Service::Style, 0, 0, delay);
    }
    return replies;
}

} // namespace

void BatchOutputTest::failedWriteIsSaidWithExitStatusOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asks");

    QTest::newRow("--help") << QStringList{u"--help"_s} << false;
    QTest::newRow("--version") << QStringList{u"--version"_s} << false;
    QTest::newRow("one --check") << QStringList{u"--check"_s, u"http://site0.example/"_s} << true;
    QTest::newRow("one --check --json") << QStringList{u"--check"_s, u"http://site0.example/"_s, u"--json"_s} << true;
    QTest::newRow("a list, text") << QStringList{u"--input"_s, u"LIST"_s} << true;
    QTest::newRow("a list, --json") << QStringList{u"--input"_s, u"LIST"_s, u"--json"_s} << true;
    QTest::newRow("a list, --junit") << QStringList{u"--input"_s, u"LIST"_s, u"--junit"_s} << true;
}

// Standard output on a full device: the program says that it could not
// write it and why, and ends with exit status 1, never 0.
void BatchOutputTest::failedWriteIsSaidWithExitStatusOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, asks);
    if (!QFile::exists(u"/dev/full"_s))
        QSKIP("this system has no /dev/full");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    arguments.replaceInStrings(u"LIST"_s, writeList(dir, 3));
    Checker checker({});
    if (asks)
        arguments += checker.options() + QStringList{u"--quiet"_s};

    QProcess program;
    program.setProcessEnvironment(environment());
    program.setStandardOutputFile(u"/dev/full"_s);
    program.start(QStringLiteral(SORVANE_PROGRAM), arguments);
    QVERIFY2(program.waitForStarted(20'000), qPrintable(program.errorString()));
    QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 60'000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 1, qPrintable(u"exit status %1: %2"_s.arg(program.exitCode()).arg(err)));
    QVERIFY2(err.contains(u"standard output could not be written (No space left on device)"_s), qPrintable(err));
}

// A reader that stops after the first line, as `| head -n 1` does: the run
// ends at its next write, with no message, killed by SIGPIPE as other tools
// are (141 in the shell), and leaves the rest of the list unasked.
void BatchOutputTest::closedPipeEndsTheRunAtOnceQuietly()
{
#ifdef Q_OS_WIN
    QSKIP("no SIGPIPE and no head(1) on Windows");
#endif
    constexpr int addresses = 40;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = writeList(dir, addresses);
    Checker checker(slowReplies(addresses, 50ms));

    QProcess shell;
    shell.setProcessEnvironment(environment());
    const QStringList arguments =
        QStringList{QStringLiteral(SORVANE_PROGRAM), u"--input"_s, list, u"--json"_s, u"--quiet"_s}
        + checker.options();
    shell.start(u"/bin/bash"_s, QStringList{u"-c"_s, u"\"$@\" | head -n 1; echo \"status ${PIPESTATUS[0]}\" >&2"_s,
                                            u"bash"_s}
                                    + arguments);
    QVERIFY2(shell.waitForStarted(20'000), qPrintable(shell.errorString()));
    QVERIFY(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 60'000));

    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    QCOMPARE(jsonLines(out).size(), 1);
    QCOMPARE(err, u"status 141\n"_s);
    QVERIFY2(checker.requestCount() < addresses, qPrintable(u"%1 requests"_s.arg(checker.requestCount())));
}

// A JUnit report keeps its cases in a temporary file until the end: when
// none can be made, the run fails at once, asks nothing and prints no
// report, rather than one that claims cases it does not hold.
void BatchOutputTest::junitReportWithoutATemporaryFileFailsBeforeAsking()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = writeList(dir, 3);
    Checker checker({});

    QProcess program;
    QProcessEnvironment environment = BatchTesting::environment();
    environment.insert(u"TMPDIR"_s, dir.filePath(u"missing"_s));
    environment.insert(u"TMP"_s, dir.filePath(u"missing"_s));
    environment.insert(u"TEMP"_s, dir.filePath(u"missing"_s));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SORVANE_PROGRAM),
                  QStringList{u"--input"_s, list, u"--junit"_s, u"--quiet"_s} + checker.options());
    QVERIFY2(program.waitForStarted(20'000), qPrintable(program.errorString()));
    QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 60'000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 1, qPrintable(u"exit status %1: %2"_s.arg(program.exitCode()).arg(err)));
    QVERIFY2(err.contains(u"the JUnit report needs a temporary file"_s), qPrintable(err));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(checker.requestCount(), 0);
}

QTEST_GUILESS_MAIN(BatchOutputTest)

#include "tst_batchoutput.moc"
