/*
 * Writes each key event as a line of log instead of sending it, and keeps the keys held in down so
 * HeldModifiers can answer. Add also calls onEvent; Note lines skip it but still count toward
 * escapeAfterEvents.
 */
#include "support/recordingkeyinjector.h"

#include "autotype/keysyms.h"

void RecordingKeyInjector::BeginTyping()
{
    ++typingDepth;
}

void RecordingKeyInjector::EndTyping()
{
    --typingDepth;
}

bool RecordingKeyInjector::KeyDown(std::uint32_t keysym)
{
    down.insert(keysym);
    Add(QStringLiteral("down ") + Keysyms::Name(keysym));
    return true;
}

bool RecordingKeyInjector::KeyUp(std::uint32_t keysym)
{
    down.remove(keysym);
    Add(QStringLiteral("up ") + Keysyms::Name(keysym));
    return true;
}

bool RecordingKeyInjector::TypeKeysym(std::uint32_t keysym)
{
    // NoKey and any keysym in untypable are refused and leave no line in the log.
    if (keysym == Keysyms::NoKey || untypable.contains(keysym))
        return false;
    Add(QStringLiteral("type ") + Keysyms::Name(keysym));
    return true;
}

int RecordingKeyInjector::HeldModifiers()
{
    int held = 0;
    // Only the left-hand keysyms count, so a held Shift_R adds nothing.
    if (down.contains(Keysyms::Shift_L))
        held |= ShiftModifier;
    if (down.contains(Keysyms::Control_L))
        held |= ControlModifier;
    if (down.contains(Keysyms::Alt_L))
        held |= AltModifier;
    return held;
}

void RecordingKeyInjector::SetCapsLock(bool on)
{
    capsLock = on;
    Add(on ? QStringLiteral("capslock on") : QStringLiteral("capslock off"));
}

void RecordingKeyInjector::SetNumLock(bool on)
{
    numLock = on;
    Add(on ? QStringLiteral("numlock on") : QStringLiteral("numlock off"));
}

bool RecordingKeyInjector::EscapePressed()
{
    // With escapeAfterEvents at 3 this is false at two logged lines and true from the third; the
    // default -1 never turns it true.
    return escapeAfterEvents >= 0 && log.size() >= escapeAfterEvents;
}

void RecordingKeyInjector::Note(const QString& line)
{
    log.append(line);
}

void RecordingKeyInjector::Add(const QString& line)
{
    log.append(line);
    if (onEvent)
        onEvent(line);
}
