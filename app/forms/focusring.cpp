#include "focusring.h"

#include "artworkcontrast.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>

namespace Forms {

FocusRing::FocusRing(QWidget *form)
    : QWidget(form)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QColor FocusRing::colourFor(const QPalette &palette)
{
    return standingOutFromArtwork(palette.color(QPalette::Active, QPalette::Highlight), 4.5);
}

void FocusRing::follow(QWidget *control)
{
    m_control = control;
    if (!control) {
        hide();
        return;
    }
    const int margin = gap + width;
    const QRect ringed(control->mapTo(parentWidget(), QPoint(0, 0)), control->size());
    setGeometry(ringed.adjusted(-margin, -margin, margin, margin));
    // Only the band itself belongs to the ring: the gap and the control show
    // through, and a blinking cursor inside never repaints the ring.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(width, width, -width, -width)));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), colourFor(palette()));
}

void FocusRing::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace Forms
