#include "showwizard.h"

#include "sorvaneassets.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace {

// Watches for the first paint of anything in the window. A 0-ms timer from
// there runs once that frame has been painted and flushed; the icon then
// waits one more turn of the event loop, behind whatever else was waiting
// for the frame.
class IconAfterFirstFrame : public QObject
{
public:
    explicit IconAfterFirstFrame(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        QApplication::setWindowIcon(Assets::programIcon());
                        deleteLater();
                    },
                    Qt::QueuedConnection);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void showWizard(QWidget &window)
{
    new IconAfterFirstFrame(&window);
    window.show();
}
