// SPDX-License-Identifier: MIT
#include "applicationidentity.h"
#include "batchinput.h"
#include "batchrun.h"
#include "checkcommand.h"
#include "commandline.h"
#include "frmsorvane.h"
#include "showwizard.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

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
    // command line as given. Where the window would not fit the screen at
    // its scale, the application starts again at a scale at which it does,
    // with the command line as it was first given.
    std::vector<char *> given(argv, argv + argc + 1);
    int givenArgc = argc;
    auto app = std::make_unique<QApplication>(argc, argv);
    if (const std::optional<QByteArray> factor = scaleFactorToFitTheScreen()) {
        app.reset();
        // Qt reads the factor once, as the application starts; the
        // variable is then put back as it was, so that the programs the
        // window starts (the browser) are not drawn at the window's scale.
        const bool wasSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
        const QByteArray was = qgetenv("QT_SCALE_FACTOR");
        qputenv("QT_SCALE_FACTOR", *factor);
        argc = givenArgc;
        std::copy(given.begin(), given.end(), argv);
        app = std::make_unique<QApplication>(argc, argv);
        if (wasSet)
            qputenv("QT_SCALE_FACTOR", was);
        else
            qunsetenv("QT_SCALE_FACTOR");
    }
    setApplicationIdentity();

    frmSorvane window;
    for (const Checkers::Service service : Checkers::services)
        window.setCheckerBase(service, request.checkerBases[service]);
    window.setCheckerTimeout(request.checkerTimeout);
    // The program's icon belongs to the application: the window keeps no icon
    // of its own and shows the program's, as task bars and switchers expect.
    showWizard(window);
    return QApplication::exec();
}
