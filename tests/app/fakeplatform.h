#pragma once

#include "platformservices.h"

#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

// Scripted stand-ins for the platform: message boxes are recorded (and can be
// held open for a while, running an event loop as a real modal box does),
// random fractions come from a script, and addresses "opened" are recorded.
struct FakePlatform {
    QStringList messages;
    QStringList opened;
    QList<double> fractions; // used in turn; the last one repeats
    qsizetype fractionsUsed = 0;
    int holdBoxOpenMs = 0;
    bool browserStarts = true;

    PlatformServices services()
    {
        return {
            [this](QWidget *, const QString &text) {
                messages.append(text);
                if (holdBoxOpenMs > 0) {
                    QEventLoop loop;
                    QTimer::singleShot(holdBoxOpenMs, &loop, &QEventLoop::quit);
                    loop.exec();
                }
            },
            [this] {
                if (fractions.isEmpty())
                    return 0.5;
                const double fraction = fractions.at(qMin(fractionsUsed, fractions.size() - 1));
                ++fractionsUsed;
                return fraction;
            },
            [this](const QString &address) {
                opened.append(address);
                return browserStarts;
            },
        };
    }
};
