#include "secureinput/ui/decoybursts.h"

#include "common/ui/modifierkeys.h"
#include "crypto/randomsource.h"
#include "secureinput/decoytext.h"
#include "services/keyinjector.h"

#include <QKeyEvent>
#include <QWidget>

DecoyBursts::DecoyBursts(QWidget* field) : QObject(field), field_(field) {}

DecoyBursts::~DecoyBursts() = default;

namespace {

qint64 KeyId(const QKeyEvent* e)
{
    return e->nativeScanCode() ? qint64(e->nativeScanCode()) : -qint64(e->key());
}

} // namespace

void DecoyBursts::KeyDown(const QKeyEvent* e)
{
    // A repeat counts too: the first press of the key may have gone to another window. The server
    // does not repeat modifiers, and no decoy goes out while one is held (HeldModifiers).
    if (!IsModifierKey(e->key()))
        heldKeys_.insert(KeyId(e));
}

void DecoyBursts::KeyUp(const QKeyEvent* e)
{
    // The release of a repeat (where the server sends a held key's repeats as a release and a
    // press each) leaves the key down. Qt tells it by the press that follows, which it may not
    // have read yet; the server, where it can be asked, has the last word for every key held.
    const qint64 id = KeyId(e);
    if (!e->isAutoRepeat())
        heldKeys_.remove(id);
    if (active_ && keys_) {
        const auto down = [this](qint64 key) {
            return key > 0 ? keys_->KeyCodeDown(static_cast<std::uint32_t>(key)) : std::nullopt;
        };
        if (!IsModifierKey(e->key()) && down(id) == true)
            heldKeys_.insert(id);
        heldKeys_.removeIf([&down](qint64 key) { return down(key) == false; });
    }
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
