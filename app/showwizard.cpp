#include "showwizard.h"

#include "app/forms/firstpaint.h"
#include "assets/sorvaneassets.h"

#include <QApplication>
#include <QWidget>

void showWizard(QWidget &window)
{
    Forms::afterFirstFrame(&window, &window, [] { QApplication::setWindowIcon(Assets::programIcon()); });
    window.show();
}
