#include "addresses.h"
#include "browseropener.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Its own process: Qt keeps the first opener it finds for the rest of the run,
// so the search must never have succeeded before these calls.
class TestLinksNoOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openingReportsFailure_data();
    void openingReportsFailure();

private:
    QTemporaryDir m_emptyDir;
};

void TestLinksNoOpener::initTestCase()
{
    QVERIFY(m_emptyDir.isValid());
    QVERIFY(qputenv("PATH", QFile::encodeName(m_emptyDir.path())));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
}

void TestLinksNoOpener::openingReportsFailure_data()
{
    QTest::addColumn<QString>("address");

    const QString strDomain = Links::encodeQueryValue(QStringLiteral("http://www.example.com/"));
    QTest::newRow("markup validation") << Links::htmlValidationAddress(strDomain);
    QTest::newRow("home page") << Links::homeAddress();
}

void TestLinksNoOpener::openingReportsFailure()
{
    QFETCH(QString, address);

    QVERIFY(!Links::openInBrowser(address));
}

QTEST_MAIN(TestLinksNoOpener)

#include "tst_links_no_opener.moc"
