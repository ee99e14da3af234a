#include "interruptwatch.h"

#include "console.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

// The console's handler runs on a thread of its own: it hands the event to
// the watch's thread and returns at once. Closing the console, logging off
// and shutting down are left to Windows, which ends the program soon after
// whatever the handler does.
QPointer<InterruptWatch> current;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    const int status = event == CTRL_C_EVENT ? 130 : 143;
    InterruptWatch *watch = current.data();
    if (!watch)
        return FALSE;
    QMetaObject::invokeMethod(watch, [watch, status] { emit watch->interrupted(status); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

InterruptWatch::InterruptWatch(QObject *parent)
    : QObject(parent)
{
    current = this;
    // The console's events reach a program of the Windows subsystem only
    // once it is attached to the console it was started from.
    Console::attach();
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const char *InterruptWatch::stopName(int exitStatus)
{
    return exitStatus == 130 ? "Ctrl+C" : "Ctrl+Break";
}

InterruptWatch::~InterruptWatch()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    current = nullptr;
}
