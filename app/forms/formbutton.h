#pragma once

#include <QPushButton>

namespace Forms {

// A push button whose caption is centred and broken into lines within the
// button. The caption stays the button's text, so screen readers read it.
// Space presses a focused button, and so does Enter, as on Windows; no button
// is ever a default button.
class FormButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FormButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace Forms
