#include "formaccessible.h"

#include "form.h"
#include "formbutton.h"
#include "formimage.h"
#include "formlabel.h"
#include "scaledbox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Forms {

namespace {

// Texts handed to assistive technology use plain new lines; a carriage return
// would be read out or shown as a stray character.
QString withoutCarriageReturns(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Whether a control of a form can be pressed now: enabled, and on show.
bool canBePressed(const QWidget *control)
{
    const auto *form = qobject_cast<const Form *>(control->window());
    return control->isEnabled() && (!form || form->isOnShow(control));
}

// Presses a control from the event loop, as Qt's own buttons do: a handler
// may open a modal box, and the screen reader that asked for the press must
// have its answer before that box is closed. The control is asked again
// whether it can be pressed then, since an earlier press may have moved on
// to another page in between.
template<typename Control, typename Press>
void pressFromEventLoop(Control *control, Press press)
{
    if (!canBePressed(control))
        return;
    QTimer::singleShot(0, control, [control, press] {
        if (canBePressed(control))
            press(control);
    });
}

// Any control of a form: hidden from the screen while a page frame stacked
// above it covers it, although the widget itself stays visible.
class ControlAccessible : public QAccessibleWidget
{
public:
    ControlAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto *form = qobject_cast<const Form *>(widget()->window());
        if (form && widget()->isVisible() && !form->isOnShow(widget())) {
            state.invisible = true;
            state.offscreen = true;
            state.focusable = false;
        }
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        return withoutCarriageReturns(QAccessibleWidget::text(t));
    }
};

class ButtonAccessible : public ControlAccessible
{
public:
    explicit ButtonAccessible(FormButton *button)
        : ControlAccessible(button, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    FormButton *button() const { return static_cast<FormButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return withoutCarriageReturns(button()->text());
        return ControlAccessible::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + ControlAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            pressFromEventLoop(button(), [](FormButton *button) { button->click(); });
        else
            ControlAccessible::doAction(action);
    }
};

class LabelAccessible : public ControlAccessible
{
public:
    explicit LabelAccessible(FormLabel *label)
        : ControlAccessible(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const FormLabel *>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return withoutCarriageReturns(label->text());
        return ControlAccessible::text(t);
    }
};

// An image that opens a page when clicked reads as a link that can be
// pressed; other images are pictures.
class ImageAccessible : public ControlAccessible
{
public:
    explicit ImageAccessible(FormImage *image)
        : ControlAccessible(image, image->isClickable() ? QAccessible::Link : QAccessible::Graphic)
    {
    }

    FormImage *image() const { return static_cast<FormImage *>(widget()); }

    QStringList actionNames() const override
    {
        if (!image()->isClickable())
            return ControlAccessible::actionNames();
        return QStringList{pressAction()} + ControlAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            pressFromEventLoop(image(), [](FormImage *image) { Q_EMIT image->clicked(); });
        else
            ControlAccessible::doAction(action);
    }
};

// The picture box holds one bar whose width, in the box's own units, shows
// how far the work has gone; it reads as a progress bar from 0 to 100.
class ProgressAccessible : public ControlAccessible, public QAccessibleValueInterface
{
public:
    explicit ProgressAccessible(ScaledBox *box)
        : ControlAccessible(box, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return ControlAccessible::interface_cast(type);
    }

    QVariant currentValue() const override { return static_cast<const ScaledBox *>(widget())->percentFilled(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *formAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("Forms::Form"))
        return new QAccessibleWidget(static_cast<Form *>(object), QAccessible::Window);
    if (className == QLatin1String("Forms::FormButton"))
        return new ButtonAccessible(static_cast<FormButton *>(object));
    if (className == QLatin1String("Forms::FormLabel"))
        return new LabelAccessible(static_cast<FormLabel *>(object));
    if (className == QLatin1String("Forms::FormImage"))
        return new ImageAccessible(static_cast<FormImage *>(object));
    if (className == QLatin1String("Forms::FormFrame"))
        return new ControlAccessible(static_cast<FormFrame *>(object), QAccessible::Pane);
    if (className == QLatin1String("Forms::ScaledBox"))
        return new ProgressAccessible(static_cast<ScaledBox *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(formAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Forms
