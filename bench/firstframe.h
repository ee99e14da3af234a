// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

// Ends the application once the window's first frame is on the screen. The
// first paint event of the window or of any control in it marks a frame being
// drawn (a window covered by opaque pictures gets none of its own); a 0-ms
// timer posted from it runs only after the whole window has been painted into
// its backing store and flushed. That timer then makes a round trip to the
// X server, so the server has taken the flushed image before the quit; work
// the program posts for after its first frame (the program's icon) is not
// run before the quit and so not counted.
// It prints the window's size and the process's peak resident memory on the
// way out. Exits with status 2 if no frame arrives within the time allowed.
class FirstFrameExit : public QObject
{
    Q_OBJECT

public:
    explicit FirstFrameExit(QWidget *window, int timeoutMs = 20000);

private:
    QWidget *m_window;
};
