#include "common/ui/altletters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A key press that only Alt makes text: Alt without Control (where Ctrl+Alt stands for AltGr) and
// without the group switch, with printable text, to a widget that takes typed text.
bool TypesNothing(const QWidget* receiver, const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::GroupSwitchModifier)))
        return false;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // Fields and editable lists take typed text through the input method; menus, whose items
    // answer Alt and a letter, do not.
    return receiver->testAttribute(Qt::WA_InputMethodEnabled);
}

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && TypesNothing(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void AltLetters::GuardEveryWindow(QObject* owner)
{
    qApp->installEventFilter(new Guard(owner));
}
