#pragma once

#include <QLabel>

namespace Forms {

// A label of the form. Its own class lets the form describe it to screen
// readers: its line breaks read as plain new lines, and it is not reported
// as showing while a page lies over it.
class FormLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FormLabel(QWidget *parent = nullptr)
        : QLabel(parent)
    {
    }
};

// A page frame or other plain container of the form, for the same reason.
class FormFrame : public QWidget
{
    Q_OBJECT

public:
    explicit FormFrame(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
};

} // namespace Forms
