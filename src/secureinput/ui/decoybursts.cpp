#include "secureinput/ui/decoybursts.h"

#include "crypto/randomsource.h"
#include "secureinput/decoytext.h"
#include "services/keyinjector.h"

#include <QKeyEvent>
#include <QWidget>

DecoyBursts::DecoyBursts(QWidget* field) : QObject(field), field_(field) {}

DecoyBursts::~DecoyBursts() = default;

namespace {

// Modifier and lock keys: the X server does not repeat them, and decoys are kept back while one is
// held in any case (KeyInjector::HeldModifiers).
bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

void DecoyBursts::KeyDown(const QKeyEvent* e)
{
    // A repeat counts too: the first press of the key may have gone to another window.
    if (!IsModifierKey(e->key()))
        heldKeys_.insert(e->key());
}

void DecoyBursts::KeyUp(const QKeyEvent* e)
{
    // The release of a repeat (where the server sends a held key's repeats as a release and a
    // press each) leaves the key down.
    if (e->isAutoRepeat())
        return;
    heldKeys_.remove(e->key());
    if (owed_ && heldKeys_.isEmpty()) {
        owed_ = false;
        Send(true);
    }
}

void DecoyBursts::FocusLost()
{
    heldKeys_.clear();
    owed_ = false;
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
    // A decoy pressed now would end the server's repeats of the key held down; the burst waits
    // for its release.
    if (!heldKeys_.isEmpty()) {
        owed_ = true;
        return;
    }
    const QString burst = DecoyText(*random_).Burst();
    if (!burst.isEmpty())
        keys_->TypeDecoys(burst);
}
