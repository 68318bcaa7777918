/*
 * Lets the program's copies of secrets stay on the clipboard only as long as intended.
 * ClipboardCopy keeps just a SHA-256 digest of what it put there and clears the clipboard only
 * while that digest still matches. ClipboardGuard drives one timed copy through Copy, the
 * one-second Tick and the stop methods. It also runs one copy handed over by a closing window, on
 * its own timer. The state the owner shows is changed only here and reported through onChanged.
 */
#include "app/clipboardguard.h"

#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "crypto/securebytes.h"
#include "foundation/fixedtexts.h"
#include "services/clipboardaccess.h"
#include "services/countdowntimer.h"

#include <QCryptographicHash>

QByteArray ClipboardCopy::DigestOf(const QString& text)
{
    // Hashes the raw UTF-16 code units, two bytes each, so equal text always gives an equal digest
    // without any conversion.
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2),
                                    QCryptographicHash::Sha256);
}

bool ClipboardCopy::Put(const QString& text)
{
    if (!clipboard_.SetText(text, true))
        return false;
    // The digest is set only after the clipboard accepted the text, so a refused copy keeps the
    // earlier digest.
    digest_ = DigestOf(text);
    return true;
}

bool ClipboardCopy::IsHeld() const
{
    // With nothing remembered, or no text on the clipboard, the value is not held and the
    // clipboard text is never read.
    if (digest_.isEmpty() || !clipboard_.HoldsText())
        return false;
    QString text = clipboard_.Text();
    const bool held = DigestOf(text) == digest_;
    // The clipboard text may be a secret, so this local copy is wiped once it has been compared.
    SecureWipe(text);
    return held;
}

void ClipboardCopy::ClearIfHeld()
{
    if (IsHeld())
        clipboard_.Clear();
    digest_.clear();
}

ClipboardGuard::ClipboardGuard(ClipboardAccess& clipboard, CountdownTimer& timer, EventSounds& sounds,
                               const LanguageTable& language)
    : clipboard_(clipboard), timer_(timer), sounds_(sounds), language_(language), statusText_(language.Row(208)),
      copy_(clipboard), handedOver_(clipboard)
{
}

ClipboardGuard::~ClipboardGuard() = default;

bool ClipboardGuard::CountdownRunning() const { return timer_.IsActive(); }

QString ClipboardGuard::CountdownText() const
{
    return language_.Row(239) + QLatin1Char(' ') + QString::number(secondsLeft_) + QLatin1Char(' ') + language_.Row(240);
}

void ClipboardGuard::Changed()
{
    if (onChanged)
        onChanged();
}

bool ClipboardGuard::HoldsOwnValue() const { return copy_.IsHeld() || handedOver_.IsHeld(); }

void ClipboardGuard::ClearOwnValue() { copy_.ClearIfHeld(); }

void ClipboardGuard::ClearOnLockOrExit()
{
    ClearOwnValue();
    handedOver_.ClearIfHeld();
    if (handedOverTimer_)
        handedOverTimer_->Stop();
}

void ClipboardGuard::FinishCountdown(const ClipboardCopy& copy, int secondsLeft)
{
    handedOver_.Remember(copy.Digest());
    // At least one second. With 3 left, the first two ticks leave 2 and 1, and the third clears; 0
    // or less clears on the first tick.
    handedOverSeconds_ = std::max(secondsLeft, 1);
    // The timer is made once and reused, so a later hand-over only replaces the digest and starts
    // it again.
    if (!handedOverTimer_ && makeTimer)
        handedOverTimer_ = makeTimer([this] { HandedOverTick(); });
    if (!handedOverTimer_) {
        handedOver_.ClearIfHeld();
        return;
    }
    handedOverTimer_->Start();
}

void ClipboardGuard::HandedOverTick()
{
    // Replaced or emptied meanwhile: nothing is left to clear.
    if (--handedOverSeconds_ > 0 && handedOver_.IsHeld())
        return;
    // Reached at the last second, or as soon as the value is no longer held. Either way the digest
    // is dropped and the timer stops until the next hand-over.
    handedOver_.ClearIfHeld();
    handedOverTimer_->Stop();
}

ClipboardGuard::CopyResult ClipboardGuard::Copy(const QString& text)
{
    // A copy that still waits is never replaced: its digest, its countdown and the clipboard stay
    // as they are.
    if (copyPending_)
        return CopyResult::Pending;
    // The sound plays before the clipboard is tried, so it is heard on a failed copy too.
    sounds_.PlaySongClipboardWrite();
    if (!copy_.Put(text))
        return CopyResult::Failed;
    copyPending_ = true;
    // With timed clearing off, the copy stays pending until EndPendingCopy, StopClipboardCountdown
    // or ManualClear ends it.
    if (timedClearing) {
        secondsLeft_ = clearAfterSeconds;
        zeroTicks_ = 0; // a countdown stopped between its two zero ticks must not shorten this one
        iconsShown_ = true;
        statusText_ = CountdownText();
        timer_.Start();
    }
    Changed();
    return CopyResult::Copied;
}

QString ClipboardGuard::RefusalText() const
{
    QString text = language_.Row(647) + QLatin1Char('!');
    if (timer_.IsActive())
        text += QLatin1Char(' ') + CountdownText();
    else
        text += QLatin1Char(' ') + language_.Row(32).remove(QLatin1Char('&'));
    return text;
}

void ClipboardGuard::Tick()
{
    // Checked only while seconds remain and a value is remembered. At zero the own value has
    // already been cleared and forgotten.
    if (secondsLeft_ > 0 && !copy_.IsEmpty() && !copy_.IsHeld()) {
        // Someone else emptied or replaced the clipboard: nothing is left to clear.
        timer_.Stop();
        copy_.Forget();
        copyPending_ = false;
        secondsLeft_ = 0;
        zeroTicks_ = 0;
        iconsShown_ = false;
        statusText_ = FixedTexts::Text(FixedTexts::Id::ClipboardValueGone);
        Changed();
        return;
    }
    iconsShown_ = true;
    // Never below zero. From 5, the fifth tick reaches 0, clears the value and sounds. The sixth
    // tick is a second zero tick: it stops the timer and restores the resting text.
    // onReselect(true) is called on both of these ticks.
    secondsLeft_ = std::max(0, secondsLeft_ - 1);
    statusText_ = CountdownText();
    if (secondsLeft_ == 0) {
        ClearOwnValue();
        ++zeroTicks_;
        statusText_ = language_.Row(241);
        if (zeroTicks_ == 1)
            sounds_.PlaySongClipboardClear();
        iconsShown_ = false;
        if (zeroTicks_ >= 2) {
            timer_.Stop();
            zeroTicks_ = 0;
            statusText_ = language_.Row(208);
        }
        copyPending_ = false;
        if (onReselect)
            onReselect(true);
    }
    Changed();
}

void ClipboardGuard::StopClipboardCountdown()
{
    ClearOwnValue();
    timer_.Stop();
    copyPending_ = false;
    secondsLeft_ = 0;
    zeroTicks_ = 0;
    iconsShown_ = false;
    statusText_ = language_.Row(208);
    if (onReselect)
        onReselect(false);
    Changed();
}

void ClipboardGuard::EndPendingCopy()
{
    if (timer_.IsActive()) {
        StopClipboardCountdown();
        return;
    }
    copyPending_ = false;
    iconsShown_ = false;
    Changed();
}

void ClipboardGuard::ManualClear()
{
    sounds_.PlaySongClipboardManualClear();
    timer_.Stop();
    // Unlike ClearOwnValue, this empties the clipboard whatever it holds. Forgetting the digest
    // then leaves Tick nothing to compare.
    clipboard_.Clear();
    copy_.Forget();
    copyPending_ = false;
    secondsLeft_ = 0;
    zeroTicks_ = 0;
    if (iconsShown_) { // a countdown was showing: the summary says the value is gone
        iconsShown_ = false;
        statusText_ = language_.Row(241);
    }
    Changed();
}
