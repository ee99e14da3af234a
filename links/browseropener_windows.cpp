// SPDX-License-Identifier: MIT
#include "browseropener.h"

#include "exactaddress.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <utility>

#include <windows.h>
#include <shellapi.h>

namespace Links {

namespace {

void tellLater(QObject *context, OpenOutcome done, bool opened)
{
    QMetaObject::invokeMethod(
        context, [done = std::move(done), opened] { done(opened); }, Qt::QueuedConnection);
}

// The window that asked, so that whatever the shell shows is owned by it.
HWND ownerWindow(QObject *context)
{
    if (context->isWidgetType())
        return HWND(static_cast<QWidget *>(context)->window()->winId());
    if (auto *window = qobject_cast<QWindow *>(context))
        return HWND(window->winId());
    return nullptr;
}

} // namespace

// The Windows shell opens the address in the user's browser. The address goes
// in UTF-16, so that no character of it is lost to an 8-bit code page; the
// shell returns a value above 32 once it has handed the address on, and
// anything else means that it could not.
void openInBrowser(const QString &address, QObject *context, OpenOutcome done)
{
    if (!isExactWebAddress(address)) {
        tellLater(context, std::move(done), false);
        return;
    }
    const HINSTANCE result = ShellExecuteW(ownerWindow(context), L"Open",
                                           reinterpret_cast<const wchar_t *>(address.utf16()), L"", L"",
                                           SW_SHOWNORMAL);
    tellLater(context, std::move(done), reinterpret_cast<INT_PTR>(result) > 32);
}

} // namespace Links
