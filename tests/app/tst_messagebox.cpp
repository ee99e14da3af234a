#include "platformservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The platform's own message box: modal, the text given, OK alone, no icon,
// the application's name as its caption, and text that can be selected so an
// address in it can be copied.
class MessageBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheTextWithOkAloneAndReturnsWhenClosed();
};

void MessageBoxTest::showsTheTextWithOkAloneAndReturnsWhenClosed()
{
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QWidget owner;
    owner.show();

    struct Seen {
        QString title, text;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::Icon icon = QMessageBox::Information;
        Qt::TextInteractionFlags flags;
        bool modal = false;
    } seen;
    bool found = false;
    QTimer probe;
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.flags = box->textInteractionFlags();
        seen.modal = box->isModal();
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(box->standardButton(button));
        QTest::keyClick(box, Qt::Key_Return);
    });
    probe.start();

    PlatformServices::desktop().messageBox(&owner, QStringLiteral("Website analysis complete!"));
    probe.stop();

    QVERIFY(found);
    QCOMPARE(seen.title, QStringLiteral("Sorvane"));
    QCOMPARE(seen.text, QStringLiteral("Website analysis complete!"));
    QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QVERIFY(seen.flags & Qt::TextSelectableByMouse);
    QVERIFY(seen.modal);
}

QTEST_MAIN(MessageBoxTest)
#include "tst_messagebox.moc"
