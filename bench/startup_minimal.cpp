#include "firstframe.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The floor that Qt itself sets: a window with a label, a text box and a
// button, ended the same way once its first frame has been painted.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Website address"), &window));
    layout->addWidget(new QLineEdit(QStringLiteral("http://www."), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Next >"), &window));
    FirstFrameExit exitAfterFirstFrame(&window);
    window.show();
    return app.exec();
}
