#include "showwizard.h"

#include "firstpaint.h"
#include "sorvaneassets.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

void showWizard(QWidget &window)
{
    // The 0-ms timer runs once the first frame has been painted and flushed;
    // the icon then waits one more turn of the event loop, behind whatever
    // else was waiting for that frame.
    QWidget *target = &window;
    Forms::whenFirstPainted(target, target, [target] {
        QTimer::singleShot(0, target, [target] {
            QMetaObject::invokeMethod(
                target, [] { QApplication::setWindowIcon(Assets::programIcon()); }, Qt::QueuedConnection);
        });
    });
    window.show();
}
