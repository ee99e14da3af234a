#include "firstframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

FirstFrameExit::FirstFrameExit(QWidget *window, int timeoutMs)
    : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(timeoutMs, this, [] {
        std::fputs("no frame was painted in time\n", stderr);
        QCoreApplication::exit(2);
    });
}

bool FirstFrameExit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        m_painted = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [] {
            QGuiApplication::sync();
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
