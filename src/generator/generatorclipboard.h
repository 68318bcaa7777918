#pragma once

#include <QString>

#include <functional>

class ClipboardAccess;
class CountdownTimer;
class LanguageTable;

// The generator's own clipboard countdown: a copy marks the text secret and starts counting down
// the seconds `Lab_clip`; at zero the clipboard is emptied, "Cancellata" shows for one second,
// the clipboard is emptied once more and the text and icon go away.
class GeneratorClipboard {
public:
    GeneratorClipboard(ClipboardAccess& clipboard, CountdownTimer& timer, const LanguageTable& language);

    int Lab_clip = 5;      // countdown length in seconds (1..60)
    int Lab_clip1 = 0;     // seconds left
    int Lab_hide = 2;      // 0 counting, 1 cleared once, 2 finished
    QString Lab_board;     // countdown text
    bool Image15 = false;  // countdown icon shown

    // Copies text (secret) and starts or restarts the countdown; nothing for empty text.
    bool Copy(const QString& text);
    // One second of the countdown (Timer1Timer).
    void Tick();
    // Stops the countdown and empties the clipboard, the text and the icon (the clear button,
    // the start of a run, Ctrl+V in the custom field).
    void Stop();
    bool Running() const;
    // Ends the countdown without touching the clipboard: someone else finishes it (the window
    // closes while a copy is still counting down).
    void HandOver();

    std::function<void()> onChanged;

private:
    void Changed();

    ClipboardAccess& clipboard_;
    CountdownTimer& timer_;
    const LanguageTable& language_;
};
