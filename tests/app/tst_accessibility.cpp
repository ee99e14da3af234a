#include "windowdriver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QTest>

// What the window offers assistive technology, through Qt's accessibility
// interfaces in the process itself; the real program over AT-SPI is walked
// by accessibility_atspi.py.
class AccessibilityTest : public WindowTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pressActionAnswersBeforeTheControlIsClicked_data();
    void pressActionAnswersBeforeTheControlIsClicked();

private:
    void press(const char *name);
};

void AccessibilityTest::init()
{
    openWindow();
}

void AccessibilityTest::cleanup()
{
    closeWindow();
}

void AccessibilityTest::press(const char *name)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(driver->widget(name));
    QVERIFY2(accessible && accessible->actionInterface(), name);
    QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void AccessibilityTest::pressActionAnswersBeforeTheControlIsClicked_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("'Next >' with a short address")
        << "cmdNext1" << QStringList{"Please enter a valid domain name including http://"} << QStringList{};
    QTest::newRow("support button") << "cmdSupport" << QStringList{}
                                    << QStringList{"http://www.quembly.com/contact-us/"};
    QTest::newRow("logo") << "imgLogo" << QStringList{} << QStringList{"http://www.quembly.com/"};
}

// A handler may hold a modal box open; the press must have returned to the
// screen reader before the handler runs, from the event loop.
void AccessibilityTest::pressActionAnswersBeforeTheControlIsClicked()
{
    QFETCH(QString, control);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, opened);

    press(control.toLatin1().constData());
    QVERIFY(platform.messages.isEmpty());
    QVERIFY(platform.opened.isEmpty());
    QTRY_COMPARE(platform.messages, messages);
    QTRY_COMPARE(platform.opened, opened);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
