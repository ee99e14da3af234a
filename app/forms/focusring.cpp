#include "focusring.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace Forms {

namespace {

// The grey of the pages and of the window's background picture.
const QColor artworkGrey(224, 224, 224);

constexpr double wantedContrast = 4.5;

double relativeLuminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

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
    QColor colour = palette.color(QPalette::Active, QPalette::Highlight).toRgb();
    colour.setAlpha(255);
    // Each step takes a tenth of the lightness away; black reaches 16 to 1.
    for (int step = 0; step < 64 && contrast(colour, artworkGrey) < wantedContrast; ++step)
        colour = colour.darker(110);
    if (contrast(colour, artworkGrey) < wantedContrast)
        colour = Qt::black;
    return colour;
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
