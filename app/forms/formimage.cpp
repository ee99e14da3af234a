#include "formimage.h"

#include "sorvaneassets.h"

#include <QColor>
#include <QImage>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Forms {

namespace {

const QColor windowGrey(224, 224, 224);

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
    return m_picture.isEmpty() ? QPixmap()
                               : Assets::pixmap(QStringLiteral(":/assets/") + m_picture, devicePixelRatioF());
}

void FormImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At 125 % or 150 % every picture is resampled; nearest-pixel sampling
    // would leave stair steps along the curves. At whole ratios the pixels
    // map one to one and smoothing would change nothing but the speed.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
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
