#include "platformservices.h"

#include "browseropener.h"
#include "progress.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

namespace {

void showMessage(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
    // Messages may carry an address the user has to copy.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

} // namespace

PlatformServices PlatformServices::desktop()
{
    return {showMessage, Scoring::clockSeededFraction, Links::openInBrowser};
}
