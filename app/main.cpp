#include "applicationidentity.h"
#include "commandline.h"
#include "frmsorvane.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = CommandLine::handle(argc, argv))
        return *status;

    QApplication app(argc, argv);
    setApplicationIdentity();

    frmSorvane window;
    window.show();
    return app.exec();
}
