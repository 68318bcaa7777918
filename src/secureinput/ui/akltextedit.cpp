/*
 * A line edit that passes its key and focus events to a DecoyBursts it owns. The decoy logic then
 * sees every press, release, focus gain and focus loss of the field.
 */
#include "secureinput/ui/akltextedit.h"

#include "secureinput/ui/decoybursts.h"

#include <QKeyEvent>

// DecoyBursts is a QObject child of this widget and is deleted with it.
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

void AklTextEdit::keyPressEvent(QKeyEvent* e)
{
    // The press is recorded before anything else, so a burst is held back while this key is down.
    bursts_->KeyDown(e);
    const QString typed = e->text();
    const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    // Text and modifiers are read before the base handler runs. Only printable characters typed
    // without Ctrl, Alt or Meta trigger a burst.
    const bool character = plain && !typed.isEmpty() && typed.front().isPrint();
    QLineEdit::keyPressEvent(e);
    // A burst follows each of the user's characters (decoys never arrive here).
    if (character && bursts_->Active())
        bursts_->SendAfterCharacter();
}

void AklTextEdit::keyReleaseEvent(QKeyEvent* e)
{
    bursts_->KeyUp(e);
    QLineEdit::keyReleaseEvent(e);
}

void AklTextEdit::focusInEvent(QFocusEvent* e)
{
    // The base runs first, so hasFocus() is already true when Send checks it.
    QLineEdit::focusInEvent(e);
    bursts_->SendOnFocus();
}

void AklTextEdit::focusOutEvent(QFocusEvent* e)
{
    // Held keys are dropped on focus loss, because their releases may go to another widget.
    bursts_->FocusLost();
    QLineEdit::focusOutEvent(e);
}
