#include "formimage.h"

#include "assets/sorvaneassets.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Forms {

namespace {

const QColor windowGrey(224, 224, 224);

// The colour of a small picture that holds one colour alone, else invalid.
QColor oneColour(const QImage &image)
{
    if (image.width() * image.height() > 64)
        return {};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return {};
    return image.pixelColor(0, 0);
}

// Whether every row of the picture is the same as its first, so that
// stretching it upwards changes nothing but its height.
bool rowsAlike(const QImage &image)
{
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 1; y < image.height(); ++y)
        if (std::memcmp(image.constScanLine(y), image.constScanLine(0), size_t(rowBytes)) != 0)
            return false;
    return true;
}

// Qt's raster engine hands a drawing of 96 spans or more to its thread
// pool, starting threads on the first paint; a span is a run of one device
// row inside the clip, and a clip with a picture cut out of it has two or
// three spans a row. A picture whose rows are all alike comes out the same
// drawn in bands of 32 device rows, each with the whole picture as its
// source, and no band reaches the pool. Bands outside the exposed rectangle
// are left out.
template<typename DrawBand>
void drawInBands(QPainter &painter, const QRect &target, const QRect &exposed, DrawBand drawBand)
{
    const int bandRows = std::max(1, int(32 / painter.device()->devicePixelRatioF()));
    const QRect needed = exposed.adjusted(0, -1, 0, 1);
    for (int top = target.top(); top <= target.bottom(); top += bandRows) {
        const QRect band(target.left(), top, target.width(), std::min(bandRows, target.bottom() + 1 - top));
        if (band.intersects(needed))
            drawBand(band);
    }
}

struct Bar {
    qreal left;
    qreal width;
    QColor colour;
};

// The upright bars of one colour each that a picture whose rows are all
// alike becomes when its pixels are the screen's own (1x at 100 %, 2x at
// 200 %) and it is stretched in height only, in logical pixels from its left
// edge. None when that is not so, or a pixel is not opaque.
QList<Bar> barsOf(const Assets::Picture &shown, int targetWidth, qreal deviceRatio)
{
    const QImage &image = shown.image;
    if (deviceRatio != shown.ratio || image.width() != std::lround(targetWidth * deviceRatio))
        return {};
    QList<Bar> bars;
    for (int x = 0; x < image.width();) {
        const QRgb colour = image.pixel(x, 0);
        if (qAlpha(colour) != 255)
            return {};
        int end = x + 1;
        while (end < image.width() && image.pixel(end, 0) == colour)
            ++end;
        bars.append({x / shown.ratio, (end - x) / shown.ratio, QColor::fromRgb(colour)});
        x = end;
    }
    return bars;
}

// The pictures are 8-bit with a colour table, at 1x and 2x. Qt's raster
// engine has no fast path for such a source: it would fetch and convert
// every pixel it draws through its generic texture code, several times
// slower than copying 32-bit rows. Turned into 32-bit pixels a few rows at a time,
// into one strip that is used again for the next rows, it is drawn as fast
// as a 32-bit picture while only that strip ever takes memory of its own.
// Writes the rows top to top + rows of the 8-bit image into the first rows
// of strip, an RGB32 image as wide, four pixels a step (a third fewer
// instructions than one at a time, by callgrind).
void copyRows(const QImage &image, int top, int rows, QImage &strip)
{
    std::array<QRgb, 256> colours{};
    const QList<QRgb> table = image.colorTable();
    std::copy_n(table.cbegin(), std::min<qsizetype>(table.size(), 256), colours.begin());
    const int width = image.width();
    for (int y = 0; y < rows; ++y) {
        const uchar *from = image.constScanLine(top + y);
        auto *to = reinterpret_cast<QRgb *>(strip.scanLine(y));
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            to[x] = colours[from[x]];
            to[x + 1] = colours[from[x + 1]];
            to[x + 2] = colours[from[x + 2]];
            to[x + 3] = colours[from[x + 3]];
        }
        for (; x < width; ++x)
            to[x] = colours[from[x]];
    }
}

// The whole of a small 8-bit image as 32-bit pixels.
QImage asRgb32(const QImage &image)
{
    QImage whole(image.size(), QImage::Format_RGB32);
    copyRows(image, 0, image.height(), whole);
    return whole;
}

// Draws an 8-bit picture in strips of 32 rows, each turned into 32-bit
// pixels on its own. At a whole ratio every source pixel lands on whole
// screen pixels, so the strips meet exactly. Resampled, a screen row near a
// strip's edge blends the rows on both sides of it: there each strip takes
// two more rows of the picture above and below along and is clipped to its
// own rows, so every screen row is blended from the same rows as when the
// picture is drawn whole. Strips wholly outside the exposed rectangle are
// not drawn at all: a text cursor blinking over a picture repaints a few
// rows of it, not the whole of it, twice a second.
void drawInStrips(QPainter &painter, const Assets::Picture &shown, bool resampled, const QRect &exposed)
{
    constexpr int stripRows = 32;
    const int margin = resampled ? 2 : 0;
    const QImage &image = shown.image;
    const qreal ratio = shown.ratio;
    const qreal width = image.width() / ratio;
    // A logical pixel more on either side covers the device rows that an
    // exposed edge at a fractional ratio cuts through.
    const QRectF needed = QRectF(exposed).adjusted(-1, -1, 1, 1);
    QImage strip;
    for (int top = 0; top < image.height(); top += stripRows) {
        const int rows = std::min(stripRows, image.height() - top);
        if (!needed.intersects(QRectF(0, top / ratio, width, rows / ratio)))
            continue;
        if (strip.isNull())
            strip = QImage(image.width(), std::min(image.height(), stripRows + 2 * margin), QImage::Format_RGB32);
        const int from = std::max(0, top - margin);
        const int to = std::min(image.height(), top + rows + margin);
        copyRows(image, from, to - from, strip);
        if (resampled)
            painter.setClipRect(QRectF(0, top / ratio, width, rows / ratio));
        painter.drawImage(QRectF(0, from / ratio, width, (to - from) / ratio), strip,
                          QRect(0, 0, image.width(), to - from));
    }
    if (resampled)
        painter.setClipping(false);
}

} // namespace

FormImage::FormImage(const QString &picture, bool stretched, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
    , m_stretched(stretched)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Assets::Picture FormImage::picture() const
{
    return m_picture.isEmpty() ? Assets::Picture()
                               : Assets::picture(QStringLiteral(":/assets/") + m_picture, devicePixelRatioF());
}

void FormImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // At 125 % or 150 % every picture is resampled; nearest-pixel sampling
    // would leave stair steps along the curves. At whole ratios the pixels
    // map one to one and smoothing would change nothing but the speed.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pictures are drawn from the images that wrap the resource data, a
    // strip of 32-bit rows at a time: a pixmap made from an @2x drawing and
    // given its device pixel ratio would be a 32-bit copy of it, 2.4 MB for
    // all of them.
    const Assets::Picture shown = picture();
    const QImage &image = shown.image;
    if (shown.isNull()) {
        painter.fillRect(rect(), windowGrey);
    } else if (const QColor fill = m_stretched ? oneColour(image) : QColor(); fill.isValid()) {
        // A swatch stretched over a whole page is a plain fill, and far cheaper drawn as one.
        painter.fillRect(rect(), fill);
    } else if (m_stretched && rowsAlike(image)) {
        // The panel's sides: at a whole ratio plain fills, about an eighth
        // of what scaling the picture up costs; otherwise its few rows
        // turned into 32-bit pixels whole for Qt's fast scaling.
        if (const QList<Bar> bars = barsOf(shown, width(), ratio); !bars.isEmpty()) {
            drawInBands(painter, rect(), event->rect(), [&](const QRect &band) {
                for (const Bar &bar : bars)
                    painter.fillRect(QRectF(band.left() + bar.left, band.top(), bar.width, band.height()), bar.colour);
            });
        } else {
            const QImage whole = image.format() == QImage::Format_Indexed8 ? asRgb32(image) : image;
            drawInBands(painter, rect(), event->rect(), [&](const QRect &band) { painter.drawImage(band, whole); });
        }
    } else if (m_stretched) {
        painter.drawImage(rect(), image);
    } else {
        painter.fillRect(rect(), windowGrey);
        if (image.format() == QImage::Format_Indexed8)
            drawInStrips(painter, shown, ratio != std::floor(ratio), event->rect());
        else
            painter.drawImage(QRectF(QPointF(0, 0), shown.size()), image);
    }
}

bool FormImage::isClickable() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&FormImage::clicked));
}

void FormImage::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void FormImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

} // namespace Forms
