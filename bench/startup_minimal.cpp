// SPDX-License-Identifier: MIT
#include "firstframe.h"
#include "floorwindow.h"

#include <QApplication>
#include <QWidget>

// The floor that Qt itself sets, ended the same way as the wizard once its
// first frame has been painted.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));

    QWidget window;
    buildFloorWindow(&window);
    FirstFrameExit exitAfterFirstFrame(&window);
    window.show();
    return app.exec();
}
