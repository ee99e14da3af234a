// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

// Qt's own floor: a bare window with a label, a text box and a button, its
// client area as large as the wizard's and fixed in the same way, so that the
// two are compared like with like.
inline constexpr QSize floorWindowSize(447, 548);

inline void buildFloorWindow(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Sorvane"));
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(floorWindowSize);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(QStringLiteral("Website address"), window));
    layout->addWidget(new QLineEdit(QStringLiteral("http://www."), window));
    layout->addWidget(new QPushButton(QStringLiteral("Next >"), window));
}
