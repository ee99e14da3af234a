#include "firstframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <sys/resource.h>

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
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            // The high-water mark of the resident set, as /usr/bin/time -v
            // reports it, read here so that one run gives both figures.
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("first frame: window %dx%d, peak resident %ld KiB\n", m_window->width(),
                        m_window->height(), usage.ru_maxrss);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
