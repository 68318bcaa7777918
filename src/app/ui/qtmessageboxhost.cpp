#include "app/ui/qtmessageboxhost.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <memory>

namespace {

// A question with the buttons Yes and No is answered by one of them and by nothing else. Qt
// takes Escape and the window's close button for No, and No is the answer that throws away
// what the question is about (a card's changes, files): both do nothing here, as with the
// desktop's own Yes/No boxes. A click, Enter on a button, Space, or a button's letter answers.
class YesNoBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // A button's answer closes the box without this event; any other close (the title bar,
        // the window manager, a close of every window) leaves the question waiting.
        if (!clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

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
    if (buttons == Buttons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    std::unique_ptr<QMessageBox> box;
    if (buttons == Buttons::YesNo)
        box = std::make_unique<YesNoBox>(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent_.data());
    else
        box = std::make_unique<QMessageBox>(icon, caption, text, standard, parent_.data());
    switch (box->exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Escape or the close button on a box of OK or OK and Cancel: its refusal. A Yes/No
        // box ends only with its answer.
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
    }
}
