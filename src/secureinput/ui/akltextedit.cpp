#include "secureinput/ui/akltextedit.h"

#include "secureinput/ui/decoybursts.h"

#include <QKeyEvent>

AklTextEdit::AklTextEdit(QWidget* parent) : QLineEdit(parent), bursts_(new DecoyBursts(this)) {}

AklTextEdit::~AklTextEdit() = default;

void AklTextEdit::SetAntiKeyloggerActive(bool on)
{
    bursts_->SetActive(on);
}

bool AklTextEdit::AntiKeyloggerActive() const
{
    return bursts_->Active();
}

void AklTextEdit::SetKeyInjector(KeyInjector* keys)
{
    bursts_->SetKeyInjector(keys);
}

template <typename Characters>
void AklTextEdit::Type(const Characters& characters)
{
    QString text;
    for (char16_t c : characters)
        text += QChar(c);
    if (!text.isEmpty())
        insert(text);
}

void AklTextEdit::keyPressEvent(QKeyEvent* e)
{
    bursts_->KeyDown(e);
    const QString typed = e->text();
    const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const bool character = plain && !typed.isEmpty() && typed.front().isPrint();
    if (!bursts_->Active() || !character) {
        // An editing or moving key: what the filter holds was typed before it.
        if (bursts_->Active())
            Type(bursts_->Release());
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    // A burst follows the user's own keys only, never one of its decoys.
    bool real = false;
    for (QChar c : typed) {
        if (c.isPrint())
            Type(bursts_->Arrived(c, &real));
    }
    if (real)
        bursts_->Send();
}

void AklTextEdit::keyReleaseEvent(QKeyEvent* e)
{
    bursts_->KeyUp(e);
    QLineEdit::keyReleaseEvent(e);
}

void AklTextEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    bursts_->Send();
}

void AklTextEdit::focusOutEvent(QFocusEvent* e)
{
    // No burst starts without the focus; one on its way is still recognised by the next
    // field, or forgotten when it is overdue.
    Type(bursts_->Release());
    bursts_->FocusLost();
    QLineEdit::focusOutEvent(e);
}
