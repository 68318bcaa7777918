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
    Lab_clip1 = Lab_clip + 1;
    Lab_hide = 0;
    timer_.Start();
    Changed();
    return true;
}

void GeneratorClipboard::Tick()
{
    if (Lab_hide == 0) {
        Image15 = true;
        --Lab_clip1;
        Lab_board = language_.Row(239) + QLatin1Char(' ') + QString::number(Lab_clip1) + QLatin1Char(' ')
                  + language_.Row(240);
    }
    if (Lab_clip1 <= 0) {
        copy_.ClearIfHeld();
        Lab_board = language_.Row(420);
        ++Lab_hide;
        if (Lab_hide >= 2)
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
    if (Lab_hide == 0 && guard && copy_.IsHeld())
        guard->FinishCountdown(copy_, std::max(Lab_clip1, 1));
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
    Lab_board.clear();
    Image15 = false;
    Lab_hide = 2;
}

void GeneratorClipboard::Changed()
{
    if (onChanged)
        onChanged();
}
