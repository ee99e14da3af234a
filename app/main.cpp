#include "applicationidentity.h"
#include "frmsorvane.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setApplicationIdentity();

    frmSorvane window;
    window.show();
    return app.exec();
}
