// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

// Reads the committed icon and cursor files field by field, as Windows does:
// the directory, each image's entry and its BITMAPINFOHEADER, the palette,
// the colour bitmap and the AND mask.
class TestWinImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconDirectory();
    void iconImages_data();
    void iconImages();
    void iconIsTransparentAroundTheWindow_data();
    void iconIsTransparentAroundTheWindow();
    void colourIconShowsWhiteCyanBlackAndGrey();
    void desktopIconsMatchTheIconFile_data();
    void desktopIconsMatchTheIconFile();
    void cursorDirectory();

private:
    // Both files are loaded once by initTestCase(), and the tests only read them, indexing
    // straight into the bytes.
    QByteArray m_icon;
    QByteArray m_cursor;
};

namespace {

// An unreadable file comes back as an empty array, which the size checks in initTestCase() then
// turn into a failure.
QByteArray readAsset(const QString &name)
{
    QFile file(QDir(QStringLiteral(SORVANE_ASSETS_DIR)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Little-endian, so the bytes 28 00 give 40. The casts to quint8 keep a byte of 0x80 or more from
// being sign-extended where char is signed. The range is not checked here: the caller must know
// that at + 1 lies inside the data.
quint32 u16(const QByteArray &data, qsizetype at)
{
    return static_cast<quint8>(data[at]) | static_cast<quint32>(static_cast<quint8>(data[at + 1])) << 8;
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return u16(data, at) | u16(data, at + 2) << 16;
}

// One 16-byte directory entry. The meaning of field1 and field2 depends on the file type: colour
// planes and bits per pixel in an icon, the hot spot's x and y in a cursor.
struct Entry
{
    int width, height, colourCount, field1, field2;
    quint32 size, offset;
};

Entry entry(const QByteArray &file, int index)
{
    // The 6-byte file header comes first, so entry 2 starts at 6 + 32 = 38. The values below must
    // stay in the order of Entry's members; the reserved byte at + 3 is skipped.
    const qsizetype at = 6 + 16 * index;
    return {static_cast<quint8>(file[at]), static_cast<quint8>(file[at + 1]), static_cast<quint8>(file[at + 2]),
            static_cast<int>(u16(file, at + 4)), static_cast<int>(u16(file, at + 6)), u32(file, at + 8),
            u32(file, at + 12)};
}

// Bitmap rows are padded to whole 32-bit words: 16 pixels of 1 bit take 4 bytes rather than 2, and
// 32 pixels of 4 bits take 16.
int rowBytes(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Whether the AND mask marks pixel (x, y), counted from the top, transparent.
bool masked(const QByteArray &file, const Entry &e, int bits, int x, int y)
{
    const int palette = 1 << bits;
    // The mask comes after the header, a full palette of 4-byte entries and the colour rows. For
    // 32 x 32 with 4 bits that is 40 + 64 + 16 * 32 = 616 bytes past the image's offset.
    const qsizetype mask = e.offset + 40 + 4 * palette + rowBytes(e.width, bits) * e.height;
    // Rows are stored from the bottom up, so y = 0 is the last one.
    const qsizetype line = mask + rowBytes(e.width, 1) * (e.height - 1 - y);
    // The leftmost pixel is the highest bit of its byte: x = 10 tests 0x20 in the second byte.
    return static_cast<quint8>(file[line + x / 8]) & (0x80 >> (x % 8));
}

} // namespace

// Qt Test runs this first and skips the tests if it fails, so they can read the directory entries
// without checking the size again.
void TestWinImages::initTestCase()
{
    m_icon = readAsset(QStringLiteral("sorvane.ico"));
    m_cursor = readAsset(QStringLiteral("hand.cur"));
    QVERIFY(m_icon.size() > 6 + 3 * 16);
    QVERIFY(m_cursor.size() > 6 + 16);
}

void TestWinImages::iconDirectory()
{
    QCOMPARE(u16(m_icon, 0), 0u);
    QCOMPARE(u16(m_icon, 2), 1u);
    QCOMPARE(u16(m_icon, 4), 3u);
    // The images follow the directory one after the other and end the file.
    quint32 next = 6 + 3 * 16;
    for (int i = 0; i < 3; ++i) {
        const Entry e = entry(m_icon, i);
        // With the sizes iconImages() expects (304, 744 and 296 bytes), the offsets are 54, 358
        // and 1102, and the file ends at 1398.
        QCOMPARE(e.offset, next);
        next += e.size;
    }
    QCOMPARE(static_cast<qsizetype>(next), m_icon.size());
}

// The index is the image's position in the file, so these rows must follow the order in which the
// icon is written.
void TestWinImages::iconImages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("bits");
    QTest::newRow("32 x 32, black and white") << 0 << 32 << 2 << 1;
    QTest::newRow("32 x 32, 16 colours") << 1 << 32 << 16 << 4;
    QTest::newRow("16 x 16, 16 colours") << 2 << 16 << 16 << 4;
}

void TestWinImages::iconImages()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(int, colours);
    QFETCH(int, bits);
    const Entry e = entry(m_icon, index);
    QCOMPARE(e.width, size);
    QCOMPARE(e.height, size);
    QCOMPARE(e.colourCount, colours);
    QCOMPARE(e.field1, 1);
    QCOMPARE(e.field2, bits);
    const qsizetype h = e.offset;
    QCOMPARE(u32(m_icon, h), 40u);
    QCOMPARE(u32(m_icon, h + 4), static_cast<quint32>(size));
    // The header's height counts the colour bitmap and the mask together, hence twice the visible
    // height.
    QCOMPARE(u32(m_icon, h + 8), static_cast<quint32>(2 * size));
    QCOMPARE(u16(m_icon, h + 12), 1u);
    QCOMPARE(u16(m_icon, h + 14), static_cast<quint32>(bits));
    QCOMPARE(u32(m_icon, h + 16), 0u);
    QCOMPARE(u32(m_icon, h + 32), static_cast<quint32>(colours));
    // The mask has rows of its own with 1 bit per pixel, padded separately: 32 x 32 in 16 colours
    // gives 40 + 64 + (16 + 4) * 32 = 744.
    const int expected = 40 + 4 * colours + (rowBytes(size, bits) + rowBytes(size, 1)) * size;
    QCOMPARE(e.size, static_cast<quint32>(expected));
    if (bits == 1) {
        // Palette entries are blue, green, red and a reserved byte, which the & drops. Index 0
        // must be black and index 1 white.
        QCOMPARE(u32(m_icon, h + 40) & 0xffffff, 0x000000u);
        QCOMPARE(u32(m_icon, h + 44) & 0xffffff, 0xffffffu);
    }
}

void TestWinImages::iconIsTransparentAroundTheWindow_data()
{
    iconImages_data();
}

void TestWinImages::iconIsTransparentAroundTheWindow()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(int, bits);
    const Entry e = entry(m_icon, index);
    for (int corner : {0, size - 1}) {
        QVERIFY(masked(m_icon, e, bits, 0, corner));
        QVERIFY(masked(m_icon, e, bits, size - 1, corner));
    }
    QVERIFY(!masked(m_icon, e, bits, size / 2, size / 2));
}

void TestWinImages::colourIconShowsWhiteCyanBlackAndGrey()
{
    // Here Qt's own icon reader decodes the file, which checks it independently of the helpers
    // above.
    QImageReader reader(QDir(QStringLiteral(SORVANE_ASSETS_DIR)).filePath(QStringLiteral("sorvane.ico")));
    QCOMPARE(reader.imageCount(), 3);
    for (int index : {1, 2}) {
        QVERIFY(reader.jumpToImage(index));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        // Only opaque pixels are collected, so the colour stored under a transparent pixel does
        // not count. The comparison is exact: a missing colour fails as well as an extra one.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    colours.insert(image.pixel(x, y));
        const QSet<QRgb> expected{qRgb(255, 255, 255), qRgb(0, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128)};
        QCOMPARE(colours, expected);
        // The shadow falls at the lower right of the window.
        const int s = image.width();
        QCOMPARE(qAlpha(image.pixel(s - 1, s - 1)), 0);
        bool shadowBelowRight = false;
        for (int y = s / 2; y < s; ++y)
            for (int x = s / 2; x < s; ++x)
                shadowBelowRight = shadowBelowRight || image.pixel(x, y) == qRgb(128, 128, 128);
        QVERIFY(shadowBelowRight);
    }
}

void TestWinImages::desktopIconsMatchTheIconFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::newRow("32") << 1 << 32;
    QTest::newRow("16") << 2 << 16;
}

void TestWinImages::desktopIconsMatchTheIconFile()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QImageReader reader(QDir(QStringLiteral(SORVANE_ASSETS_DIR)).filePath(QStringLiteral("sorvane.ico")));
    QVERIFY(reader.jumpToImage(index));
    // Both pictures are brought to ARGB32, so the format a decoder happens to choose cannot make
    // them differ.
    const QImage fromIcon = reader.read().convertToFormat(QImage::Format_ARGB32);
    const QImage desktop = QImage(QDir(QStringLiteral(SORVANE_ASSETS_DIR))
                                      .filePath(QStringLiteral("icons/sorvane-%1.png").arg(size)))
                               .convertToFormat(QImage::Format_ARGB32);
    // A PNG that cannot be loaded has size 0 x 0 and already fails here.
    QCOMPARE(desktop.size(), QSize(size, size));
    QVERIFY(desktop == fromIcon);
    // These sizes are not in sorvane.ico, so only their dimensions and transparency can be
    // checked.
    for (int largeSize : {48, 64, 128}) {
        const QImage large = QImage(QDir(QStringLiteral(SORVANE_ASSETS_DIR))
                                        .filePath(QStringLiteral("icons/sorvane-%1.png").arg(largeSize)));
        QCOMPARE(large.size(), QSize(largeSize, largeSize));
        QVERIFY(large.hasAlphaChannel());
        QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
    }
}

void TestWinImages::cursorDirectory()
{
    QCOMPARE(u16(m_cursor, 0), 0u);
    QCOMPARE(u16(m_cursor, 2), 2u);
    QCOMPARE(u16(m_cursor, 4), 1u);
    const Entry e = entry(m_cursor, 0);
    QCOMPARE(e.width, 32);
    QCOMPARE(e.height, 32);
    QCOMPARE(e.colourCount, 16);
    // The hot spot is (12, 1), a pixel of the fingertip's outline; the last check below makes sure
    // that it is opaque.
    QCOMPARE(e.field1, 12);
    QCOMPARE(e.field2, 1);
    QCOMPARE(e.offset, 22u);
    QCOMPARE(static_cast<qsizetype>(e.offset + e.size), m_cursor.size());
    QCOMPARE(u32(m_cursor, 22), 40u);
    QCOMPARE(u32(m_cursor, 26), 32u);
    QCOMPARE(u32(m_cursor, 30), 64u);
    QCOMPARE(u16(m_cursor, 36), 4u);
    QCOMPARE(e.size, static_cast<quint32>(40 + 64 + (16 + 4) * 32));
    QVERIFY(masked(m_cursor, e, 4, 0, 0));
    QVERIFY(!masked(m_cursor, e, 4, 12, 1));
}

// Images can be read without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestWinImages)
#include "tst_winimages.moc"
