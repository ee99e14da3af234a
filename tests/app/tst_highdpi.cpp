#include "fakeplatform.h"
#include "app/frmsorvane.h"

#include <QApplication>
#include <QImage>
#include <QTest>

// At 200 % (the scale CMake runs it at: SCALES 2) the window draws the
// pictures made at twice the size, so the outline stays a crisp 10-pixel
// black stroke instead of a blurred one.
class HighDpiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsTheOutlineSharpAtTwiceTheSize();
};

void HighDpiTest::drawsTheOutlineSharpAtTwiceTheSize()
{
    FakePlatform platform;
    frmSorvane window(platform.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatioF(), 2.0);

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(894, 1096));
    const auto rgb = [&](int x, int y) { return shot.pixel(x, y) & RGB_MASK; };
    // Rows of the straight sides, across the seams of the three panel pictures.
    for (int y : {400, 405, 700, 990, 1010}) {
        QCOMPARE(rgb(19, y), QRgb(0xE0E0E0));
        for (int x = 20; x <= 29; ++x)
            QCOMPARE(rgb(x, y), QRgb(0x000000));
        QCOMPARE(rgb(30, y), QRgb(0xE0E0E0));
    }
}

QTEST_MAIN(HighDpiTest)
#include "tst_highdpi.moc"
