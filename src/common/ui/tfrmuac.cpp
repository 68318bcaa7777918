/*
 * Builds a modal tool dialog with a bold title and subtitle, a label, a read-only memo holding
 * fixed advice with the caller's detail appended, and an Ok button that accepts. The
 * language-table texts are set in showEvent each time the program shows the dialog, and onShown
 * runs then. A hide by the program runs onClosed, while shows and hides caused by the window
 * manager run neither. ShowRefusal connects those hooks to the shell's dimming and notification
 * callbacks, then shows the dialog through the shell's modal host or through exec.
 */
#include "common/ui/tfrmuac.h"

#include "app/languagetable.h"
#include "app/shellservices.h"
#include "foundation/fixedtexts.h"
#include "common/ui/plaintextmemo.h"

#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// language_ is kept as a reference, so the table must outlive the dialog; it is read again at
// every show.
TFrmUac::TFrmUac(const LanguageTable& language, QString detail, QWidget* parent) : QDialog(parent), language_(language)
{
    setObjectName(QStringLiteral("FrmUac"));
    setModal(true);
    setWindowFlag(Qt::Tool);
    auto* column = new QVBoxLayout(this);
    m_title = WindowTitle::Add(this, column);
    m_labSol = new QLabel(this);
    m_labSol->setObjectName(QStringLiteral("lab_sol"));
    column->addWidget(m_labSol);
    m_memo1 = new PlainTextMemo(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setReadOnly(true);
    m_memo1->setFocusPolicy(Qt::NoFocus);
    QString advice = FixedTexts::Text(FixedTexts::Id::DesktopRefusalAdvice);
    // The detail goes on its own line only when there is one, so an empty detail leaves the advice
    // with no trailing newline.
    if (!detail.isEmpty())
        advice += QLatin1Char('\n') + detail;
    m_memo1->setPlainText(advice);
    column->addWidget(m_memo1, 1);
    m_sbOk = new QPushButton(QStringLiteral("&Ok"), this);
    m_sbOk->setObjectName(QStringLiteral("SbOk"));
    column->addWidget(m_sbOk, 0, Qt::AlignRight);
    connect(m_sbOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 260);
}

void TFrmUac::ShowRefusal(const ShellServices& shell, const QString& detail, QWidget* parent)
{
    // The dialog lives on this stack frame, so showModal or exec must return before it is
    // destroyed; the hooks capture shell by reference for the same span.
    TFrmUac uac(shell.language, detail, parent);
    uac.onShown = [&shell] {
        ShellServices::Call(shell.onDialogShown);
        if (shell.dimMainWindow)
            shell.dimMainWindow(true);
    };
    // Undoes onShown in the reverse order: the main window is undimmed before the shell hears that
    // the dialog closed.
    uac.onClosed = [&shell] {
        if (shell.dimMainWindow)
            shell.dimMainWindow(false);
        ShellServices::Call(shell.onDialogClosed);
    };
    if (shell.showModal)
        shell.showModal(&uac);
    else
        uac.exec();
}

void TFrmUac::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // The texts are set here rather than in the constructor, so they come from the language table
    // as it stands when the dialog is shown.
    m_title.title->setText(language_.Row(639));
    m_title.subtitle->setText(FixedTexts::Text(FixedTexts::Id::DesktopRefusalSubtitle));
    m_labSol->setText(language_.Row(641) + QStringLiteral(":"));
    // What to do, in short, over the advice (the language's own word for "restart").
    m_memo1->setToolTip(FixedTexts::Text(FixedTexts::Id::DesktopRefusalHint).arg(language_.Row(643).toLower()));
    if (onShown)
        onShown();
    QDialog::showEvent(event);
}

void TFrmUac::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // Runs on every hide by the program, including the one that accept triggers through Ok.
    if (onClosed)
        onClosed();
    QDialog::hideEvent(event);
}
