#include "cursorfile.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>

class TestCursorFile : public QObject
{
    Q_OBJECT

private slots:
    void hotSpotOfTheHandCursor();
    void hotSpotOfOtherData_data();
    void hotSpotOfOtherData();
    void handCursorFromResource();
    void handImageLooksLikeTheGlove();
    void handImageMatchesWhatTheImagePluginReads();
    void unreadableFilesGiveThePointingHand_data();
    void unreadableFilesGiveThePointingHand();
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString assetPath(const QString &name)
{
    return QDir(QStringLiteral(SORVANE_ASSETS_DIR)).filePath(name);
}

} // namespace

void TestCursorFile::hotSpotOfTheHandCursor()
{
    QCOMPARE(Forms::cursorFileHotSpot(readFile(QStringLiteral(":/assets/hand.cur"))), QPoint(12, 1));
}

void TestCursorFile::hotSpotOfOtherData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QPoint>("hotSpot");
    const QByteArray cursor = readFile(QStringLiteral(":/assets/hand.cur"));
    QByteArray moved = cursor;
    moved[10] = 3;
    moved[11] = 1;
    moved[12] = 30;
    QTest::newRow("another hot spot") << moved << QPoint(259, 30);
    QTest::newRow("empty") << QByteArray() << QPoint(-1, -1);
    QTest::newRow("cut inside the first entry") << cursor.left(20) << QPoint(-1, -1);
    QTest::newRow("an icon file") << readFile(assetPath(QStringLiteral("sorvane.ico"))) << QPoint(-1, -1);
    QTest::newRow("a PNG") << readFile(QStringLiteral(":/assets/logo.png")) << QPoint(-1, -1);
    QByteArray noImages = cursor;
    noImages[4] = 0;
    QTest::newRow("no images") << noImages << QPoint(-1, -1);
}

void TestCursorFile::hotSpotOfOtherData()
{
    QFETCH(QByteArray, data);
    QFETCH(QPoint, hotSpot);
    QCOMPARE(Forms::cursorFileHotSpot(data), hotSpot);
}

void TestCursorFile::handCursorFromResource()
{
    const QCursor cursor = Forms::cursorFromFile(QStringLiteral(":/assets/hand.cur"));
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(12, 1));
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(qAlpha(image.pixel(i, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(0, i)), 0);
        QCOMPARE(qAlpha(image.pixel(31, i)), 0);
    }
    QCOMPARE(image.pixel(12, 1), qRgb(0, 0, 0));
}

void TestCursorFile::handImageLooksLikeTheGlove()
{
    const QImage image = Forms::cursorFileImage(readFile(QStringLiteral(":/assets/hand.cur")))
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    // The index finger rises from the hot spot: white inside a black outline.
    QCOMPARE(qAlpha(image.pixel(12, 0)), 0);
    for (int y = 3; y < 8; ++y)
        QCOMPARE(image.pixel(11, y), qRgb(255, 255, 255));
    // The cuff in rows 24 to 29: bright blue at its left, dark blue after.
    for (int y = 24; y < 30; ++y) {
        int firstBlue = -1, firstNavy = -1;
        for (int x = 0; x < 32; ++x) {
            if (image.pixel(x, y) == qRgb(0, 0, 255) && firstBlue < 0)
                firstBlue = x;
            if (image.pixel(x, y) == qRgb(0, 0, 128) && firstNavy < 0)
                firstNavy = x;
        }
        QVERIFY2(firstBlue >= 0 && firstNavy > firstBlue, qPrintable(QStringLiteral("row %1").arg(y)));
    }
    bool shaded = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            shaded = shaded || image.pixel(x, y) == qRgb(192, 192, 192);
    QVERIFY(shaded);
}

void TestCursorFile::handImageMatchesWhatTheImagePluginReads()
{
    QFile file(QStringLiteral(":/assets/hand.cur"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const QImage decoded = Forms::cursorFileImage(data).convertToFormat(QImage::Format_ARGB32);
    const QImage plugin = QImage::fromData(data, "ICO").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(decoded.size(), QSize(32, 32));
    QCOMPARE(decoded, plugin);
}

void TestCursorFile::unreadableFilesGiveThePointingHand_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << QStringLiteral(":/assets/no-such-cursor.cur");
    QTest::newRow("not a cursor") << QStringLiteral(":/assets/logo.png");
    QTest::newRow("an icon, not a cursor") << assetPath(QStringLiteral("sorvane.ico"));
}

void TestCursorFile::unreadableFilesGiveThePointingHand()
{
    QFETCH(QString, path);
    QCOMPARE(Forms::cursorFromFile(path).shape(), Qt::PointingHandCursor);
}

QTEST_MAIN(TestCursorFile)
#include "tst_cursorfile.moc"
