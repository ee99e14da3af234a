#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// The installed program answers --help, --version and mistakes on the
// terminal, without opening a window and without needing a display.
class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
};

void CommandLineTest::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    const QString usage = QStringLiteral("Usage: sorvane [options]\n");
    const QString version = QStringLiteral("sorvane " SORVANE_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    QTest::newRow("a Qt option before --version") << QStringList{"-platform", "offscreen", "--version"} << 0
                                                  << version << QString();
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2 << QString()
                                       << QStringLiteral("sorvane: Unknown option 'bogus'.");
    QTest::newRow("an argument the program takes none of") << QStringList{"example.com"} << 2 << QString()
                                                          << QStringLiteral("sorvane: unexpected argument 'example.com'");
}

void CommandLineTest::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SORVANE_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);

    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    if (output.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.startsWith(output), qPrintable(out));
    if (error.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(err.startsWith(error), qPrintable(err));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
