#include "applicationidentity.h"
#include "commandline.h"
#include "frmsorvane.h"
#include "sorvaneassets.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = CommandLine::handle(argc, argv))
        return *status;

    QApplication app(argc, argv);
    setApplicationIdentity();
    // The program's icon belongs to the application: the window keeps no icon
    // of its own and shows the program's, as task bars and switchers expect.
    QApplication::setWindowIcon(Assets::programIcon());

    frmSorvane window;
    window.show();
    return app.exec();
}
