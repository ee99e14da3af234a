#include "formlabel.h"

#include "form.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QToolTip>

namespace Forms {

namespace {

// A tool tip shown for the keyboard stays up while the label has the focus.
constexpr int toolTipShownForAMinute = 60'000;

} // namespace

FormLabel::FormLabel(QWidget *parent)
    : QLabel(parent)
{
}

void FormLabel::setKeyboardReachable(bool reachable)
{
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
}

void FormLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_announcesChanges || text() == m_textShown)
        return;
    auto *form = qobject_cast<Form *>(window());
    if (!form || !form->isOnShow(this))
        return;
    m_textShown = text();
    if (!m_textShown.isEmpty())
        form->announce(this);
}

void FormLabel::showToolTip()
{
    if (!toolTip().isEmpty() && !(QToolTip::isVisible() && QToolTip::text() == toolTip()))
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), toolTip(), this, rect(), toolTipShownForAMinute);
}

// What the tip shows a sighted user, a screen reader reads out, since it
// reads a focused label's text but not its tip.
void FormLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    if (toolTip().isEmpty())
        return;
    showToolTip();
    if (auto *form = qobject_cast<Form *>(window()))
        form->announce(text(), toolTip());
}

// Qt hides a tool tip at any key, the release of the Tab that brought the
// focus here among them; the tip comes back once the key is up.
void FormLabel::keyReleaseEvent(QKeyEvent *event)
{
    QLabel::keyReleaseEvent(event);
    if (hasFocus())
        showToolTip();
}

void FormLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    if (QToolTip::isVisible() && QToolTip::text() == toolTip())
        QToolTip::hideText();
}

} // namespace Forms
