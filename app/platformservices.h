#pragma once

#include <functional>

class QString;
class QWidget;

// What the window asks of the platform, gathered so that tests can put
// scripted stand-ins in their place: no test ever waits on a real modal box,
// a real clock or a real browser.
struct PlatformServices {
    // A modal box with the text, the OK button alone, no icon and the
    // application's name as its caption. Returns when the user closes it.
    std::function<void(QWidget *owner, const QString &text)> messageBox;
    // A fraction in [0, 1).
    std::function<double()> randomFraction;
    // Hands an address to the desktop's browser; false when none could be started.
    std::function<bool(const QString &address)> openInBrowser;

    static PlatformServices desktop();
};
