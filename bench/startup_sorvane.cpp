#include "firstframe.h"
#include "frmsorvane.h"

#include <QApplication>

// Starts exactly as the program does and ends once the window's first frame
// has been painted.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quembly"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quembly.Sorvane"));

    frmSorvane window;
    FirstFrameExit exitAfterFirstFrame(&window);
    window.show();
    return app.exec();
}
