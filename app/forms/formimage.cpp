#include "formimage.h"

#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>

namespace Forms {

namespace {

const QColor windowGrey(224, 224, 224);

// A 32-bit top-down bitmap held uncompressed in the resources is an RGB32
// image already; it is wrapped where it lies instead of being decoded.
QImage rawBitmap(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || resource.size() < 54)
        return {};
    const auto *data = resource.data();
    const auto read32 = [data](int at) {
        return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 | quint32(quint8(data[at + 2])) << 16
            | quint32(quint8(data[at + 3])) << 24;
    };
    const auto read16 = [data](int at) { return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8); };
    const quint32 offset = read32(10);
    const int width = int(read32(18));
    const int height = -int(read32(22));
    if (data[0] != 'B' || data[1] != 'M' || read16(28) != 32 || read32(30) != 0 || width <= 0 || height <= 0
        || offset + qint64(width) * height * 4 > resource.size())
        return {};
    return QImage(reinterpret_cast<const uchar *>(data + offset), width, height, width * 4, QImage::Format_RGB32);
}

// Several images share one picture; each is read once. At a device pixel
// ratio above 1 the picture drawn at twice the size is used where it exists;
// otherwise its uncompressed bitmap, and the PNG where there is none.
QPixmap loadPicture(const QString &name, qreal ratio)
{
    const QString base = QStringLiteral(":/assets/") + name;
    const qsizetype dot = base.lastIndexOf(u'.');
    const QString path = ratio > 1.0 ? base.left(dot) + QStringLiteral("@2x") + base.mid(dot) : base;
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    if (ratio > 1.0 && pixmap.load(path)) {
        pixmap.setDevicePixelRatio(2.0);
    } else if (const QImage raw = rawBitmap(base.left(dot) + QStringLiteral(".bmp")); !raw.isNull()) {
        pixmap = QPixmap::fromImage(raw);
    } else if (!pixmap.load(base)) {
        return {};
    }
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

// The colour of a small picture that holds one colour alone, else invalid.
QColor oneColour(const QPixmap &pixmap)
{
    if (pixmap.width() * pixmap.height() > 64)
        return {};
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return {};
    return image.pixelColor(0, 0);
}

} // namespace

FormImage::FormImage(const QString &picture, bool stretched, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
    , m_stretched(stretched)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPixmap FormImage::picture() const
{
    return m_picture.isEmpty() ? QPixmap() : loadPicture(m_picture, devicePixelRatioF());
}

void FormImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap pixmap = picture();
    if (pixmap.isNull()) {
        painter.fillRect(rect(), windowGrey);
    } else if (const QColor fill = m_stretched ? oneColour(pixmap) : QColor(); fill.isValid()) {
        // A swatch stretched over a whole page is a plain fill, and far cheaper drawn as one.
        painter.fillRect(rect(), fill);
    } else if (m_stretched) {
        painter.drawPixmap(rect(), pixmap);
    } else {
        painter.fillRect(rect(), windowGrey);
        painter.drawPixmap(0, 0, pixmap);
    }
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
