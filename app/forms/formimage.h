#pragma once

#include "assets/sorvaneassets.h"

#include <QString>
#include <QWidget>

namespace Forms {

// A picture, stretched to the control's rectangle or drawn at its natural
// size from the top-left corner. Until its picture is found it shows the
// window's grey, so a missing file never leaves a hole.
class FormImage : public QWidget
{
    Q_OBJECT

public:
    explicit FormImage(const QString &picture, bool stretched, QWidget *parent = nullptr);

    // Whether anything listens to clicks on the image.
    bool isClickable() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Assets::Picture picture() const;

    QString m_picture;
    bool m_stretched;
    bool m_pressed = false;
};

} // namespace Forms
