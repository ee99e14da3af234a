#include "platformservices.h"

#include "browseropener.h"
#include "progress.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

namespace {

constexpr qsizetype longestMessage = 4096;

// A box as tall as a page of text helps nobody, and a huge one takes long to
// lay out; past the limit the middle of the text gives way to an ellipsis,
// keeping its beginning and its end, where an address is told apart.
QString fittedToBox(const QString &text)
{
    if (text.size() <= longestMessage)
        return text;
    const QString ellipsis = QStringLiteral(" \u2026 ");
    qsizetype head = (longestMessage - ellipsis.size()) / 2;
    qsizetype tail = longestMessage - ellipsis.size() - head;
    // Never split a surrogate pair.
    if (text.at(head).isLowSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.first(head) + ellipsis + text.last(tail);
}

void showMessage(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), fittedToBox(text),
                    QMessageBox::Ok, owner);
    // Messages may carry an address the user has to copy.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

} // namespace

PlatformServices PlatformServices::desktop()
{
    return {showMessage, Scoring::clockSeededFraction, Links::openInBrowser};
}
