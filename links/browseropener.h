// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QObject;
class QString;

namespace Links {

// How long a desktop opener that is still running counts as having handed
// the address on: by then it has found a browser and is waiting for it.
inline constexpr int openerGracePeriodMs = 3000;

// Told once whether the address reached a browser.
using OpenOutcome = std::function<void(bool opened)>;

// Hands an address to the user's browser without waiting for it. `done` is
// called later from the event loop, never from inside this call, on the
// thread of `context` (which must not be null), and not at all once
// `context` is gone. Addresses that fail isExactWebAddress are refused and
// reported as not opened.
//
// On a Linux desktop the desktop's opener, xdg-open, is started directly so
// that its exit status can be read: a non-zero status, or an opener that
// cannot be started, is a failure, while an opener that exits with 0 or is
// still running after openerGracePeriodMs is a success. Inside a Flatpak or
// Snap sandbox, and on other systems, QDesktopServices decides. On Windows
// the shell is asked, on behalf of `context`'s window; a value of 32 or less
// from it is a failure.
void openInBrowser(const QString &address, QObject *context, OpenOutcome done);

} // namespace Links
