/*
 * Relays the notices of keystroke sending to the program: messages become warning boxes, verdicts
 * and recipe focus go to the optional hooks, and ProcessEvents runs the Qt event loop once.
 */
#include "autotype/ui/qtautotypenotifier.h"

#include "app/messageboxhost.h"

#include <QCoreApplication>

void QtAutoTypeNotifier::ShowMessage(const QString& caption, const QString& text)
{
    (void)caption; // the program's boxes carry the program's caption
    box_.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::Ok);
}

void QtAutoTypeNotifier::ShowVerdict(bool passed)
{
    // With no hook set, the verdict is dropped.
    if (onVerdict)
        onVerdict(passed);
}

void QtAutoTypeNotifier::FocusRecipe()
{
    if (onFocusRecipe)
        onFocusRecipe();
}

void QtAutoTypeNotifier::ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
