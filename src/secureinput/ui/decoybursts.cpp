#include "secureinput/ui/decoybursts.h"

#include "crypto/randomsource.h"
#include "secureinput/decoytext.h"
#include "services/keyinjector.h"

#include <QKeyEvent>
#include <QWidget>

DecoyBursts::DecoyBursts(QWidget* field) : QObject(field), field_(field) {}

DecoyBursts::~DecoyBursts() = default;

void DecoyBursts::KeyDown(const QKeyEvent* e)
{
    if (!e->isAutoRepeat())
        heldKeys_.insert(e->key());
}

void DecoyBursts::KeyUp(const QKeyEvent* e)
{
    if (!e->isAutoRepeat())
        heldKeys_.remove(e->key());
}

void DecoyBursts::FocusLost()
{
    heldKeys_.clear();
}

void DecoyBursts::Send(bool afterCharacter)
{
    if (!active_ || !keys_ || !field_->hasFocus() || !field_->window()->isActiveWindow())
        return;
    if (afterCharacter && keys_->DecoysOnTheirWay())
        return;
    // Decoys typed while the user holds a modifier would be chords to everyone who sees them.
    if (keys_->HeldModifiers() != 0 || !keys_->Problem().isEmpty())
        return;
    QString burst = DecoyText(*random_).Burst();
    // A tap on a key the user holds down would let it go early for every other program.
    burst.removeIf([this](QChar c) { return heldKeys_.contains(c.toUpper().unicode()); });
    if (!burst.isEmpty())
        keys_->TypeDecoys(burst);
}
