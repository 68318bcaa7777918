#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class ClipboardAccess;
class CountdownTimer;
class EventSounds;
class LanguageTable;

// Copies a password or a user name to the clipboard and clears it again after the configured
// seconds. One copied value waits at a time; the program keeps only a digest of it, and the
// countdown, lock and exit clear the clipboard only while it still holds that value.
// Tick() is the one-second countdown; the timer only says whether it runs.
class ClipboardGuard {
public:
    enum class CopyResult { Copied, Pending, Failed };

    ClipboardGuard(ClipboardAccess& clipboard, CountdownTimer& timer, EventSounds& sounds, const LanguageTable& language);

    // Settings: timed clearing on (Lab_clip) and its seconds (Lab_nmclip1, 1..60).
    bool Lab_clip = true;
    int Lab_nmclip1 = 5;

    bool Abil_clip() const { return abilClip_; }
    int Lab_nmclip() const { return nmclip_; }
    int Lab_clip1() const { return clip1_; }
    const QString& Lab_clipbo() const { return clipbo_; }
    // The clipboard icons of the summary row and the tool bar.
    bool IconsShown() const { return iconsShown_; }
    bool Timer2() const;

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
    // Lock and exit: clears the clipboard only while it holds the program's own value.
    void ClearOwnValue();
    bool HoldsOwnValue() const;

    // Called after the countdown cleared the clipboard (true: the owner selects the row of the
    // copy again) and after a stop (false: the owner refreshes the summary row from the row
    // selected now).
    std::function<void(bool countdownCleared)> onReselect;
    // Called whenever the state shown (texts, icons, pending flag) changed.
    std::function<void()> onChanged;

    // The digest by which a copied value is recognised on the clipboard later.
    static QByteArray Digest(const QString& text);

private:
    QString CountdownText() const;
    void Changed();

    ClipboardAccess& clipboard_;
    CountdownTimer& timer_;
    EventSounds& sounds_;
    const LanguageTable& language_;
    bool abilClip_ = false;
    int nmclip_ = 0;
    int clip1_ = 0;
    QString clipbo_;
    bool iconsShown_ = false;
    QByteArray digest_; // of the value the program put on the clipboard; empty when none
};
