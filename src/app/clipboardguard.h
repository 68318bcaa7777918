#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class ClipboardAccess;
class CountdownTimer;
class EventSounds;
class LanguageTable;

// The rule every timed copy of a secret follows: the program keeps only a digest of what it put
// on the clipboard, and clears the clipboard only while it still holds that value (text the
// user copied since, here or elsewhere, stays).
class ClipboardCopy {
public:
    explicit ClipboardCopy(ClipboardAccess& clipboard) : clipboard_(clipboard) {}

    // Puts text on the clipboard, marked secret, and remembers it; false when the clipboard
    // refused it (what was remembered before stays).
    bool Put(const QString& text);
    // A copy someone else made (a window that closed): remembered by its digest.
    void Remember(const QByteArray& digest) { digest_ = digest; }
    // True while the clipboard still holds the remembered value.
    bool IsHeld() const;
    // Empties the clipboard if it still holds the value; the value is forgotten either way.
    void ClearIfHeld();
    void Forget() { digest_.clear(); }
    bool IsEmpty() const { return digest_.isEmpty(); }
    const QByteArray& Digest() const { return digest_; }

    // The digest by which a copied value is recognised on the clipboard later.
    static QByteArray DigestOf(const QString& text);

private:
    ClipboardAccess& clipboard_;
    QByteArray digest_; // empty when nothing is remembered
};

// The program's one clipboard guard. Copies a password or a user name to the clipboard and
// clears it again after the configured seconds. One copied value waits at a time; the countdown,
// lock and exit clear the clipboard only while it still holds that value (ClipboardCopy).
// A window with a countdown of its own (the generator) hands a copy still counting down to the
// guard when it closes, and the guard finishes that countdown by the same rule.
// Tick() is the one-second countdown; the timer only says whether it runs.
class ClipboardGuard {
public:
    enum class CopyResult { Copied, Pending, Failed };

    ClipboardGuard(ClipboardAccess& clipboard, CountdownTimer& timer, EventSounds& sounds, const LanguageTable& language);
    ~ClipboardGuard();
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;

    // Settings: timed clearing on and its seconds (1..60).
    bool timedClearing = true;
    int clearAfterSeconds = 5;

    // A copied value waits for its countdown or its clearing (`Abil_clip`).
    bool CopyPending() const { return copyPending_; }
    // Seconds left of the countdown (`Lab_nmclip`), and the ticks seen at zero (`Lab_clip1`).
    int SecondsLeft() const { return secondsLeft_; }
    int ZeroTicks() const { return zeroTicks_; }
    // The summary row's clipboard text: "Contenuti", the countdown or "Clipboard cancellata".
    const QString& StatusText() const { return statusText_; }
    // The clipboard icons of the summary row and the tool bar.
    bool IconsShown() const { return iconsShown_; }
    bool CountdownRunning() const; // `Timer2`

    // Copies text unless an earlier copy still waits (Pending: nothing changes).
    CopyResult Copy(const QString& text);
    // Why a copy was refused, for the message the user sees.
    QString RefusalText() const;
    // One second of the countdown.
    void Tick();
    // Ends a running countdown: clears the program's own value, stops the timer and resets
    // every counter and the clipboard text of the summary row.
    void StopClipboardCountdown();
    // Ends a pending copy (tree click, whole-card toggle): a running countdown is stopped as
    // above, so the value it was to clear does not stay behind; with timed clearing off the
    // value stays on the clipboard and only a new copy becomes possible.
    void EndPendingCopy();
    // The manual clear: empties the clipboard whatever it holds and stops the countdown.
    void ManualClear();
    // Clears the clipboard only while it holds the value of the guard's own copy.
    void ClearOwnValue();
    // Lock and exit: every value of the program still on the clipboard leaves it (the guard's
    // own copy and a countdown handed over by a window); other text stays.
    void ClearOnLockOrExit();
    // True while the clipboard holds a value the program put there (the clipboard viewer masks it).
    bool HoldsOwnValue() const;

    // A window that closes while its copy counts down: the guard clears the clipboard after
    // secondsLeft if it still holds that copy then. Without makeTimer it does so at once.
    // A later hand-over replaces an earlier one (the clipboard holds one value).
    void FinishCountdown(const ClipboardCopy& copy, int secondsLeft);
    // The timer of a handed-over countdown (the program's one-second timer, a test's own).
    std::function<std::unique_ptr<CountdownTimer>(std::function<void()> onTick)> makeTimer;

    // Called after the countdown cleared the clipboard (true: the owner selects the row of the
    // copy again) and after a stop (false: the owner refreshes the summary row from the row
    // selected now).
    std::function<void(bool countdownCleared)> onReselect;
    // Called whenever the state shown (texts, icons, pending flag) changed.
    std::function<void()> onChanged;

private:
    QString CountdownText() const;
    void Changed();
    void HandedOverTick();

    ClipboardAccess& clipboard_;
    CountdownTimer& timer_;
    EventSounds& sounds_;
    const LanguageTable& language_;
    bool copyPending_ = false;
    int secondsLeft_ = 0;
    int zeroTicks_ = 0;
    QString statusText_;
    bool iconsShown_ = false;
    ClipboardCopy copy_;       // the value this guard's countdown waits to clear
    ClipboardCopy handedOver_; // a closed window's copy still counting down
    int handedOverSeconds_ = 0;
    std::unique_ptr<CountdownTimer> handedOverTimer_;
};
