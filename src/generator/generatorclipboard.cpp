/*
 * Runs the copy countdown. Copy puts the text through the ClipboardCopy and starts the timer. Each
 * Tick takes off one second and rebuilds the status text from language rows 239 and 240, and at
 * zero clears the clipboard only if it still holds the copy. Phase goes from Counting to Cleared
 * to Finished, so the cleared message (row 420) stays for one more tick before EndDisplay. Each
 * state change is reported through Changed.
 */
#include "generator/generatorclipboard.h"

#include "app/languagetable.h"
#include "services/clipboardaccess.h"
#include "services/countdowntimer.h"

#include <algorithm>

GeneratorClipboard::GeneratorClipboard(ClipboardAccess& clipboard, CountdownTimer& timer, const LanguageTable& language)
    : clipboard_(clipboard), timer_(timer), language_(language), copy_(clipboard)
{
}

bool GeneratorClipboard::Copy(const QString& text)
{
    if (text.isEmpty() || !copy_.Put(text))
        return false;
    // Tick lowers the count before showing it, so the extra second makes the first tick show
    // `seconds`: with 5 it starts at 6 and the ticks show 5, 4, 3, 2, 1, 0.
    secondsLeft = seconds + 1;
    phase = Phase::Counting;
    timer_.Start();
    Changed();
    return true;
}

void GeneratorClipboard::Tick()
{
    if (phase == Phase::Counting) {
        iconShown = true;
        --secondsLeft;
        statusText = language_.Row(239) + QLatin1Char(' ') + QString::number(secondsLeft) + QLatin1Char(' ')
                  + language_.Row(240);
    }
    // The tick that reaches 0 while Counting only moves to Cleared. The next tick does not count
    // down because the phase is no longer Counting, finds the count still at or below 0 and ends
    // the display.
    if (secondsLeft <= 0) {
        copy_.ClearIfHeld();
        statusText = language_.Row(420);
        if (phase == Phase::Counting)
            phase = Phase::Cleared;
        else
            EndDisplay();
    }
    Changed();
}

void GeneratorClipboard::Stop()
{
    clipboard_.Clear();
    copy_.Forget();
    EndDisplay();
    Changed();
}

void GeneratorClipboard::FinishAtClose(ClipboardGuard* guard)
{
    if (phase == Phase::Counting && guard && copy_.IsHeld())
        guard->FinishCountdown(copy_, std::max(secondsLeft, 1));
    else
        copy_.ClearIfHeld();
    copy_.Forget();
    EndDisplay();
    Changed();
}

bool GeneratorClipboard::Running() const
{
    return timer_.IsActive();
}

void GeneratorClipboard::EndDisplay()
{
    timer_.Stop();
    statusText.clear();
    iconShown = false;
    phase = Phase::Finished;
}

void GeneratorClipboard::Changed()
{
    if (onChanged)
        onChanged();
}
