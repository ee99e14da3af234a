#include "checkerclient.h"
#include "networkmodule.h"
#include "standinserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using Checkers::Failure;
using Checkers::Service;

// How the client finds and loads its network module, and what it does when
// there is none to load. The build tree is laid out as an install is, so the
// module is found from this test's own folder as from the installed
// program's. The slots run in order: the module is loaded only in the last
// one, and stays loaded.
class TestCheckersNetworkModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void looksOnlyInTheInstalledPlaceFromTheExecutable();
    void missingModuleFailsLaterAsUnreachable();
    void fileThatIsNoModuleFailsLikewise();
    void moduleFromTheExecutablesFolderIsUsed();

private:
    QTemporaryDir m_dir;
};

namespace {

const QString typedAddress = u"http://www.example.com/"_s;

struct Finished {
    quint64 id = 0;
    Checkers::Result result;
};

// Checks once with the current module file and waits for the one delivery,
// which must come from the event loop, not from inside check().
void checkOnce(Checkers::Client &client, quint64 *id, QList<Finished> *deliveries)
{
    QObject context;
    QObject::connect(&client, &Checkers::Client::finished, &context,
                     [deliveries](Service, quint64 requestId, const QString &, const Checkers::Result &result) {
                         deliveries->append({requestId, result});
                     });
    *id = client.check(Service::Markup, typedAddress);
    QVERIFY(deliveries->isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!deliveries->isEmpty(), 60'000);
    QCoreApplication::processEvents();
}

} // namespace

void TestCheckersNetworkModule::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestCheckersNetworkModule::cleanup()
{
    Checkers::NetworkModule::setFile({});
}

void TestCheckersNetworkModule::looksOnlyInTheInstalledPlaceFromTheExecutable()
{
    const QString file = Checkers::NetworkModule::file();
    const QString expected = QDir::cleanPath(QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath()
                                             + u'/' + QStringLiteral(SORVANE_NETWORK_MODULE_FROM_BINDIR));
    QCOMPARE(file, expected);
    QVERIFY2(!QDir::isRelativePath(file), qPrintable(file));
    QCOMPARE(QFileInfo(file).canonicalFilePath(), QFileInfo(QStringLiteral(SORVANE_BUILT_MODULE)).canonicalFilePath());
}

void TestCheckersNetworkModule::missingModuleFailsLaterAsUnreachable()
{
    const QString missing = m_dir.filePath(u"no-such-module.so"_s);
    Checkers::NetworkModule::setFile(missing);
    Checkers::Client client;
    client.setBase(Service::Markup, QUrl(u"http://127.0.0.1:9/nu/"_s));
    quint64 id = 0;
    QList<Finished> deliveries;
    checkOnce(client, &id, &deliveries);
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.first().id, id);
    QCOMPARE(deliveries.first().result.failure, Failure::Unreachable);
    QVERIFY2(deliveries.first().result.reason.contains(u"network part of Sorvane could not be loaded"_s),
             qPrintable(deliveries.first().result.reason));
    QVERIFY2(deliveries.first().result.reason.contains(missing), qPrintable(deliveries.first().result.reason));
    QVERIFY(!client.hasNetworkAccess());
    QVERIFY(!client.isPending(Service::Markup));

    // A request replaced before its failure is delivered is never delivered.
    QSignalSpy spy(&client, &Checkers::Client::finished);
    client.check(Service::Markup, typedAddress);
    const quint64 second = client.check(Service::Markup, typedAddress);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 60'000);
    QCoreApplication::processEvents();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(1).toULongLong(), second);
}

void TestCheckersNetworkModule::fileThatIsNoModuleFailsLikewise()
{
    const QString junk = m_dir.filePath(u"junk.so"_s);
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a shared object\n");
    file.close();
    Checkers::NetworkModule::setFile(junk);
    Checkers::Client client;
    client.setBase(Service::Markup, QUrl(u"http://127.0.0.1:9/nu/"_s));
    quint64 id = 0;
    QList<Finished> deliveries;
    checkOnce(client, &id, &deliveries);
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.first().result.failure, Failure::Unreachable);
    QVERIFY2(deliveries.first().result.reason.contains(u"could not be loaded"_s),
             qPrintable(deliveries.first().result.reason));
    QVERIFY(!client.hasNetworkAccess());
}

void TestCheckersNetworkModule::moduleFromTheExecutablesFolderIsUsed()
{
    StandInServer server([](const StandInServer::Request &) {
        return StandInServer::Reply{200, Checkers::sampleAnswer(Service::Markup, {4, 2}),
                                    StandInServer::Mode::Complete};
    });
    QVERIFY(server.isListening());
    Checkers::Client client;
    client.setBase(Service::Markup, QUrl::fromEncoded(server.origin() + "/nu/"));
    quint64 id = 0;
    QList<Finished> deliveries;
    checkOnce(client, &id, &deliveries);
    QCOMPARE(deliveries.size(), 1);
    QVERIFY2(deliveries.first().result.ok(), qPrintable(deliveries.first().result.reason));
    QVERIFY(client.hasNetworkAccess());
    QCOMPARE(deliveries.first().result.counts, (Checkers::Counts{4, 2}));
    QCOMPARE(server.requests.size(), 1);
}

QTEST_GUILESS_MAIN(TestCheckersNetworkModule)
#include "tst_checkers_networkmodule.moc"
