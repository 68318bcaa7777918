#pragma once

#include "app/clipboardguard.h"

#include <QString>

#include <functional>

class ClipboardAccess;
class CountdownTimer;
class LanguageTable;

// The generator window's clipboard countdown: a copy marks the text secret and starts counting
// down `seconds`; at zero the clipboard is emptied if it still holds the copy,
// "Cancellata" shows for one second and the text and icon go away. A window that closes while
// its copy counts down hands it to the program's guard, which finishes it by the same rule.
class GeneratorClipboard {
public:
    GeneratorClipboard(ClipboardAccess& clipboard, CountdownTimer& timer, const LanguageTable& language);

    // Where the countdown stands: counting, the clipboard just cleared ("Cancellata" shows for
    // one more second), or over.
    enum class Phase { Counting, Cleared, Finished };

    int seconds = 5;          // countdown length (1..60)
    int secondsLeft = 0;
    Phase phase = Phase::Finished;
    QString statusText;       // what the window shows beside the icon
    bool iconShown = false;

    // Copies text (secret) and starts or restarts the countdown; nothing for empty text.
    bool Copy(const QString& text);
    // One second of the countdown (Timer1Timer).
    void Tick();
    // Stops the countdown and empties the clipboard whatever it holds, the text and the icon
    // (the clear button, the start of a run, Ctrl+V in the custom field).
    void Stop();
    bool Running() const;
    // The window closes: a copy still counting down goes to guard, which clears it when the
    // countdown would have ended; without a guard it is cleared now. Either way only while
    // the clipboard still holds it.
    void FinishAtClose(ClipboardGuard* guard);

    std::function<void()> onChanged;

private:
    void Changed();
    void EndDisplay();

    ClipboardAccess& clipboard_;
    CountdownTimer& timer_;
    const LanguageTable& language_;
    ClipboardCopy copy_;
};
