/*
 * Turns each notifier call into a text line, kept in lines and also copied to sharedLog when one
 * is set; ProcessEvents logs nothing and only counts calls and runs the hook.
 */
#include "support/recordingnotifier.h"

void RecordingNotifier::ShowMessage(const QString& caption, const QString& text)
{
    Add(QStringLiteral("box %1: %2").arg(caption, text));
}

void RecordingNotifier::ShowVerdict(bool passed)
{
    Add(passed ? QStringLiteral("verdict passed") : QStringLiteral("verdict failed"));
}

void RecordingNotifier::FocusRecipe()
{
    Add(QStringLiteral("focus recipe"));
}

void RecordingNotifier::ProcessEvents()
{
    // Counted before the hook runs, so the hook already sees its own call.
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}

void RecordingNotifier::Add(const QString& line)
{
    lines.append(line);
    if (sharedLog)
        sharedLog->append(line);
}
