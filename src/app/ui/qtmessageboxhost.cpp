#include "app/ui/qtmessageboxhost.h"

#include <QMessageBox>

QtMessageBoxHost::QtMessageBoxHost(QWidget* parent) : parent_(parent) {}

MessageBoxHost::Answer QtMessageBoxHost::Show(Type type, const QString& text, Buttons buttons)
{
    return ShowCaptioned(type, QStringLiteral("Norvella"), text, buttons);
}

MessageBoxHost::Answer QtMessageBoxHost::ShowCaptioned(Type type, const QString& caption, const QString& text,
                                                       Buttons buttons)
{
    const QMessageBox::Icon icon = type == Type::Error         ? QMessageBox::Critical
                                   : type == Type::Information ? QMessageBox::Information
                                   : type == Type::Question    ? QMessageBox::Question
                                                               : QMessageBox::Warning;
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == Buttons::YesNo)
        standard = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == Buttons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(icon, caption, text, standard, parent_.data());
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Closing a box without an answer counts as its refusal (No, Cancel).
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
    }
}
