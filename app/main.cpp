#include "applicationidentity.h"
#include "batchinput.h"
#include "batchrun.h"
#include "checkcommand.h"
#include "commandline.h"
#include "frmsorvane.h"
#include "showwizard.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    Batch::guardStandardStreams();
    const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv));
    switch (request.action) {
    case CommandLine::Action::Print:
    case CommandLine::Action::Refuse:
        return CommandLine::answer(request);
    case CommandLine::Action::Check:
    case CommandLine::Action::Batch: {
        // Only a core application: it needs no display. It is given the
        // program's name alone, so that it takes nothing of the command line
        // for itself (it would take -qmljsdebugger and the argument after it).
        int coreArgc = 1;
        char *coreArgv[] = {argv[0], nullptr};
        QCoreApplication core(coreArgc, coreArgv);
        setApplicationIdentity();
        return request.action == CommandLine::Action::Check ? CheckCommand::run(request.check)
                                                            : Batch::run(request.batch);
    }
    case CommandLine::Action::OpenWindow:
        break;
    }

    // The window's application object takes Qt's own options from the
    // command line as given.
    QApplication app(argc, argv);
    setApplicationIdentity();

    frmSorvane window;
    for (const Checkers::Service service : Checkers::services)
        window.setCheckerBase(service, request.checkerBases[service]);
    window.setCheckerTimeout(request.checkerTimeout);
    // The program's icon belongs to the application: the window keeps no icon
    // of its own and shows the program's, as task bars and switchers expect.
    showWizard(window);
    return app.exec();
}
