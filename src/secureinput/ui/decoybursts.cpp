#include "secureinput/ui/decoybursts.h"

#include "autotype/keysyms.h"
#include "crypto/randomsource.h"
#include "secureinput/decoytext.h"
#include "services/keyinjector.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A burst shorter than this could be mistaken for keys the user typed just before it.
constexpr int kShortestBurst = 3;

// How long an injected burst may take to come back.
constexpr int kBurstTimeoutMs = 1500;

DecoyFilter& Filter()
{
    static DecoyFilter filter(kBurstTimeoutMs);
    return filter;
}

qint64 Now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

DecoyBursts::DecoyBursts(QWidget* field) : QObject(field), field_(field)
{
    expiry_.setSingleShot(true);
    connect(&expiry_, &QTimer::timeout, this, [] { Filter().Expire(Now()); });
}

DecoyBursts::~DecoyBursts()
{
    // The decoys of a burst this field sent will never come back to it: a field built later must
    // not wait for them.
    if (expiry_.isActive())
        Filter().Forget();
}

void DecoyBursts::SetActive(bool on)
{
    active_ = on;
    if (!on)
        Filter().Forget();
}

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

DecoyFilter::Characters DecoyBursts::Arrived(QChar c, bool* real)
{
    if (!Filter().Pending()) {
        *real = true;
        return DecoyFilter::Characters{c.unicode()};
    }
    DecoyFilter::Characters known = Filter().Arrived(c, Now());
    *real = *real || !known.empty();
    return known;
}

DecoyFilter::Characters DecoyBursts::Release()
{
    return Filter().Release();
}

void DecoyBursts::Forget()
{
    Filter().Forget();
}

void DecoyBursts::Send()
{
    if (!active_ || !keys_ || Filter().Pending() || !field_->hasFocus() || !field_->window()->isActiveWindow())
        return;
    // Decoys typed while the user holds a modifier would come back changed.
    if (keys_->HeldModifiers() != 0 || !keys_->Problem().isEmpty())
        return;
    QString burst = DecoyText(*random_).Burst();
    // The server does not press a key that is already down: a decoy on a key the user still
    // holds would never come back, and the rest of its burst would be taken for typing.
    burst.removeIf([this](QChar c) { return heldKeys_.contains(c.toUpper().unicode()); });
    if (burst.size() < kShortestBurst)
        return;
    // Decoy letters are typed as plain keys: small letters, capitals under Caps Lock.
    const bool caps = keys_->CapsLock();
    QString sent;
    keys_->BeginTyping();
    for (QChar c : burst) {
        const QChar typed = caps ? c.toUpper() : c.toLower();
        if (!keys_->TypeKeysym(c == QLatin1Char(' ') ? Keysyms::Space : c.toLower().unicode()))
            break;
        sent += typed;
    }
    keys_->EndTyping();
    Filter().Expect(caps ? sent : sent.toLower(), Now());
    expiry_.start(kBurstTimeoutMs + 100);
}
