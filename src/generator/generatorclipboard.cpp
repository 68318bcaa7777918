#include "generator/generatorclipboard.h"

#include "app/languagetable.h"
#include "services/clipboardaccess.h"
#include "services/countdowntimer.h"

GeneratorClipboard::GeneratorClipboard(ClipboardAccess& clipboard, CountdownTimer& timer, const LanguageTable& language)
    : clipboard_(clipboard), timer_(timer), language_(language)
{
}

bool GeneratorClipboard::Copy(const QString& text)
{
    if (text.isEmpty() || !clipboard_.SetText(text, true))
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
        clipboard_.Clear();
        Lab_board = language_.Row(420);
        ++Lab_hide;
        if (Lab_hide >= 2) {
            timer_.Stop();
            Image15 = false;
            Lab_board.clear();
        }
    }
    Changed();
}

void GeneratorClipboard::Stop()
{
    timer_.Stop();
    clipboard_.Clear();
    Lab_board.clear();
    Image15 = false;
    Lab_hide = 2;
    Changed();
}

void GeneratorClipboard::HandOver()
{
    timer_.Stop();
    Lab_board.clear();
    Image15 = false;
    Lab_hide = 2;
    Changed();
}

bool GeneratorClipboard::Running() const
{
    return timer_.IsActive();
}

void GeneratorClipboard::Changed()
{
    if (onChanged)
        onChanged();
}
