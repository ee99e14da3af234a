#include "applicationidentity.h"
#include "commandline.h"
#include "frmsorvane.h"
#include "showwizard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const CommandLine::Start start = CommandLine::handle(argc, argv);
    if (start.exitStatus)
        return *start.exitStatus;

    QApplication app(argc, argv);
    setApplicationIdentity();

    frmSorvane window;
    for (const Checkers::Service service : {Checkers::Service::Markup, Checkers::Service::Style})
        window.setCheckerBase(service, start.checkerBases[std::size_t(service)]);
    // The program's icon belongs to the application: the window keeps no icon
    // of its own and shows the program's, as task bars and switchers expect.
    showWizard(window);
    return app.exec();
}
