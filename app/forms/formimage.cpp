#include "formimage.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace Forms {

namespace {

const QColor windowGrey(224, 224, 224);

// Several images share one picture; decode each file once. At a device pixel
// ratio above 1 the picture drawn at twice the size is used where it exists.
QPixmap loadPicture(const QString &name, qreal ratio)
{
    const bool sharp = ratio > 1.0;
    const QString base = QStringLiteral(":/assets/") + name;
    QString path = base;
    if (sharp) {
        QString doubled = base;
        doubled.insert(doubled.lastIndexOf(u'.'), QStringLiteral("@2x"));
        if (QFile::exists(doubled))
            path = doubled;
    }
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    if (!pixmap.load(path))
        return {};
    pixmap.setDevicePixelRatio(path == base ? 1.0 : 2.0);
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

bool isOneColour(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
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
    } else if (m_stretched && pixmap.width() * pixmap.height() <= 64 && isOneColour(pixmap.toImage())) {
        // A swatch stretched over a whole page is a plain fill, and far cheaper drawn as one.
        painter.fillRect(rect(), pixmap.toImage().pixelColor(0, 0));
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
