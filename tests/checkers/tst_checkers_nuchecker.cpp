#include "checkers/checkerclient.h"
#include "standinserver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Checkers::Counts;
using Checkers::Failure;
using Checkers::Service;

// The real Nu Html Checker (the vnu-jar package of npm) run locally as its web
// service, asked by the client about pages served on loopback; the counts
// expected are those of the checker's own command line on the same files.
// Exits with 77 (skipped) when the package cannot be fetched.
class TestCheckersNuChecker : public QObject
{
    Q_OBJECT

public:
    QString skipped;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceCountsMatchTheCommandLine_data();
    void serviceCountsMatchTheCommandLine();
    void pageItCannotFetchIsThePagesSide_data();
    void pageItCannotFetchIsThePagesSide();

private:
    QString fetchJar();
    Counts commandLineCounts(const QString &file);
    Checkers::Result ask(const QString &typed);

    QString m_jar;
    QString m_java;
    QTemporaryDir m_pages;
    QProcess *m_service = nullptr;
    StandInServer *m_site = nullptr;
    quint16 m_servicePort = 0;
};

namespace {

constexpr auto generous = 120'000; // ms, only against hangs

const QByteArray cleanPage = R"(<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Clean</title></head>
<body><h1>Clean</h1><p>Nothing to find here.</p></body>
</html>
)";

const QByteArray faultyPage = R"(<!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>Faulty</title></head>
<body><p><div>x</p><img src="a.png"><section><p>No heading</p></section>
<center>old</center><font>x</font>
</body></html>
)";

bool runs(QProcess &process, int msecs)
{
    if (!process.waitForStarted(msecs))
        return false;
    if (!process.waitForFinished(msecs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

QString TestCheckersNuChecker::fetchJar()
{
    const QDir cache(QStringLiteral(VNU_CACHE_DIR));
    const QString jar = cache.filePath(u"package/build/dist/vnu.jar"_s);
    if (QFileInfo::exists(jar))
        return jar;
    QDir().mkpath(cache.path());

    const QString npm = QStandardPaths::findExecutable(u"npm"_s);
    if (npm.isEmpty()) {
        skipped = u"npm is not installed (tools/dev.sh test installs it)"_s;
        return {};
    }
    QProcess pack;
    pack.setWorkingDirectory(cache.path());
    pack.setProcessChannelMode(QProcess::MergedChannels);
    pack.start(npm, {u"pack"_s, u"vnu-jar"_s, u"--fetch-retries=1"_s, u"--fetch-timeout=60000"_s,
                     u"--no-update-notifier"_s});
    if (!runs(pack, 240'000)) {
        skipped = u"npm pack vnu-jar could not fetch the Nu Html Checker: "_s
            + QString::fromLocal8Bit(pack.readAll()).trimmed().right(300);
        return {};
    }
    const QStringList tarballs = cache.entryList({u"vnu-jar-*.tgz"_s}, QDir::Files, QDir::Time);
    if (tarballs.isEmpty()) {
        skipped = u"npm pack vnu-jar left no package behind"_s;
        return {};
    }
    QProcess untar;
    untar.setWorkingDirectory(cache.path());
    untar.start(u"tar"_s, {u"-xzf"_s, tarballs.first(), u"package/build/dist/vnu.jar"_s});
    if (!runs(untar, 60'000) || !QFileInfo::exists(jar))
        return {};
    return jar;
}

void TestCheckersNuChecker::initTestCase()
{
    m_java = QStandardPaths::findExecutable(u"java"_s);
    QVERIFY2(!m_java.isEmpty(), "java is not installed (tools/dev.sh test installs default-jre-headless)");
    m_jar = fetchJar();
    if (!skipped.isEmpty())
        QSKIP(qPrintable(skipped));
    QVERIFY2(!m_jar.isEmpty(), "the vnu-jar package was fetched but vnu.jar could not be unpacked");

    QVERIFY(m_pages.isValid());
    const auto write = [this](const QString &name, const QByteArray &content) {
        QFile file(m_pages.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    QVERIFY(write(u"clean.html"_s, cleanPage));
    QVERIFY(write(u"faulty.html"_s, faultyPage));

    m_site = new StandInServer(
        [this](const StandInServer::Request &request) -> StandInServer::Reply {
            QFile file(m_pages.filePath(QString::fromLatin1(request.target.mid(1))));
            if (request.target.contains("..") || !file.open(QIODevice::ReadOnly))
                return {404, "not here", StandInServer::Mode::Complete, {"Content-Type: text/plain"}};
            return {200, file.readAll(), StandInServer::Mode::Complete, {"Content-Type: text/html; charset=utf-8"}};
        },
        this);
    QVERIFY(m_site->isListening());

    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_servicePort = probe.serverPort();
    }
    m_service = new QProcess(this);
    m_service->setProcessChannelMode(QProcess::MergedChannels);
    m_service->start(m_java, {u"-Dnu.validator.servlet.bind-address=127.0.0.1"_s,
                              u"-Dnu.validator.servlet.allow-forbidden-hosts=true"_s,
                              u"-Dnu.validator.servlet.allowed-address-type=all"_s, u"-cp"_s, m_jar,
                              u"nu.validator.servlet.Main"_s, QString::number(m_servicePort)});
    QVERIFY2(m_service->waitForStarted(30'000), qPrintable(m_service->errorString()));

    // The service takes a while to start; wait for its port.
    QDeadlineTimer deadline(generous);
    bool listening = false;
    while (!listening && !deadline.hasExpired() && m_service->state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_servicePort);
        listening = socket.waitForConnected(1000);
        if (!listening)
            QTest::qWait(250);
    }
    QVERIFY2(listening, qPrintable(u"the Nu Html Checker did not start: "_s
                                   + QString::fromLocal8Bit(m_service->readAll()).right(1000)));
}

void TestCheckersNuChecker::cleanupTestCase()
{
    if (m_service && m_service->state() != QProcess::NotRunning) {
        m_service->kill();
        m_service->waitForFinished(30'000);
    }
}

Counts TestCheckersNuChecker::commandLineCounts(const QString &file)
{
    QProcess cli;
    cli.start(m_java, {u"-jar"_s, m_jar, u"--format"_s, u"json"_s, file});
    if (!cli.waitForFinished(generous))
        return {-1, -1};
    // The command line writes its report to standard error.
    const Checkers::Result result = Checkers::parseMarkupAnswer(cli.readAllStandardError());
    return result.ok() ? result.counts : Counts{-1, -1};
}

Checkers::Result TestCheckersNuChecker::ask(const QString &typed)
{
    Checkers::Client client;
    client.setBase(Service::Markup, QUrl(u"http://127.0.0.1:%1/"_s.arg(m_servicePort)));
    client.setTimeout(60s);
    QList<Checkers::Result> results;
    connect(&client, &Checkers::Client::finished, this,
            [&results](Service, quint64, const QString &, const Checkers::Result &result) { results.append(result); });
    client.check(Service::Markup, typed);
    QDeadlineTimer deadline(generous);
    while (results.isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    return results.value(0, Checkers::Result::failed(Failure::Unreachable, u"no result in time"_s));
}

void TestCheckersNuChecker::serviceCountsMatchTheCommandLine_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("hasFaults");

    QTest::newRow("clean page") << u"clean.html"_s << false;
    QTest::newRow("page with errors and warnings") << u"faulty.html"_s << true;
}

void TestCheckersNuChecker::serviceCountsMatchTheCommandLine()
{
    QFETCH(QString, page);
    QFETCH(bool, hasFaults);

    const Counts expected = commandLineCounts(m_pages.filePath(page));
    QVERIFY2(expected.errors >= 0, "the checker's command line gave no readable report");
    QCOMPARE(expected.errors > 0 && expected.warnings > 0, hasFaults);

    const QString typed = QString::fromLatin1(m_site->origin()) + u'/' + page;
    const Checkers::Result result = ask(typed);
    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(result.counts, expected);
    QVERIFY(!m_site->requests.isEmpty());
    QCOMPARE(m_site->requests.last().target, u'/' + page.toLatin1());
}

void TestCheckersNuChecker::pageItCannotFetchIsThePagesSide_data()
{
    QTest::addColumn<QString>("page"); // %1: the site's origin, %2: a closed port
    QTest::addColumn<QString>("reasonNames");
    QTest::addColumn<int>("pageStatus"); // 0: none
    QTest::addColumn<QString>("note");

    const QString please = u"; please type the counts that its page shows."_s;
    QTest::newRow("a missing page") << u"%1/missing.html"_s << u"the checker could not fetch the page: HTTP 404"_s
                                    << 404 << u"The checker could not read the page: HTTP 404"_s + please;
    QTest::newRow("a port that refuses") << u"http://127.0.0.1:%2/"_s << u"the checker could not fetch the page: "_s
                                         << 0 << u"The checker could not read the page"_s + please;
}

// What the real checker answers for a page it cannot fetch is read as the
// page's side, never the checker's own failure.
void TestCheckersNuChecker::pageItCannotFetchIsThePagesSide()
{
    QFETCH(QString, page);
    QFETCH(QString, reasonNames);
    QFETCH(int, pageStatus);
    QFETCH(QString, note);

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const Checkers::Result result =
        ask(page.arg(QString::fromLatin1(m_site->origin()), QString::number(closedPort)));
    QCOMPARE(result.failure, Failure::PageNotFetched);
    QVERIFY(Checkers::isPageSide(result.failure));
    QVERIFY2(result.reason.startsWith(reasonNames), qPrintable(result.reason));
    QCOMPARE(result.detail.pageStatus.value_or(0), pageStatus);
    QCOMPARE(Checkers::noteFor(result), note);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestCheckersNuChecker test;
    const int failures = QTest::qExec(&test, argc, argv);
    return failures == 0 && !test.skipped.isEmpty() ? 77 : failures;
}

#include "tst_checkers_nuchecker.moc"
