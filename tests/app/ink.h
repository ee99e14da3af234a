// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

// What a control's text puts on the screen, found by drawing its window twice,
// once with the text and once without: the pixels that differ are the ink.
struct Ink {
    QRect bounds;        // the ink's bounding box, in device pixels of the window
    QRgb background = 0; // the commonest colour left around the ink
    double contrast = 0; // the best contrast of an ink pixel against the background
    int pixels = 0;
};

namespace InkProbe {

inline double relativeLuminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 for equal colours, 21 for black on white.
inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline QString textOf(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return {};
}

inline void setTextOf(QWidget *control, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
}

inline QImage draw(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The ink of `control`'s text as drawn in `window`; the text is put back after.
inline Ink measure(QWidget *window, QWidget *control)
{
    const QString text = textOf(control);
    const QImage with = draw(window);
    setTextOf(control, QString());
    const QImage without = draw(window);
    setTextOf(control, text);

    Ink ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ink.bounds |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
    if (ink.pixels == 0)
        return ink;

    QHash<QRgb, int> around;
    const QRect margin = ink.bounds.adjusted(-3, -3, 3, 3).intersected(with.rect());
    for (int y = margin.top(); y <= margin.bottom(); ++y)
        for (int x = margin.left(); x <= margin.right(); ++x)
            if (with.pixel(x, y) == without.pixel(x, y))
                ++around[with.pixel(x, y) & RGB_MASK];
    ink.background = std::max_element(around.cbegin(), around.cend()).key();

    for (int y = ink.bounds.top(); y <= ink.bounds.bottom(); ++y)
        for (int x = ink.bounds.left(); x <= ink.bounds.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink.contrast = std::max(ink.contrast, contrastRatio(with.pixel(x, y) & RGB_MASK, ink.background));
    return ink;
}

// A widget's rectangle in device pixels of its window.
inline QRect deviceRect(const QWidget *window, const QWidget *control, const QRect &local)
{
    const double ratio = window->devicePixelRatioF();
    const QRect logical(control->mapTo(window, local.topLeft()), local.size());
    return QRect(QPoint(int(std::lround(logical.left() * ratio)), int(std::lround(logical.top() * ratio))),
                 QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}

inline QRect deviceRect(const QWidget *window, const QWidget *control)
{
    return deviceRect(window, control, control->rect());
}

} // namespace InkProbe
