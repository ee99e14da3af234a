#include "showwizard.h"

#include "firstpaint.h"
#include "sorvaneassets.h"

#include <QApplication>
#include <QWidget>

void showWizard(QWidget &window)
{
    Forms::afterFirstFrame(&window, &window, [] { QApplication::setWindowIcon(Assets::programIcon()); });
    window.show();
}
